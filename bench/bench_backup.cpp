// Mentvis backup and restore of a company database of N invoices with 5 lines each, against the
// same work done by hand in the same run: `mariadb-dump DB | zip -9` for the backup and
// `unzip -p ARCHIVE | mariadb DB` over a populated database for the restore. Prints
//   backup: invoices=N backup_ratio=R1 restore_ratio=R2
// (the best of --reps runs of each, interleaved).
//   bench_backup [--invoices=N] [--reps=N]
#include "BenchSupport.h"
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "MentvisJob.h"
#include "TUniSQLQuery.h"
#include "ToolProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Runs one statement on `db` through a throwaway TUniSQLQuery. The seeding inserts and the
// database drops and creates all go through it, one statement per call.
void exec(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{sql});
    q.ExecSQL();
}

using bench::seconds;

// Runs a bash pipeline for the by-hand baseline and waits without a time limit (-1). With
// pipefail, a failing stage anywhere in the pipe (dump, zip, unzip or client) gives a non-zero
// exit, so it throws with the captured stderr instead of timing a broken run.
void shell(const QString& script) {
    QProcess p;
    p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), script});
    p.waitForFinished(-1);
    if (p.exitCode() != 0) throw std::runtime_error("baseline failed: " + p.readAllStandardError().toStdString());
}

} // namespace

