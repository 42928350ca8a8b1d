// Dbkarban's file-level backup and restore against the test server (whose data folder this
// process can read and write): round trips of a company database with invoices (plain and split
// archives), archives a restore refuses before the live database changes (truncated, hostile
// entry names, statements that are not a plain CREATE TABLE, wrong row counts), what a killed run
// left, and the run without a window.
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "DbkarbanSettings.h"
#include "FileBackup.h"
#include "Headless.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace testsupport;
using mentvis::findTool;
using mentvis::OptionFile;

namespace {

// Runs only with a reachable test server; each test builds its own company database from the
// program's create scripts, fills it and drops it again in TearDown.
class DbkarbanFileBackup : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveServer()) GTEST_SKIP() << "no test server";
        // The settings a run writes go to a temporary folder, not the user's own configuration.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        static int counter = 0;
        // Each test gets its own name, e.g. process 4321 gives "dbkf4321x0", then "dbkf4321x1", so
        // parallel processes and successive tests never share a database.
        database = QStringLiteral("dbkf%1x%2").arg(getpid()).arg(counter++);
        QDir().mkpath(program.filePath("create"));
        // The create scripts are copied into the program folder's "create" subfolder, where
        // createCompanyDatabase is pointed below.
        for (const char* f : {"create.sql", "indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/") + f,
                        program.filePath(QStringLiteral("create/") + f));
        const ServerSettings srv = server();
        job.login.host = srv.host;
        job.login.port = srv.port;
        job.login.user = srv.user;
        job.login.password = srv.password;
        job.database = database;
        job.programFolder = program.path();
        // The "mysql" connection is used to create the database; `db` connects to the new one and
        // runs every later statement.
        auto serverConn = makeConnection("mysql");
        db = makeConnection(database);
        companydb::createCompanyDatabase(*serverConn, *db, program.path());
        fill();
        // the description file holds Windows-1250 text
        writeFile(program.filePath("mento.txt"), QByteArray("Havi ment\xe9s\r\n\xc1rv\xedzt\xfbr\xf5\r\n"));
    }
    void TearDown() override {
        // A skipped SetUp leaves `db` null and nothing to drop; otherwise the database and both
        // helper databases are dropped so a failed test leaves none behind.
        if (!db) return;
        for (const QString& d :
             {database, filebackup::scratchDatabase(database), filebackup::replacedDatabase(database)})
            exec("drop database if exists `" + d + "`");
    }

    void exec(const QString& sql) {
        TUniSQLQuery q;
        q.setDatabase(db.get());
        q.setSQL(QStringList{sql});
        q.ExecSQL();
    }

    /// Partners, articles, invoices and their lines; a MyISAM table besides the InnoDB ones.
    void fill() {
        // The values cover accented text, escaped quotes and backslashes, NULLs, extreme decimals,
        // 1e300 and the date 1900-01-01, so the checksum comparison proves a round trip keeps them
        // exact.
        exec("insert into PARTNER (PKOD, PNEV1, PNEV2, VAROS, MFIZHAT) values "
             "('P1', 'Árvíztűrő Tükörfúrógép Kft.', NULL, 'Győr', 30), ('P2', 'Őrült \\'Ügyes\\' Bt.', "
             "'ő\\\\ű', NULL, NULL)");
        exec("insert into CIKK (CIKKSZ, MEGN, MEEGYS, AFA, EGYSAR1) values ('C1', 'Csavarhúzó készlet', "
             "'db', 27, 12345678901.25)");
        exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, SZNETTO, SZBRUTTO, SZLAKELT) values "
             "(1, 1, 'P1', 'Árvíztűrő Tükörfúrógép Kft.', 999999999999.99, -999999999999.99, '2026-03-02'), "
             "(1, 2, 'P2', NULL, -5.5, NULL, '1900-01-01')");
        exec(
            "insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, MEGN) values "
            "(1, 1, 1, 'C1', 12345678901.25, 8100.5, 'Csavarhúzó készlet'), (1, 2, 1, 'C1', 1e300, -1, 'ű')");
        // A MyISAM table beside the InnoDB ones, so the backup must carry its .MYD and .MYI files
        // as well as .ibd files.
        exec("create table NAPLO (ID int primary key, SZOVEG varchar(40)) engine=MyISAM");
        exec("insert into NAPLO values (1, 'első'), (2, 'második')");
    }

    /// CHECKSUM TABLE of every table (through the command-line client: the dataset reads the
    /// checksums' BIGINT UNSIGNED column as a 32-bit integer), with the table names.
    QStringList checksums() {
        // The password goes through an option file under `out` instead of the argument list.
        OptionFile options(out.path(), job.login.password);
        QProcess p;
        // -N drops the header line, leaving one line per table with its checksum; the whole list
        // is compared before and after.
        p.start(findTool("mariadb"),
                {"--defaults-extra-file=" + options.path(), "--host=" + job.login.host,
                 "--port=" + job.login.port, "--user=" + job.login.user, "--protocol=TCP", "-N", "-e",
                 "checksum table " + column(*db, "show tables").join(", "), database});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    /// An invoice changed, one removed, one added, a table added: what the restore must undo.
    void change() {
        exec("update SZLAFEJ set SZBRUTTO = 1 where SZLASZAM = 1");
        exec("delete from SZLATET where SZLASZAM = 2");
        exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM) values (1, 3)");
        exec("update NAPLO set SZOVEG = 'más' where ID = 1");
        exec("create table UJTABLA (ID int)");
    }

    // The pattern matches any database whose name ends with this test's database name; the tests
    // expect only the database itself.
    QStringList databases() { return column(*db, "show databases like '%" + database + "'"); }
    QString work() const { return filebackup::workFolder(program.path(), database); }
    // Empty means a run left nothing in its work folder.
    QStringList workFiles() const {
        return QDir(work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    /// The failure of a restore (empty when it succeeded).
    QString restoreFailure(const QString& archive) {
        try {
            filebackup::restore(job, archive);
        } catch (const filebackup::Failure& f) {
            // Every restore failure must carry the caption "Hibaüzenet".
            EXPECT_EQ(f.caption, QString("Hibaüzenet"));
            return f.text;
        }
        return {};
    }

    QTemporaryDir program;
    QTemporaryDir out;
    QTemporaryDir config;
    QString database;
    filebackup::Job job;
    std::unique_ptr<TUniSQLDatabase> db;
};

/// Every entry of `archive` as a file in `folder`.
QStringList unpack(const QString& archive, const QString& folder) {
    const QStringList names = ziparchive::entryNames(archive, nullptr);
    for (const QString& n : names)
        EXPECT_TRUE(ziparchive::extract(archive, n, QDir(folder).filePath(n), nullptr)) << n.toStdString();
    return names;
}

QByteArray entry(const QString& archive, const QString& name) {
    QByteArray bytes;
    // Entries of up to 1 << 20 bytes (1 MiB) are read.
    EXPECT_TRUE(ziparchive::readEntry(archive, name, &bytes, 1 << 20));
    return bytes;
}

} // namespace

