// Speed of the invoice browser: opening it on the invoice headers and showing its first screen of
// rows (on the last invoice, with the deduction table opened beside it, the columns labelled and
// the state columns shown by their texts), against opening the header table alone through
// TUniSQLTable with the same statement. Repetitions are interleaved; prints the medians and, last,
//   invoice_browser: invoices=N ratio=R
//
//   bench_invoice_browser [--rows=N (100000)] [--reps=N (5)] [--smoke]
#include "BenchSupport.h"

#include "AppContext.h"
#include "DatasetModel.h"
#include "StartUp.h"
#include "TAfak.h"
#include "TFormDB.h"
#include "TFormSzlabr.h"
#include "TUniSQLTable.h"

#include <QApplication>
#include <QDir>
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

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// A table as a company database has it: the statement of the shipped create.sql.
std::string createStatement(const QString& table) {
    QFile f(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/create.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("create.sql not found");
    const QRegularExpression re(QStringLiteral("CREATE TABLE %1 \\(.*?\\)[^;]*;").arg(table),
                                QRegularExpression::DotMatchesEverythingOption);
    const QString statement = re.match(QString::fromUtf8(f.readAll())).captured(0);
    if (statement.isEmpty()) throw std::runtime_error("create.sql lacks a table");
    return statement.toStdString();
}

/// Invoices numbered 1..rows: drafts and finalised ones, a few cancelled with their storno
/// invoices, every column filled as the program writes it.
void fillInvoices(MYSQL* h, int rows) {
    const char* names[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Varga", "Kiss", "Molnár"};
    const char* towns[] = {"Budapest", "Pécs", "Győr", "Szeged", "Debrecen", "Miskolc"};
    std::string sql;
    for (int i = 1; i <= rows; ++i) {
        if (sql.empty())
            sql = "INSERT INTO SZLAFEJ (SZLAJEL,SZLASZAM,PKOD,PNEV1,PNEV2,IRSZ,VAROS,CIM,ADOSZ,BANK,FIZMOD,JOVAIRAS,"
                  "SZLAKELT,SZLAHATI,SZLATELJ,SZNETTO,SZBRUTTO,SZN0,SZN12,SZN25,SZTM,SZNAFA,STORNO,KOZL1,KOZL2,KOZL3,"
                  "MEGJ1,SZKAT,PENZNEM,GEPSZAM,EUADOSZ,PNZBSZ,PNZBSZPER,STORNOKOD,KAPCSBIZ,FLAGS,ARFOLYAM,ARFDATUM,"
                  "SZN5,SZN15,SZN18,SZN20,SZMA,SZMNT4,SZMNT5,SZMNT6,SZMNT7,SZMNT8,SZN27) VALUES ";
        else sql += ',';
        const int day = 1 + i % 28, month = 1 + i % 12;
        const double net = 1000 + (i % 977) * 13;
        const char* code = i % 50 == 0 ? "2" : (i % 50 == 1 && i > 1 ? "3" : "0");
        char row[1024];
        std::snprintf(row, sizeof row,
                      "(%d,%d,'%06d','%s %s Kft. %d','Telephely %d','%04d','%s','Fő utca %d.','%08d-2-%02d',"
                      "'11700000-%08d',%d,'%s','2025-%02d-%02d','2025-%02d-%02d','2025-%02d-%02d',%.2f,%.2f,0,0,0,0,0,"
                      "'F','Szállítólevél %d','','','',0,'HUF',%d,'','','','%s',%d,'',0,'',0,0,0,0,0,0,0,0,0,0,%.2f)",
                      i % 3 == 0 ? 0 : 1, i, i % 5000, names[i % 8], names[(i / 8) % 8], i % 5000, i % 40,
                      1000 + i % 9000, towns[i % 6], i % 200 + 1, i, i % 20, i, i % 3, i % 50 == 1 ? "T" : "F", month,
                      day, month, day, month, day, net, net * 1.27, i, i % 4, code, code[0] == '0' ? 0 : i - 1, net);
        sql += row;
        if (i % 2000 == 0 || i == rows) {
            exec(h, sql);
            sql.clear();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Settings s;
    if (!s.parse(argc, argv) || argc > 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --rows=N, --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    if (s.smoke) {
        s.rows = std::min(s.rows, 2000);
        s.repetitions = 1;
    }
    QApplication app(argc, argv);
    QTemporaryDir home; // the browser's column layout and settings files go here
    qputenv("BILVORA_HOME", home.path().toUtf8());
    try {
        BenchDatabase database;
        exec(database.handle(), createStatement(QStringLiteral("SZLAFEJ")));
        exec(database.handle(), createStatement(QStringLiteral("Levonas")));
        fillInvoices(database.handle(), s.rows);

        StartUpResult ctx;
        ctx.programFolder = home.path();
        ctx.companyFolder = home.filePath(QStringLiteral("blvbench"));
        QDir().mkpath(ctx.companyFolder);
        ctx.formDB = std::make_unique<TFormDB>();
        const Server srv = server();
        TUniSQLDatabase& db1 = ctx.formDB->DB1;
        db1.Host = srv.host;
        db1.Port = srv.port;
        db1.User = srv.user;
        db1.password = srv.password;
        db1.Databasename = database.name();
        db1.setConnected(true);
        ctx.afak = std::make_unique<TAfak>(startup::vatSettings(ctx.ini, ctx.programFolder, ctx.companyFolder));
        ctx.afak->Build();
        setAppContext(&ctx);

        // The baseline: the browser's own statement, opened through the table component alone.
        auto openTable = [&] {
            const auto start = Clock::now();
            TUniSQLTable t;
            t.setDatabase(&db1);
            t.Tablename = ctx.formDB->szlafej;
            t.IndexFields = QStringLiteral("SZLASZAM");
            t.open();
            t.last();
            const double took = seconds(start);
            if (t.recordCount() != s.rows) throw std::runtime_error("the table read a wrong number of rows");
            return took;
        };
        // The browser as "&Keresés" opens it: on the last invoice, the first screen painted.
        auto openBrowser = [&] {
            const auto start = Clock::now();
            auto br = std::make_unique<TFormSzlabr>(ctx);
            br->prepareOpening(TFormSzlabr::Start::Last);
            br->show();
            QApplication::processEvents();
            br->grid()->viewport()->repaint();
            const double took = seconds(start);
            const QModelIndex current = br->grid()->currentIndex();
            if (br->model()->rowCount() != s.rows || current.row() != s.rows - 1 ||
                current.sibling(current.row(), 1).data().toString() != QString::number(s.rows) ||
                !br->deductions().active())
                throw std::runtime_error("the browser does not show the last invoice");
            br->reject();
            br.reset();
            QApplication::processEvents();
            return took;
        };

        openTable(); // warm-up: server caches, driver set-up, first window
        openBrowser();
        std::vector<double> table, browser;
        for (int i = 0; i < s.repetitions; ++i) {
            table.push_back(openTable());
            browser.push_back(openBrowser());
        }
        setAppContext(nullptr);
        const double t = median(table), b = median(browser);
        std::printf("invoice browser, %d invoices, %d repetitions (medians)\n", s.rows, s.repetitions);
        printLine("TUniSQLTable open", fixed(t * 1000, 1) + " ms");
        printLine("browser open and first screen", fixed(b * 1000, 1) + " ms");
        printLine(s.smoke ? "ratio browser / table (smoke run: too few rows to judge)" : "ratio browser / table (target <= 1.5)",
                  fixed(b / t, 2));
        std::printf("invoice_browser: invoices=%d ratio=%s\n", s.rows, fixed(b / t, 2).c_str());
        return 0;
    } catch (const std::exception& e) {
        setAppContext(nullptr);
        std::fprintf(stderr, "bench_invoice_browser: %s\n", e.what());
        return 1;
    }
}