// Builds a company database, then times our backup and restore against the by-hand pipelines in
// turn, keeping the best time of each. It prints one result line, with n/a ratios when anything
// throws.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int invoices = 100000;
    int reps = 1;
    // Only --invoices= and --reps= are recognised, and other arguments are ignored. --reps is
    // clamped to at least 1, while a non-numeric --invoices value becomes 0 through toInt.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // mid(11) skips the 11 characters of "--invoices=", so "--invoices=500" gives 500.
        if (a.startsWith("--invoices=")) invoices = a.mid(11).toInt();
        else if (a.startsWith("--reps=")) reps = std::max(1, a.mid(7).toInt());
    }
    try {
        const bench::Server srv = bench::server();
        QTemporaryDir program;
        // The temporary folder stands in for the program folder. create/create.sql and
        // create/indexel.sql are copied into it from the source tree, and its path goes to
        // createCompanyDatabase and to every mentvis Session.
        QDir().mkpath(program.filePath("create"));
        for (const char* f : {"create.sql", "indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/") + f, program.filePath(QStringLiteral("create/") + f));
        ConnectionSettings cs;
        // The process id keeps concurrent runs apart: pid 4242 gives the company database
        // bvbk4242, and the by-hand restore target bvbk4242hand.
        cs.abnev = QStringLiteral("bvbk%1").arg(getpid());
        cs.host = srv.host;
        cs.port = srv.port;
        cs.user = srv.user;
        cs.password = srv.password;
        const QString base = cs.abnev + QStringLiteral("hand");
        TUniSQLDatabase server, company;
        for (TUniSQLDatabase* d : {&server, &company}) {
            d->Host = cs.host;
            d->Port = cs.port;
            d->User = cs.user;
            d->password = cs.password;
            d->ReadTimeout = 3600;
        }
        server.Databasename = QStringLiteral("mysql");
        company.Databasename = cs.abnev;
        companydb::createCompanyDatabase(server, company, program.path());
        std::fprintf(stderr, "filling %d invoices...\n", invoices);
        // seq_1_to_N are MariaDB sequence tables, so this yields 1000 partners and the next
        // statement 2000 items. The accented names make the dump and restore carry multi-byte
        // UTF-8.
        exec(company, QStringLiteral("insert into PARTNER (PKOD, PNEV1, VAROS, MFIZHAT) select concat('P', seq), "
                                     "concat('Árvíztűrő Tükörfúrógép ', seq, ' Kft.'), 'Győr', 30 from seq_1_to_1000"));
        exec(company, QStringLiteral("insert into CIKK (CIKKSZ, MEGN, MEEGYS, AFA, EGYSAR1) select concat('C', seq), "
                                     "concat('Csavarhúzó készlet ', seq), 'db', 27, seq * 1.25 from seq_1_to_2000"));
        // Invoice `seq` points at partner seq % 1000 + 1, so invoice 1000 uses P1. Invoice dates
        // cycle over 365 days.
        exec(company, QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, VAROS, SZNETTO, SZBRUTTO, SZLAKELT) "
                                     "select 1, seq, concat('P', seq % 1000 + 1), concat('Árvíztűrő Tükörfúrógép ', seq % 1000 + 1, ' Kft.'), "
                                     "'Győr', seq * 100.5, seq * 127.64, '2026-01-01' + interval (seq % 365) day from seq_1_to_%1")
                               .arg(invoices));
        exec(company, QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, MEEGYS, AFA, MEGN) "
                                     "select 1, f.seq, t.seq, concat('C', (f.seq * 5 + t.seq) % 2000 + 1), (f.seq % 977) * 1.25, t.seq, "
                                     "'db', 27, concat('Csavarhúzó készlet ', (f.seq * 5 + t.seq) % 2000 + 1) "
                                     "from seq_1_to_%1 f, seq_1_to_5 t")
                               .arg(invoices));
        // Only `server` is reconnected later, for the drops and creates; the company connection
        // stays closed during the timed work.
        company.setConnected(false);

        // `conn` carries host, port and user but no password. The password reaches the tools
        // through the option file named by --defaults-extra-file.
        mentvis::OptionFile options(program.path(), cs.password);
        const QString conn = QStringLiteral("--defaults-extra-file=%1 --host=%2 --port=%3 --user=%4 --protocol=TCP "
                                            "--default-character-set=utf8mb4")
                                 .arg(options.path(), cs.host, cs.port, cs.user);
        const QString dump = mentvis::findTool("mariadb-dump"), client = mentvis::findTool("mariadb");
        const QString handZip = program.filePath("hand.zip");
        const QString ourZip = program.filePath("ours.zip");
        // Each time starts at 1e9 so the first measured run always replaces it through std::min.
        double handBackup = 1e9, ourBackup = 1e9, handRestore = 1e9, ourRestore = 1e9;
        for (int r = 0; r < reps; ++r) {
            handBackup = std::min(handBackup, seconds([&] {
                // The old archive is removed first because zip adds to an existing archive rather
                // than replacing it.
                QFile::remove(handZip);
                shell(QStringLiteral("'%1' %2 --add-drop-table %3 | zip -9 -q '%4' -").arg(dump, conn, cs.abnev, handZip));
            }));
            ourBackup = std::min(ourBackup, seconds([&] {
                // Each rep builds a fresh Session and work folder inside the timing, as the
                // by-hand pipeline also starts from nothing. Setting BENCH_TRACE prints each
                // progress line and step with the elapsed seconds.
                mentvis::Session s(program.path(), cs);
                s.prepareWorkFolder();
                mentvis::Callbacks cb;
                QElapsedTimer clock;
                clock.start();
                if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
                    cb.progressLine = [&](const QString& t) { std::fprintf(stderr, "  %.2fs %s\n", clock.elapsed() / 1000.0, qPrintable(t)); };
                    cb.step = [&](int i, bool done) { std::fprintf(stderr, "  %.2fs step %d %s\n", clock.elapsed() / 1000.0, i, done ? "done" : ""); };
                }
                mentvis::Backup job(s, cb);
                // Any result other than Done aborts the whole benchmark through the std::exception
                // handler.
                if (job.run(ourZip, QStringLiteral("bench")) != mentvis::Backup::Result::Done) throw std::runtime_error("backup cancelled");
            }));
            server.setConnected(true);
            // The by-hand target is recreated empty every rep before its untimed first load.
            exec(server, QStringLiteral("drop database if exists `%1`").arg(base));
            exec(server, QStringLiteral("create database `%1`").arg(base));
            // By hand a restore goes over the populated database, as ours does: loaded once
            // untimed, so the timed load drops and recreates tables full of rows.
            shell(QStringLiteral("unzip -p '%1' | '%2' %3 %4").arg(handZip, client, conn, base));
            handRestore = std::min(handRestore, seconds([&] {
                shell(QStringLiteral("unzip -p '%1' | '%2' %3 %4").arg(handZip, client, conn, base));
            }));
            // Only the by-hand copy is dropped here. Our restore goes into cs.abnev, which still
            // holds all rows, matching the populated target of the by-hand restore.
            exec(server, QStringLiteral("drop database if exists `%1`").arg(base));
            ourRestore = std::min(ourRestore, seconds([&] {
                mentvis::Session s(program.path(), cs);
                s.prepareWorkFolder();
                mentvis::Callbacks cb;
                QElapsedTimer clock;
                clock.start();
                if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
                    cb.progressLine = [&](const QString& t) { std::fprintf(stderr, "  %.2fs %s\n", clock.elapsed() / 1000.0, qPrintable(t)); };
                    cb.step = [&](int i, bool done) { std::fprintf(stderr, "  %.2fs step %d %s\n", clock.elapsed() / 1000.0, i, done ? "done" : ""); };
                }
                mentvis::Restore job(s, cb);
                // Opening the archive and running the restore both count in the measured time.
                job.open(ourZip);
                job.run();
            }));
            std::fprintf(stderr, "rep %d: backup %.2fs / %.2fs, restore %.2fs / %.2fs (ours / by hand)\n", r + 1, ourBackup,
                         handBackup, ourRestore, handRestore);
        }
        server.setConnected(true);
        // The by-hand database was already dropped at the end of each rep, so only the company
        // database remains to drop.
        exec(server, QStringLiteral("drop database if exists `%1`").arg(cs.abnev));
        // A ratio above 1 means ours was slower: 12 s ours against 10 s by hand prints 1.200.
        std::printf("backup: invoices=%d backup_ratio=%.3f restore_ratio=%.3f\n", invoices, ourBackup / handBackup,
                    ourRestore / handRestore);
        return 0;
    } catch (const mentvis::Failure& f) {
        std::fprintf(stderr, "%s\n", qPrintable(f.text));
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::printf("backup: invoices=%d backup_ratio=n/a restore_ratio=n/a\n", invoices);
    return 1;
}