// Backs up with a second connection probing for writes, checks the archive's entries, list and
// description, changes the data, restores, and compares checksums and the logged statements.
TEST_F(DbkarbanFileBackup, RoundTripRestoresEveryTableAsItWasAndLogsItsStatements) {
    QDir().mkpath(out.filePath("log"));
    job.logDir = out.filePath("log");
    const QStringList original = checksums();
    const QString archive = out.filePath(filebackup::proposedName(database, QDate(2026, 3, 2)) + ".zip");
    QStringList steps;
    QStringList files;
    // Another workstation: it cannot write while the table files are copied, and can again as
    // soon as the compression starts.
    auto other = makeConnection(database);
    other->setConnected(true);
    auto otherWrites = [&] {
        try {
            TUniSQLQuery q;
            q.setDatabase(other.get());
            q.setSQL(QStringList{"update PARTNER set PNEV2 = PNEV2 where PKOD = 'P1'"});
            q.ExecSQL();
            return true;
        } catch (const EDatabaseError&) {
            return false;
        }
    };
    {
        TUniSQLQuery q;
        q.setDatabase(other.get());
        q.setSQL(QStringList{"set session lock_wait_timeout = 1"});
        q.ExecSQL();
    }
    // -1 means the callback was never reached; 1 is expected for both.
    int blockedWhileCopying = -1;
    int writableWhileCompressing = -1;
    filebackup::Callbacks cb;
    cb.step = [&](const QString& s) {
        steps << s;
        if (s == "Adatbázis mentés, Tömörités...") writableWhileCompressing = otherWrites();
    };
    cb.file = [&](const QString& f) {
        // Probed only at the first file, while the table files are being copied.
        if (files.isEmpty()) blockedWhileCopying = !otherWrites();
        files << f;
    };
    filebackup::backup(job, program.filePath("mento.txt"), archive, cb);
    EXPECT_EQ(blockedWhileCopying, 1);
    EXPECT_EQ(writableWhileCompressing, 1);
    EXPECT_EQ(steps, (QStringList{"Adatbázis mentés...", "Adatbázis mentés, Tömörités...",
                                  "Adatbázis mentés, ZIP Tesztelés...", "Adatbázis mentés, Másolás..."}));
    EXPECT_TRUE(files.contains("szlafej.ibd") || files.contains("SZLAFEJ.ibd"))
        << files.join(' ').toStdString();
    const QStringList names = ziparchive::entryNames(archive, nullptr);
    for (const char* n : {"mento.txt", "_tablak.txt", "szlafej.sql", "szlafej.frm", "szlafej.ibd",
                          "szlafej.cfg", "naplo.MYD", "naplo.MYI"})
        EXPECT_TRUE(names.contains(n, Qt::CaseInsensitive)) << n;
    // Each line of "_tablak.txt" holds table, engine and row count separated by tabs; SZLAFEJ
    // holds the 2 invoices from fill().
    EXPECT_TRUE(entry(archive, "_tablak.txt").toLower().contains("szlafej\tinnodb\t2\n"));
    EXPECT_TRUE(ziparchive::test(archive).ok());
    // The Windows-1250 description comes back decoded and split at its CRLF line ends.
    EXPECT_EQ(filebackup::readDescription(archive, out.filePath("d")),
              (QStringList{"Havi mentés", "Árvíztűrő"}));
    EXPECT_EQ(workFiles(), QStringList{});
    // The tables are writable again at once.
    exec("insert into PARTNER (PKOD) values ('P9')");
    exec("delete from PARTNER where PKOD = 'P9'");

    change();
    ASSERT_NE(checksums(), original);
    steps.clear();
    filebackup::restore(job, archive, cb);
    EXPECT_EQ(steps,
              (QStringList{"Adatbázis betöltés...", "Adatbázis betöltés, ZIP Tesztelés...",
                           "Adatbázis betöltés, elő törlés...", "Adatbázis betöltés, ZIP kibontása..."}));
    EXPECT_EQ(checksums(), original);
    // The table made by change() is gone, so the restore replaced the database rather than merging
    // into it.
    EXPECT_EQ(column(*db, "show tables").filter("ujtabla", Qt::CaseInsensitive), QStringList{})
        << "the database is the backup's";
    EXPECT_EQ(databases(), QStringList{database}) << "no scratch or old database is left";
    EXPECT_EQ(workFiles(), QStringList{});
    // The restored tables take writes.
    exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM) values (1, 4)");

    // The executed statements are logged per database under "log/<database>"; one FLUSH … FOR
    // EXPORT must name at least two tables, and no ".tmp" log file may remain.
    QString logged;
    const QDir logFolder(out.filePath("log/" + database));
    for (const QString& f : logFolder.entryList({"*.sql"}, QDir::Files))
        logged += QString::fromUtf8(readFile(logFolder.filePath(f))) + "\n";
    EXPECT_TRUE(logged.contains(QRegularExpression("FLUSH TABLES `\\w+`(, `\\w+`)+ FOR EXPORT")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains("drop database if exists `" + filebackup::replacedDatabase(database) + "`"))
        << logged.toStdString();
    EXPECT_EQ(logFolder.entryList({"*.tmp"}, QDir::Files), QStringList{});
}

