// Dbkarban's CSV transfer of a table of N invoice lines, against the command-line client in the
// same run: the export through TCSVEXPIMP against `mariadb --batch -e "select * from T"` writing
// its file, the import of the exported file through TCSVEXPIMP against `LOAD DATA LOCAL INFILE`
// of the same file. Prints
//   dbkarban: rows=N export_ratio=R1 import_ratio=R2
// (the best of --reps runs of each, interleaved).
//   bench_dbkarban [--rows=N] [--reps=N] [--smoke]
#include "BenchSupport.h"
#include "DatabaseError.h"
#include "Prompt.h"
#include "TCSVEXPIMP.h"
#include "SqlRun.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench::seconds;

using sqlrun::exec;

// Times the CSV export and import of TCSVEXPIMP against the command-line client on one filled
// table, keeping each side's best time over the repetitions. Each repetition exports T through the
// client and through TCSVEXPIMP. It then empties HAND and OURS and loads the file TCSVEXPIMP wrote
// into each, HAND through LOAD DATA and OURS through TCSVEXPIMP. Both tables must then hold every
// row and T's sums, or the run throws. scalar serves those checks by returning the query's first
// field, or an empty string when it returns no row.
QString scalar(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{sql});
    q.open();
    return q.isEmpty() ? QString() : q.field(0)->asString();
}

// The client, with the password in an option file rather than on its command line.
struct Client {
    QString program;
    QStringList args;
    // Prefers mariadb and falls back to mysql; with neither found, no Client can be made.
    Client(const bench::Server& s, const QString& database, const QString& folder) {
        program = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
        if (program.isEmpty()) program = QStandardPaths::findExecutable(QStringLiteral("mysql"));
        if (program.isEmpty()) throw std::runtime_error("no mariadb client on PATH");
        const QString options = folder + QStringLiteral("/client.cnf");
        QFile f(options);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the client's option file");
        // Permissions are narrowed to the owner before the password is written.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write("[client]\npassword=\"" + s.password.toUtf8() + "\"\n");
        f.close();
        // --defaults-extra-file has to be the first option the client sees, so it leads the list;
        // run() appends its own options after the database name.
        args = {QStringLiteral("--defaults-extra-file=") + options,
                QStringLiteral("--host=") + s.host,
                QStringLiteral("--port=") + s.port,
                QStringLiteral("--user=") + s.user,
                QStringLiteral("--protocol=TCP"),
                QStringLiteral("--default-character-set=utf8mb4"),
                database};
    }
    // Waits with no time limit. When outputFile is given, standard output goes into it, and a
    // crash or a nonzero exit throws with what the client wrote to standard error.
    void run(const QStringList& more, const QString& outputFile = {}) const {
        QProcess p;
        if (!outputFile.isEmpty()) p.setStandardOutputFile(outputFile);
        p.start(program, args + more);
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("client failed: " + p.readAllStandardError().toStdString());
    }
};

