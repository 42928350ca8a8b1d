// Speed of the partner browser: opening it on a partner table and showing its first screen of
// rows, against opening the same table through TUniSQLTable alone (the same statement), both
// measured in the same run with their repetitions interleaved. Prints the medians and the ratio.
//
//   bench_partner_browser [--rows=N (100000)] [--reps=N (5)] [--smoke]
#include "BenchSupport.h"

#include "DatasetModel.h"
#include "TFormDB.h"
#include "TFormPartBr.h"
#include "TUniSQLTable.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

// The seconds elapsed since the given time point.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // For an even count the two middle values are averaged; 4 values give (v[1] + v[2]) / 2.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The partner table as a company database has it: the statement of the shipped create.sql.
std::string createStatement() {
    // Reads the shipped script from the source tree, so the benchmark's table is exactly the
    // application's.
    QFile f(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/create.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("create.sql not found");
    // The lazy `.*?\)` stops at the first ')', which may be inside the column list. The `[^;]*;`
    // then extends the match to the statement's semicolon, so the statement must contain no ';'
    // before its end. DotMatchesEverything lets the match span lines.
    const QRegularExpression re(QStringLiteral("CREATE TABLE PARTNER \\(.*?\\)[^;]*;"),
                                QRegularExpression::DotMatchesEverythingOption);
    // With no match, captured(0) is empty, which is reported below.
    const QString statement = re.match(QString::fromUtf8(f.readAll())).captured(0);
    if (statement.isEmpty()) throw std::runtime_error("create.sql has no PARTNER table");
    return statement.toStdString();
}

// Sends the partners in inserts of 2000 rows, plus one for the rest.
void fillPartners(MYSQL* h, int rows) {
    const char* towns[] = {"Budapest", "Pécs", "Győr", "Szeged", "Debrecen", "Miskolc"};
    const char* names[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Varga", "Kiss", "Molnár"};
    std::string sql;
    for (int i = 0; i < rows; ++i) {
        if (sql.empty()) sql = "INSERT INTO PARTNER VALUES ";
        else sql += ',';
        char row[512];
        // The values are positional and must follow the column order of PARTNER in create.sql. The
        // code '%06d' of i + 1 makes the last partner's code the row count, e.g. 000500 for 500
        // rows, which openBrowser checks.
        std::snprintf(row, sizeof row,
                      "('%06d','%s %s és Társa Kft. %d','Telephely %d','%04d','%s','Fő utca %d.','%08d-2-%02d',"
                      "'11700000-%08d','iroda%d@pelda.hu','+36 1 %07d',%d,%d,'HU%08d')",
                      i + 1, names[i % 8], names[(i / 8) % 8], i, i % 50, 1000 + i % 9000, towns[i % 6], i % 200 + 1,
                      i, i % 20, i, i, i, 8 + i % 60, i % 3, i);
        sql += row;
        if ((i + 1) % 2000 == 0 || i + 1 == rows) {
            exec(h, sql);
            sql.clear();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Without a display the offscreen platform lets the windows be created and painted; a platform
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Settings s;
    if (!s.parse(argc, argv) || argc > 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --rows=N, --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    if (s.smoke) {
        // A smoke run uses at most 2000 rows and one repetition.
        s.rows = std::min(s.rows, 2000);
        s.repetitions = 1;
    }
    QApplication app(argc, argv);
    QTemporaryDir home;  // the browser's column layout file goes here
    // The browser's layout file is written to the temporary folder instead of the user's real one;
    // this must be set before any browser opens.
    qputenv("BILVORA_HOME", home.path().toUtf8());
    try {
        BenchDatabase database;
        exec(database.handle(), createStatement());
        fillPartners(database.handle(), s.rows);

        const Server srv = server();
        TFormDB formDB;
        formDB.DB1.Host = srv.host;
        formDB.DB1.Port = srv.port;
        formDB.DB1.User = srv.user;
        formDB.DB1.password = srv.password;
        formDB.DB1.Databasename = database.name();
        // One connection serves both sides, so neither pays for connecting inside its timing.
        formDB.DB1.setConnected(true);

        // The baseline: the browser's own statement, opened through the table component alone.
        auto openTable = [&] {
            const auto start = Clock::now();
            TUniSQLTable t;
            t.setDatabase(&formDB.DB1);
            t.Tablename = formDB.partner;
            t.IndexFields = QStringLiteral("PKOD");
            t.open();
            // Moving to the last row makes the table read to the end, as the browser does when it
            // starts on the last row.
            t.last();
            const double took = seconds(start);
            // The row count is checked after the timing has stopped.
            if (t.recordCount() != s.rows) throw std::runtime_error("the table read a wrong number of rows");
            return took;
        };
        // The browser as the main menu opens it: on the last row, the first screen painted.
        auto openBrowser = [&] {
            const auto start = Clock::now();
            auto br = std::make_unique<TFormPartBr>(formDB);
            br->setStartOnLastRow(true);
            br->show();
            // The events run first so the window is laid out, then the repaint forces the first
            // screen to be drawn inside the timing.
            QApplication::processEvents();
            br->grid()->viewport()->repaint();
            const double took = seconds(start);
            const QModelIndex current = br->grid()->currentIndex();
            // The browser must hold every row, stand on the last one, and show that row's code,
            // which fillPartners made from the row count.
            if (br->model()->rowCount() != s.rows || current.row() != s.rows - 1 ||
                current.sibling(current.row(), 0).data().toString() != QString::asprintf("%06d", s.rows))
                throw std::runtime_error("the browser does not show the last partner");
            // Closing and destroying the browser, then running events, finishes its teardown
            // before the next pass starts.
            br->reject();
            br.reset();
            QApplication::processEvents();
            return took;
        };

        // The warm-up results are dropped.
        openTable();  // warm-up: server caches, driver set-up, first window
        openBrowser();
        std::vector<double> table, browser;
        for (int i = 0; i < s.repetitions; ++i) {
            // Each repetition opens the table first, then the browser.
            table.push_back(openTable());
            browser.push_back(openBrowser());
        }
        const double t = median(table), b = median(browser);
        std::printf("partner browser, %d partners, %d repetitions (medians)\n", s.rows, s.repetitions);
        // Medians are printed in milliseconds.
        printLine("TUniSQLTable open", fixed(t * 1000, 1) + " ms");
        printLine("browser open and first screen", fixed(b * 1000, 1) + " ms");
        printLine(s.smoke ? "ratio browser / table (smoke run: too few rows to judge)" : "ratio browser / table (target <= 1.5)",
                  fixed(b / t, 2));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_partner_browser: %s\n", e.what());
        return 1;
    }
}