// Three rows of 600000 random bytes in base64 (800000 characters each) barely compress, so the
// archive needs two pieces: MENTES.spl of exactly 1457664 bytes and MENTES.001.
TEST_F(DbkarbanFileBackup, SplitTargetIsWrittenInPiecesAndRestores) {
    // About 2.5 MB that hardly compresses: two pieces.
    exec("create table KEPEK (ID int primary key, ADAT mediumtext)");
    QRandomGenerator gen(7);
    for (int i = 0; i < 3; ++i) {
        QByteArray raw(600000, Qt::Uninitialized);
        for (auto& c : raw)
            c = char(gen.generate());
        exec(QStringLiteral("insert into KEPEK values (%1, '%2')")
                 .arg(i)
                 .arg(QString::fromLatin1(raw.toBase64())));
    }
    const QStringList original = checksums();
    const QString archive = out.filePath("MENTES.spl");
    // An old first piece is replaced, never mixed with the new pieces.
    writeFile(archive, "old");
    filebackup::backup(job, program.filePath("mento.txt"), archive);
    EXPECT_EQ(QFileInfo(archive).size(), 1457664);
    EXPECT_TRUE(QFile::exists(out.filePath("MENTES.001")));
    EXPECT_FALSE(QFile::exists(out.filePath("MENTES.002")));
    EXPECT_EQ(filebackup::readDescription(archive, out.filePath("d")).value(0), QString("Havi mentés"));
    // Reading the description leaves the folder it extracts into empty.
    EXPECT_EQ(QDir(out.filePath("d")).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(workFiles(), QStringList{});

    // A new backup whose second piece cannot be written leaves the old set whole.
    change();
    // A folder occupying "MENTES.001.tmp" makes the second piece impossible to write, so the
    // backup must throw while the old set stays whole.
    QDir().mkpath(out.filePath("MENTES.001.tmp"));
    try {
        filebackup::backup(job, program.filePath("mento.txt"), archive);
        // Reached only when backup() returned normally.
        ADD_FAILURE() << "the backup did not fail";
    } catch (const filebackup::Failure& f) {
        EXPECT_TRUE(f.text.startsWith("Hiba a tömöritett fájl másolása közben!")) << f.text.toStdString();
    }
    QDir(out.filePath("MENTES.001.tmp")).removeRecursively();
    EXPECT_EQ(QDir(out.path()).entryList({"MENTES*"}, QDir::Files),
              (QStringList{"MENTES.001", "MENTES.spl"}));
    // Restoring the old, intact set undoes change() and brings back the original checksums.
    EXPECT_EQ(restoreFailure(archive), QString());
    EXPECT_EQ(checksums(), original);

    // A missing piece: nothing changes.
    change();
    const QStringList changed = checksums();
    // With the second piece gone the restore fails before touching the database, so the changed
    // checksums stay.
    QFile::remove(out.filePath("MENTES.001"));
    EXPECT_TRUE(restoreFailure(archive).startsWith("Hiba a tömöritett fájl másolása közben!"));
    EXPECT_EQ(checksums(), changed);
}

TEST_F(DbkarbanFileBackup, BadArchivesAreRefusedBeforeAnythingChanges) {
    const QString good = out.filePath("good.zip");
    filebackup::backup(job, program.filePath("mento.txt"), good);
    change();
    const QStringList changed = checksums();
    const QString files = out.filePath("files");
    QDir().mkpath(files);
    // The good archive's entries become files, reused by the variants; `t` is the table name as
    // the server wrote it, without ".sql".
    const QStringList names = unpack(good, files);
    const QString table =
        names.filter(QRegularExpression("^szlafej\\.sql$", QRegularExpression::CaseInsensitiveOption))
            .value(0);
    ASSERT_FALSE(table.isEmpty());
    const QString t = table.chopped(4);

    /// The good archive with `replace` entries given other content and `extra` entries added.
    auto variant = [&](const QString& name, const QMap<QString, QByteArray>& replace,
                       const QMap<QString, QByteArray>& extra = {}) {
        const QString folder = out.filePath("v_" + name);
        QDir().mkpath(folder);
        QList<ziparchive::FileEntry> entries;
        int i = 0;
        for (const QString& n : names) {
            QString path = QDir(files).filePath(n);
            if (replace.contains(n)) {
                path = QDir(folder).filePath(QString::number(i++));
                writeFile(path, replace.value(n));
            }
            entries << ziparchive::FileEntry{n, path};
        }
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            const QString path = QDir(folder).filePath(QString::number(i++));
            writeFile(path, it.value());
            entries << ziparchive::FileEntry{it.key(), path};
        }
        const QString zip = out.filePath(name + ".zip");
        EXPECT_TRUE(ziparchive::writeFiles(zip, entries, nullptr));
        return zip;
    };
    const QByteArray create = readFile(QDir(files).filePath(table));
    const QByteArray ibd = readFile(QDir(files).filePath(t + ".ibd"));
    // Only the first half of the archive's bytes, so its central directory is missing.
    writeFile(out.filePath("truncated.zip"), readFile(good).left(int(QFileInfo(good).size() / 2)));
    // A byte of a table file's compressed data changed (after its entry's local header).
    QByteArray damaged = readFile(good);
    // The first occurrence of the ".ibd" entry name; 120 bytes further lies inside its compressed
    // data, and XOR with 0x5a corrupts it so the archive test fails.
    const qsizetype at = damaged.indexOf((t + ".ibd").toUtf8());
    ASSERT_GT(at, 0);
    damaged[at + 120] = char(damaged[at + 120] ^ 0x5a);
    writeFile(out.filePath("damaged.zip"), damaged);
    QByteArray list = readFile(QDir(files).filePath("_tablak.txt"));
    // The row count of the table goes from 2 to 5, so only the comparison after extraction can
    // catch it.
    list.replace(t.toUtf8() + "\tInnoDB\t2", t.toUtf8() + "\tInnoDB\t5");

    struct Case {
        const char* what;
        QString archive;
        const char* message;
    };
    // Each case gives a label, the archive and the expected message prefix; bad names and
    // statements are refused as "Hibás a tömöritett fájl!", damaged data at the ZIP test, the
    // wrong count at extraction.
    const Case cases[] = {
        {"truncated", out.filePath("truncated.zip"), "Hibás a tömöritett fájl!"},
        {"damaged inside", out.filePath("damaged.zip"), "Hiba a tömöritett fájl tesztelése közben!"},
        {"entry leading out of the folder", variant("dotdot", {}, {{"../" + t + ".ibd", ibd}}),
         "Hibás a tömöritett fájl!"},
        {"entry in a subfolder", variant("sub", {}, {{"x/" + t + ".ibd", ibd}}), "Hibás a tömöritett fájl!"},
        {"file of no listed table", variant("other", {}, {{"idegen.ibd", ibd}}), "Hibás a tömöritett fájl!"},
        {"not a CREATE statement", variant("drop", {{table, "DROP TABLE `" + t.toUtf8() + "`"}}),
         "Hibás a tömöritett fájl!"},
        {"second statement",
         variant("second", {{table, create + "; DROP DATABASE `" + database.toUtf8() + "`"}}),
         "Hibás a tömöritett fájl!"},
        {"CREATE of another table",
         variant("another", {{table, QByteArray(create).replace("`" + t.toUtf8() + "`", "`partner`")}}),
         "Hibás a tömöritett fájl!"},
        {"table in another folder", variant("datadir", {{table, create + " DATA DIRECTORY='/tmp'"}}),
         "Hibás a tömöritett fájl!"},
        {"table filled by a query", variant("select", {{table, create + " SELECT * FROM mysql.user"}}),
         "Hibás a tömöritett fájl!"},
        {"executable comment", variant("comment", {{table, create + " /*!50000 , x int */"}}),
         "Hibás a tömöritett fájl!"},
        {"row count other than recorded", variant("count", {{"_tablak.txt", list}}),
         "Hiba a kibontás közben!"},
    };
    // After each refusal the live database is unchanged, no helper database remains and the work
    // folder is empty.
    for (const Case& c : cases) {
        const QString text = restoreFailure(c.archive);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.message))) << c.what << ": " << text.toStdString();
        EXPECT_EQ(checksums(), changed) << c.what;
        EXPECT_EQ(databases(), QStringList{database}) << c.what;
        EXPECT_EQ(workFiles(), QStringList{}) << c.what;
    }
    // The ".ibd" of the "../" entry must not land beside the work folder or in the server's "data"
    // folder.
    EXPECT_FALSE(QFile::exists(QFileInfo(work()).dir().filePath(t + ".ibd")));
    EXPECT_FALSE(QFile::exists(QDir(server().dataDir).filePath("data/" + t + ".ibd")));
    // The unlisted table must not have been created.
    EXPECT_EQ(column(*db, "show tables").filter("idegen", Qt::CaseInsensitive), QStringList{});
}