// Answers nothing and shows nothing: the final messages are not part of the measurement.
struct Silent : prompt::Service {
    Silent() { prompt::install(this); }
    ~Silent() override { prompt::install(nullptr); }
    // Answers Yes to every request and echoes its text to standard error.
    prompt::Answer ask(const prompt::Request& r) override {
        std::fprintf(stderr, "prompt: %s\n", qPrintable(r.text));
        return {prompt::Button::Yes, {}};
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 100000;
    int reps = 3;
    // "--rows=" and "--reps=" are both seven characters, hence mid(7). A --rows= after --smoke
    // still wins: "--smoke --rows=10" gives 10 rows and 1 repetition. Unknown arguments are
    // ignored.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith("--rows="))
            rows = a.mid(7).toInt();
        else if (a.startsWith("--reps="))
            reps = std::max(1, a.mid(7).toInt());
        else if (a == "--smoke")
            rows = 2500, reps = 1;
    }
    try {
        const bench::Server srv = bench::server();
        bench::BenchDatabase bdb;
        QTemporaryDir work;
        std::fprintf(stderr, "filling %d rows...\n", rows);
        bench::exec(bdb.handle(), bench::createTableSql("T"));
        bench::exec(bdb.handle(), bench::createTableSql("OURS"));
        bench::exec(bdb.handle(), bench::createTableSql("HAND"));
        bench::fillTable(bdb.handle(), "T", rows);
        const Client client(srv, bdb.name(), work.path());
        const QString ourFile = work.filePath("ours.csv"), handFile = work.filePath("hand.tsv");
        // Installed for the whole run and removed when main's try block ends.
        Silent silent;
        TCSVEXPIMP csv;
        // The same object and file serve export and import, so both imports read the file this
        // repetition's export just wrote.
        csv.OKMsg = false;
        csv.CSVnev = ourFile;

        // Start high so the first measured time replaces each.
        double ourExport = 1e9, handExport = 1e9, ourImport = 1e9, handImport = 1e9;
        for (int r = 0; r < reps; ++r) {
            // The client's batch output goes into handFile, which nothing reads back.
            handExport = std::min(handExport, seconds([&] {
                                      client.run({QStringLiteral("--batch"), QStringLiteral("-e"),
                                                  QStringLiteral("select * from T")},
                                                 handFile);
                                  }));
            // The table is opened inside the timed part, and Export must report exactly rows.
            ourExport = std::min(ourExport, seconds([&] {
                                     TUniSQLTable t;
                                     t.setDatabase(&bdb.db());
                                     t.Tablename = QStringLiteral("T");
                                     t.open();
                                     if (csv.Export(t) != rows)
                                         throw std::runtime_error("export wrote another number of rows");
                                 }));

            // Each import goes into a table emptied outside the timed part, so the count check
            // afterwards sees only this repetition's rows.
            exec(bdb.db(), QStringLiteral("TRUNCATE TABLE HAND"));
            handImport = std::min(
                handImport, seconds([&] {
                    // Loads ourFile, the component's export. It declares cp1250 text, fields split
                    // by ';' and optionally in double quotes, and lines ending in CRLF. The empty
                    // sql_mode turns strict mode off for the session.
                    client.run(
                        {QStringLiteral("--local-infile=1"), QStringLiteral("-e"),
                         QStringLiteral(
                             "SET SESSION sql_mode=''; LOAD DATA LOCAL INFILE '%1' INTO TABLE HAND "
                             "CHARACTER SET cp1250 FIELDS TERMINATED BY ';' OPTIONALLY ENCLOSED BY '\"' "
                             "LINES TERMINATED BY '\\r\\n'")
                             .arg(ourFile)});
                }));
            exec(bdb.db(), QStringLiteral("TRUNCATE TABLE OURS"));
            ourImport = std::min(ourImport, seconds([&] {
                                     TUniSQLTable t;
                                     t.setDatabase(&bdb.db());
                                     t.Tablename = QStringLiteral("OURS");
                                     t.open();
                                     if (csv.Import(t) != rows)
                                         throw std::runtime_error("import added another number of rows");
                                 }));
            for (const char* table : {"HAND", "OURS"})
                if (scalar(bdb.db(), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() != rows)
                    throw std::runtime_error(std::string(table) + " does not hold every row");
            // Both imports hold the same values as the table they came from.
            const QString sum =
                QStringLiteral("SELECT CONCAT(SUM(NETTO), '/', SUM(SORSZAM), '/', SUM(LENGTH(PNEV)), '/', "
                               "SUM(TO_DAYS(KELT))) FROM ");
            // T's sums are read again each repetition, and both imports must match them exactly as
            // text.
            const QString want = scalar(bdb.db(), sum + "T");
            for (const char* table : {"HAND", "OURS"})
                if (scalar(bdb.db(), sum + table) != want)
                    throw std::runtime_error(std::string(table) + " differs from T");
            // The times shown are the best so far, not this repetition's.
            std::fprintf(stderr, "rep %d: export %.3fs / %.3fs, import %.3fs / %.3fs (ours / client)\n",
                         r + 1, ourExport, handExport, ourImport, handImport);
        }
        // Each ratio divides our best time by the client's best.
        std::printf("dbkarban: rows=%d export_ratio=%.3f import_ratio=%.3f\n", rows, ourExport / handExport,
                    ourImport / handImport);
        return 0;
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    // Reached only after an exception, so scripts still get a line to parse, with n/a ratios and
    // exit code 1.
    std::printf("dbkarban: rows=%d export_ratio=n/a import_ratio=n/a\n", rows);
    return 1;
}