// Only a statement in the server's own form for the named table and engine is accepted; the quoted
// default holding ";", "SELECT" and a backtick passes because it is inside a string.
TEST_F(DbkarbanFileBackup, StatementCheckAcceptsWhatTheServerWritesOnly) {
    const QString plain =
        "CREATE TABLE `szlafej` (\n  `ID` int(11) NOT NULL DEFAULT 0,\n  `MEGN` varchar(40) DEFAULT 'a;b "
        "''SELECT'' `x`',\n"
        "  PRIMARY KEY (`ID`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci";
    EXPECT_EQ(filebackup::createStatementProblem(plain, "szlafej", "InnoDB"), QString());
    // Refused: trailing statements or options, other engines, an unterminated string, LIKE,
    // lower-case keywords, another table name, a comment and INDEX DIRECTORY.
    const QStringList refused{
        plain + " SELECT 1",
        plain + ";",
        plain + " UNION=(`a`)",
        QString(plain).replace("ENGINE=InnoDB", "ENGINE=CONNECT"),
        QString(plain).replace("ENGINE=InnoDB", "ENGINE=FEDERATED CONNECTION='mysql://x'"),
        QString(plain).replace("DEFAULT 'a;b ''SELECT'' `x`'", "DEFAULT 'open"),
        "CREATE TABLE `szlafej` LIKE `mysql`.`user`",
        "create table `szlafej` (ID int) ENGINE=InnoDB",
        "CREATE TABLE `masik` (ID int) ENGINE=InnoDB",
        "CREATE TABLE `szlafej` (ID int) ENGINE=InnoDB -- x",
        "CREATE TABLE `szlafej` (ID int) ENGINE=InnoDB INDEX DIRECTORY = '/tmp'",
    };
    for (const QString& s : refused)
        EXPECT_NE(filebackup::createStatementProblem(s, "szlafej", "InnoDB"), QString()) << s.toStdString();
}

TEST_F(DbkarbanFileBackup, WhatAKilledRunLeftIsRemovedAtTheNextStart) {
    const QString archive = out.filePath("m.zip");
    // An empty description path puts no "mento.txt" into the archive.
    filebackup::backup(job, {}, archive);
    EXPECT_FALSE(ziparchive::entryNames(archive, nullptr).contains("mento.txt"))
        << "no description file, none in the archive";
    // A scratch database of a run killed before its swap, an old one of a run killed after it,
    // and work files of a killed backup.
    exec("create database `" + filebackup::scratchDatabase(database) + "`");
    exec("create table `" + filebackup::scratchDatabase(database) + "`.SZLAFEJ (ID int)");
    exec("create database `" + filebackup::replacedDatabase(database) + "`");
    // an export file the server would not drop with its database
    writeFile(
        QDir(server().dataDir + "/data/" + filebackup::scratchDatabase(database)).filePath("szlafej.cfg"),
        "cfg");
    // Work files of a backup killed halfway, with a partial archive and a table file.
    QDir().mkpath(work() + "/files");
    writeFile(work() + "/_temp.zip", "half");
    writeFile(work() + "/files/szlafej.ibd", "half");
    // Must drop both helper databases, including the scratch one's stray export file, and empty
    // the work folder.
    filebackup::cleanLeftovers(job);
    EXPECT_EQ(databases(), QStringList{database});
    EXPECT_EQ(workFiles(), QStringList{});

    // A restore drops them too before it builds anything.
    exec("create database `" + filebackup::scratchDatabase(database) + "`");
    exec("create table `" + filebackup::scratchDatabase(database) + "`.SZLAFEJ (ID int)");
    exec("create database `" + filebackup::replacedDatabase(database) + "`");
    const QStringList original = checksums();
    change();
    EXPECT_EQ(restoreFailure(archive), QString());
    EXPECT_EQ(checksums(), original);
    EXPECT_EQ(databases(), QStringList{database});
}

TEST_F(DbkarbanFileBackup, DataFolderElsewhereSaysToUseMentvis) {
    // A data folder that cannot be found gives a message naming Mentvis and the folder; the
    // server's real data folder gives none and returns the database's folder through the pointer.
    const QString text = filebackup::dataFolderProblem(out.filePath("nincs"), database);
    EXPECT_TRUE(text.contains("Mentvis")) << text.toStdString();
    EXPECT_TRUE(text.contains(out.filePath("nincs"))) << text.toStdString();
    QString folder;
    EXPECT_EQ(filebackup::dataFolderProblem(server().dataDir + "/data/", database, &folder), QString());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(DbkarbanFileBackup, RunWithoutAWindowReportsByExitStatus) {
    DbkarbanSettings s;
    // A host under ".invalid" never resolves, so any run that falls back to the settings' host
    // must fail.
    s.host = "nincs.ilyen.gep.invalid";
    s.port = job.login.port;
    s.user = job.login.user;
    s.password = job.login.password;
    ASSERT_TRUE(dbkarbansettings::write(program.path(), s));
    const QString archive = out.filePath("cron.zip");
    const QString target = job.login.host + "/" + database;
    // Each list is wrong in one way (a misspelled or valueless option, no target, RESTORE without
    // "--yes", "--yes" on BACKUP, an empty host, an unknown verb) and must exit with 2 without
    // writing the archive.
    for (const QStringList& wrong :
         {QStringList{"BACKUP", target, "--too", archive}, QStringList{"BACKUP", target, "--to"},
          QStringList{"BACKUP", "--to", archive}, QStringList{"RESTORE", target, "--from", archive},
          QStringList{"BACKUP", target, "--to", archive, "--yes"},
          QStringList{"BACKUP", "/" + database, "--to", archive},
          QStringList{"MENTES", target, "--to", archive}}) {
        // Any list holding "--to" must still count as a run without a window, so its error is
        // reported by exit status.
        EXPECT_TRUE(dbkarbanheadless::isHeadless(wrong) || !wrong.contains("--to"));
        EXPECT_EQ(dbkarbanheadless::run(wrong, program.path()), 2) << wrong.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(archive));
    // Without "--to" the folder argument does not make a run without a window.
    EXPECT_FALSE(dbkarbanheadless::isHeadless({"BACKUP", target, out.path()}));

    const QStringList original = checksums();
    // A target with only a database name takes the host from the settings, which fails with 1 and
    // writes nothing.
    EXPECT_EQ(dbkarbanheadless::run({"BACKUP", database, "--to", archive}, program.path()), 1)
        << "the settings' host does not exist";
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_EQ(dbkarbanheadless::run({"BACKUP", target, "--to", archive}, program.path()), 0);
    EXPECT_EQ(filebackup::readDescription(archive, out.filePath("d")).value(0), QString("Havi mentés"));
    change();
    // Only the first 300 bytes: the restore must refuse it with 1, as it does a missing archive,
    // and leave the changed data in place.
    writeFile(out.filePath("half.zip"), readFile(archive).left(300));
    EXPECT_EQ(dbkarbanheadless::run({"RESTORE", target, "--from", out.filePath("half.zip"), "--yes"},
                                    program.path()),
              1);
    EXPECT_EQ(dbkarbanheadless::run({"RESTORE", target, "--from", out.filePath("nincs.zip"), "--yes"},
                                    program.path()),
              1);
    EXPECT_NE(checksums(), original);
    // The intact archive with "--yes" exits 0 and brings back the original checksums.
    EXPECT_EQ(dbkarbanheadless::run({"RESTORE", target, "--from", archive, "--yes"}, program.path()), 0);
    EXPECT_EQ(checksums(), original);
}
