// Mentvis against the test server: backup and restore round trips (plain and split archives), the
// archives a restore refuses (truncated, corrupt, an incomplete dump, rows missing, table files of
// older releases) leaving the database as it was, a wrong password, missing tools, the option
// file, the disk questions' cancel paths and the run without a window.
#include "CompanyDatabases.h"
#include "DatabaseError.h"
#include "ConnectionFile.h"
#include "MentvisJob.h"
#include "Scripted.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
using namespace mentvis;

namespace {

/// PATH for the duration of a test.
class PathOverride {
public:
    // Saves the current PATH and replaces it; the destructor puts the saved value back, so a test
    // that fails midway still restores it.
    explicit PathOverride(const QString& path) : old_(qgetenv("PATH")) { qputenv("PATH", path.toUtf8()); }
    ~PathOverride() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

// Each test gets its own company database on the test server, built from the create scripts and
// filled with rows, together with a program folder holding a connection file and an output folder;
// every test is skipped when there is no server.
class Mentvis : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveServer()) GTEST_SKIP() << "no test server";
        // The static counter and the process id make names such as mv4242x0 and mv4242x1, distinct
        // across the tests of one run and across runs in parallel.
        static int counter = 0;
        database = QStringLiteral("mv%1x%2").arg(getpid()).arg(counter++);
        // The company database is created from program.path(), so its create scripts are copied
        // into that folder's create subfolder first.
        QDir().mkpath(program.filePath("create"));
        for (const char* f : {"create.sql", "indexel.sql"})
            QFile::copy(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/") + f, program.filePath(QStringLiteral("create/") + f));
        const ServerSettings srv = server();
        settings.beginAbnev = "mv";
        settings.abnev = database;
        settings.host = srv.host;
        settings.port = srv.port;
        settings.user = srv.user;
        settings.password = srv.password;
        ASSERT_TRUE(connectionfile::write(program.path(), settings));
        // The connection to the mysql database creates the company database; db then works on the
        // company database itself.
        auto serverConn = makeConnection("mysql");
        db = makeConnection(database);
        companydb::createCompanyDatabase(*serverConn, *db, program.path());
        fill();
    }
    void TearDown() override {
        // A skipped SetUp leaves db null, and in that case nothing was created.
        if (!db) return;
        // Also drops the scratch and replaced databases a restore may leave, and the extra
        // database of one test; otherDatabase is empty in the other tests and is skipped.
        for (const QString& d : {database, scratchDatabase(database), replacedDatabase(database), otherDatabase})
            if (!d.isEmpty()) exec("drop database if exists `" + d + "`");
        for (const QString& u : extraUsers) exec("drop user if exists " + u);
    }

    // Runs one SQL statement on the company database.
    void exec(const QString& sql) {
        TUniSQLQuery q;
        q.setDatabase(db.get());
        q.setSQL(QStringList{sql});
        q.ExecSQL();
    }

    /// Partners, articles and invoices: accented text, NULLs, large numbers.
    void fill() {
        // The rows hold accented text, an escaped quote, a backslash, NULLs, an empty string and
        // the lowest 32-bit integer.
        exec("insert into PARTNER (PKOD, PNEV1, PNEV2, VAROS, MFIZHAT) values "
             "('P1', 'Árvíztűrő Tükörfúrógép Kft.', NULL, 'Győr', 30), ('P2', 'Őrült \\'Ügyes\\' Bt.', 'ő\\\\ű', NULL, NULL), "
             "('P3', NULL, '', 'Pécs', -2147483648)");
        exec("insert into CIKK (CIKKSZ, MEGN, MEEGYS, AFA, EGYSAR1, EGYSAR2) values "
             "('C1', 'Csavarhúzó készlet', 'db', 27, 12345678901.25, NULL), ('C2', 'Ólomüveg „díszes”', 'm2', 5, 0.1, 1e300)");
        exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, SZNETTO, SZBRUTTO, SZLAKELT) values "
             "(1, 1, 'P1', 'Árvíztűrő Tükörfúrógép Kft.', 999999999999.99, -999999999999.99, '2026-03-02'), "
             "(1, 2, 'P2', NULL, -5.5, NULL, '1900-01-01')");
        exec("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, MEGN) values "
             "(1, 1, 1, 'C1', 12345678901.25, 8100.5, 'Csavarhúzó készlet'), (1, 1, 2, 'C2', 0.1, NULL, NULL), "
             "(1, 2, 1, 'C2', 1e300, -1, 'ű')");
    }

    /// CHECKSUM TABLE of every table of the company database.
    /// (Through the command-line client: the dataset reads the checksums' BIGINT UNSIGNED column as
    /// a 32-bit integer.)
    QStringList checksums() {
        // The password goes into an option file, not onto the command line; -N drops the header
        // line, so each output line is one table's name and checksum.
        OptionFile options(out.path(), settings.password);
        QProcess p;
        p.start(findTool("mariadb"), {"--defaults-extra-file=" + options.path(), "--host=" + settings.host, "--port=" + settings.port,
                                      "--user=" + settings.user, "--protocol=TCP", "-N", "-e",
                                      "checksum table " + column(*db, "show tables").join(", "), database});
        p.waitForFinished(60000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // One line per table, in the order of show tables, so two lists compare table by table.
        return text.split('\n', Qt::SkipEmptyParts);
    }

    // Touches three tables with an update, a delete and an insert, so the checksums differ from
    // those stored in an archive made earlier.
    void change() {
        exec("update PARTNER set PNEV1 = 'más' where PKOD = 'P1'");
        exec("delete from SZLATET where SZLASZAM = 2");
        exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM) values (1, 3)");
    }

    QString work() const { return workFolder(program.path(), database); }

    // The description uses a fixed time, 2026-03-02 10:00, so its text can be compared exactly.
    Backup::Result backup(const QString& archive) {
        Session s(program.path(), settings);
        s.prepareWorkFolder();
        Backup job(s, {});
        return job.run(archive, descriptionText(database, QDateTime(QDate(2026, 3, 2), QTime(10, 0))));
    }
    // Opens the archive and then runs the restore; either step may throw Failure.
    void restore(const QString& archive) {
        Session s(program.path(), settings);
        s.prepareWorkFolder();
        Restore job(s, {});
        job.open(archive);
        job.run();
    }
    /// The failure of a restore (empty caption when it did not fail).
    Failure restoreFailure(const QString& archive) {
        try {
            restore(archive);
        } catch (const Failure& f) {
            return f;
        }
        return {};
    }
    // The pattern 'mv%' followed by the rest of the name matches the company database and any
    // database that starts with mv and ends the same way.
    QStringList databases() { return column(*db, "show databases like 'mv%" + database.mid(2) + "'"); }
    // Hidden .mentvis-* option files, the dump and work.zip are what a run creates in the work
    // folder while it works.
    QStringList leftovers() { return QDir(work()).entryList({".mentvis-*", "dbment.sql", "work.zip"}, QDir::Files | QDir::Hidden); }

    /// Accounts that may load into this test's scratch database (none once a restore ended).
    int loadAccounts() {
        // The comparison uses equality, not LIKE; the C++ escapes yield mvtmp\_ followed by the
        // database name, the form the grant in the killed-run test is stored under, so the count
        // is of accounts granted on that database.
        return scalar(*db, "select count(*) from mysql.db where db = 'mvtmp\\\\_" + database + "'").toInt();
    }

    QTemporaryDir program;
    QTemporaryDir out;
    QString database;
    QString otherDatabase;
    QStringList extraUsers;
    ConnectionSettings settings;
    std::unique_ptr<TUniSQLDatabase> db;
};

TEST_F(Mentvis, RoundTripRestoresEveryTableAsItWas) {
    ScriptedPrompts prompts;
    const QStringList original = checksums();
    const QString archive = out.filePath("ment.zip");
    ASSERT_EQ(backup(archive), Backup::Result::Done);
    EXPECT_TRUE(QFile::exists(archive));
    // The description file takes the archive's name with .txt and holds the database name and the
    // time, ending in CR LF.
    EXPECT_EQ(readFile(out.filePath("ment.txt")), QByteArray(database.toLatin1() + " 2026/03/02 10:00:00\r\n"));
    const ziparchive::TestResult t = ziparchive::test(archive);
    EXPECT_TRUE(t.ok()) << t.error.toStdString();
    // The archive holds only the dump, as dbment.sql.
    EXPECT_EQ(t.names, QStringList{"dbment.sql"});
    EXPECT_EQ(leftovers(), QStringList{});

    // AFAKONT's definition is saved before a column is added to it, so the restore must rebuild
    // the table's structure, not only its rows.
    const QStringList structure = rows(*db, "show create table AFAKONT");
    change();
    // Tables empty in the archive: one gets a row, one another column.
    exec("insert into SZLAPLD (SZMSZAM, PLD) values ('A7', 7)");
    exec("alter table AFAKONT add column UJ int");
    ASSERT_NE(checksums(), original);
    restore(archive);
    EXPECT_EQ(checksums(), original);
    EXPECT_EQ(rows(*db, "show create table AFAKONT"), structure);
    // Only the company database matches the pattern, so no scratch copy remains.
    EXPECT_EQ(databases(), QStringList{database}) << "no scratch database is left";
    EXPECT_EQ(leftovers(), QStringList{});
    // The restore leaves OldABinfo.txt in the work folder.
    EXPECT_TRUE(QFile::exists(QDir(work()).filePath("OldABinfo.txt")));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
}

TEST_F(Mentvis, OptionFileHoldsThePasswordReadableOnlyByTheUserAndIsDeletedAfterTheRun) {
    {
        // The password holds a quote and a backslash; in the file each is escaped with a backslash
        // inside double quotes, giving "p\"w\\d".
        OptionFile f(out.path(), "p\"w\\d");
        ASSERT_FALSE(f.path().isEmpty());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.path()).constData(), &st), 0);
        // Only the owner may read and write the file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(readFile(f.path()), QByteArray("[client]\npassword=\"p\\\"w\\\\d\"\n"));
    }
    // Leaving the scope deletes the file, so the folder is empty again.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // The dump tool as the backup runs it: the password only in the option file, which is
    // readable by the user alone while the tool runs and gone afterwards.
    QDir bin(out.filePath("bin"));
    QDir().mkpath(bin.path());
    const QString log = out.filePath("tool.log");
    // A script named mariadb-dump records the mode of the option file given as its first argument,
    // then all of its arguments, and runs the real tool with the same arguments.
    writeFile(bin.filePath("mariadb-dump"),
              QStringLiteral("#!/bin/sh\nopt=${1#--defaults-extra-file=}\nstat -c %a \"$opt\" > '%1'\necho \"$@\" >> '%1'\n"
                             "exec '%2' \"$@\"\n")
                  .arg(log, findTool("mariadb-dump"))
                  .toUtf8());
    QFile::setPermissions(bin.filePath("mariadb-dump"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's folder comes first in PATH, so the backup finds the script before the real
    // tool.
    PathOverride path(bin.path() + ":" + qEnvironmentVariable("PATH"));
    ScriptedPrompts prompts;
    ASSERT_EQ(backup(out.filePath("ment.zip")), Backup::Result::Done);
    const QList<QByteArray> lines = readFile(log).split('\n');
    ASSERT_GE(lines.size(), 2);
    // Mode 600: the file is owner-only while the tool runs.
    EXPECT_EQ(lines[0], "600");
    // The option file is the first argument and lies in the work folder under a .mentvis- name.
    EXPECT_TRUE(lines[1].startsWith("--defaults-extra-file=" + QFile::encodeName(work()) + "/.mentvis-")) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(settings.password.toUtf8()));
    // The dump is requested in utf8mb4.
    EXPECT_TRUE(lines[1].contains("--default-character-set=utf8mb4"));
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(Mentvis, SplitArchiveOfSeveralPiecesRoundTripsAndTheDiskQuestionsCanBeCancelled) {
    // About 3 MB that hardly compresses: three pieces.
    exec("create table KEPEK (ID int, ADAT mediumtext)");
    // Four rows of base64 text, each made from 800,000 random bytes; the first two pieces below
    // then have the floppy sizes of the splitter test, 1,398,000 and 1,400,000.
    QRandomGenerator gen(42);
    for (int i = 0; i < 4; ++i) {
        QByteArray raw(800000, Qt::Uninitialized);
        for (auto& c : raw) c = char(gen.generate());
        exec(QStringLiteral("insert into KEPEK values (%1, '%2')").arg(i).arg(QString::fromLatin1(raw.toBase64())));
    }
    const QStringList original = checksums();
    QDir().mkpath(out.filePath("disk2"));
    const QString archive = out.filePath("MENTES.spl");
    {
        // Cancelled at the second disk: "Mentés megszakitva.", no second piece.
        ScriptedPrompts prompts;
        // Scripted answers are used in order: disk 1 goes to the output folder, then the question
        // for disk 2 is cancelled.
        prompts.answer(prompt::Button::Ok, out.path());
        prompts.answer(prompt::Button::Cancel);
        EXPECT_EQ(backup(archive), Backup::Result::Cancelled);
        EXPECT_TRUE(prompts.wasAsked(" Kérem a 2.Lemezt!\r\n(Összesen 3 db"));
        EXPECT_EQ(prompts.asked.last().text, QString("Mentés megszakitva."));
        EXPECT_EQ(prompts.asked.last().caption, QString("FIGYELEM"));
        // No second piece is written into the output folder.
        EXPECT_FALSE(QFile::exists(out.filePath("MENTES.001")));
    }
    {
        ScriptedPrompts prompts;
        prompts.answer(prompt::Button::Ok, out.path());
        // Disks 2 and 3 both go to disk2.
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        ASSERT_EQ(backup(archive), Backup::Result::Done);
        EXPECT_EQ(prompts.texts(), (QStringList{" Kérem a 1.Lemezt!\r\n(Összesen 3 db", " Kérem a 2.Lemezt!\r\n(Összesen 3 db",
                                                " Kérem a 3.Lemezt!\r\n(Összesen 3 db"}));
        EXPECT_EQ(prompts.asked.value(0).caption, QString("Floppy csere"));
    }
    // The first piece is 2,000 bytes smaller than the next one, as in the splitter's floppy case.
    EXPECT_EQ(QFileInfo(archive).size(), 1398000);
    EXPECT_EQ(QFileInfo(out.filePath("disk2/MENTES.001")).size(), 1400000);
    EXPECT_TRUE(QFile::exists(out.filePath("disk2/MENTES.002")));
    // The description file stays beside the first piece.
    EXPECT_TRUE(QFile::exists(out.filePath("MENTES.txt")));

    change();
    const QStringList changed = checksums();
    {
        // Cancelled at the second disk of the restore: nothing changes.
        ScriptedPrompts prompts;
        // The restore's first question is for disk 2, so this Cancel answers that question.
        prompts.answer(prompt::Button::Cancel);
        const Failure f = restoreFailure(archive);
        // The cancel is reported as a failure to copy the zip file, and the database keeps its
        // changed state.
        EXPECT_EQ(f.text, QString("Hiba a zip fájl másolása közben"));
        EXPECT_EQ(checksums(), changed);
        EXPECT_FALSE(QFile::exists(QDir(work()).filePath("work.zip")));
    }
    {
        // A folder without the piece is asked again.
        ScriptedPrompts prompts;
        // The first answer points at the output folder, which lacks MENTES.001, so disk 2 is asked
        // for again before disk2 is given twice.
        prompts.answer(prompt::Button::Ok, out.path());
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        restore(archive);
        EXPECT_EQ(prompts.texts(), (QStringList{" Kérem a 2.Lemezt!\r\n(Összesen 3 db", " Kérem a 2.Lemezt!\r\n(Összesen 3 db",
                                                " Kérem a 3.Lemezt!\r\n(Összesen 3 db"}));
    }
    // The archive was made before change(), so the restore brings back the original checksums.
    EXPECT_EQ(checksums(), original);
}

/// The dump of a good archive, for archives made from it.
QByteArray dumpOf(const QString& archive) {
    QByteArray dump;
    ziparchive::test(archive, [&](const QString&, const char* d, qint64 n) { dump.append(d, int(n)); });
    return dump;
}

// Writes the bytes as the only entry of a new zip; the reader hands out at most max bytes per call
// and 0 once everything is given. Returns the path so that a case table can build its archive
// inline.
QString zipOf(const QString& path, const QString& entry, const QByteArray& bytes) {
    qint64 at = 0;
    ziparchive::writeEntry(path, entry,
                           [&](char* b, qint64 max) {
                               const qint64 n = std::min<qint64>(max, bytes.size() - at);
                               memcpy(b, bytes.constData() + at, size_t(n));
                               at += n;
                               return n;
                           },
                           nullptr);
    return path;
}

TEST_F(Mentvis, BadArchivesAreRefusedBeforeAnythingChanges) {
    ScriptedPrompts prompts;
    const QString good = out.filePath("good.zip");
    ASSERT_EQ(backup(good), Backup::Result::Done);
    const QByteArray zip = readFile(good);
    const QByteArray dump = dumpOf(good);
    ASSERT_TRUE(dump.contains("-- Dump completed"));
    change();
    const QStringList changed = checksums();

    QByteArray corrupt = zip;
    corrupt[zip.size() / 2] = char(corrupt[zip.size() / 2] ^ 0x55);
    // Every table created, the last INSERT and the closing lines cut off: loads without an error.
    const QByteArray cut = dump.left(dump.lastIndexOf("\nINSERT INTO") + 1);
    // A whole dump whose rows of SZLATET are missing.
    QByteArray fewer = dump;
    // The szlatet INSERT is removed up to and including its ";\n" (the +2); fill gave SZLATET
    // three rows, hence "(0 / 3)" in the expected message.
    const int ins = fewer.indexOf("INSERT INTO `szlatet`");
    ASSERT_GE(ins, 0);
    fewer.remove(ins, fewer.indexOf(";\n", ins) - ins + 2);
    // A whole dump that drops one of its tables again before it ends.
    QByteArray dropped = dump;
    // The DROP goes just before the closing marker, so the dump still looks complete.
    dropped.insert(dropped.indexOf("-- Dump completed"), "DROP TABLE IF EXISTS `szlatet`;\n");
    // The first two thirds of the zip bytes form the truncated archive.
    writeFile(out.filePath("truncated.zip"), zip.left(zip.size() * 2 / 3));
    writeFile(out.filePath("corrupt.zip"), corrupt);
    // Each archive is paired with a fragment that its failure text must contain: old.zip holds a
    // table file instead of a dump, and other.zip holds a dump that first switches to the mysql
    // database.
    const struct {
        QString archive;
        QString text;
    } cases[] = {
        {out.filePath("truncated.zip"), "Hiba a zip tesztelése közben"},
        {out.filePath("corrupt.zip"), "Hiba a zip tesztelése közben"},
        {zipOf(out.filePath("cut.zip"), "dbment.sql", cut), "A mentésben lévő SQL állomány nem teljes"},
        {zipOf(out.filePath("fewer.zip"), "dbment.sql", fewer), "Eltérő sorszám: szlatet (0 / 3)"},
        {zipOf(out.filePath("dropped.zip"), "dbment.sql", dropped), "Hiányzó táblák: szlatet"},
        {zipOf(out.filePath("old.zip"), "partner.MYD", "x"), "régebbi változat táblafájljait"},
        {zipOf(out.filePath("other.zip"), "dbment.sql", "USE `mysql`;\n" + dump), "más adatbázist is módosítana"},
    };
    // After each refusal the company database is unchanged, no other database exists and no dump
    // or option file remains in the work folder.
    for (const auto& c : cases) {
        const Failure f = restoreFailure(c.archive);
        EXPECT_TRUE(f.text.contains(c.text)) << c.archive.toStdString() << ": " << f.text.toStdString();
        EXPECT_EQ(checksums(), changed) << c.archive.toStdString();
        EXPECT_EQ(databases(), QStringList{database}) << c.archive.toStdString();
        EXPECT_EQ(QDir(work()).entryList({"dbment.sql", ".mentvis-*"}, QDir::Files | QDir::Hidden), QStringList{});
    }
}

TEST_F(Mentvis, WrongPasswordAndMissingToolsSaySoAndChangeNothing) {
    ScriptedPrompts prompts;
    const QString good = out.filePath("good.zip");
    ASSERT_EQ(backup(good), Backup::Result::Done);
    change();
    const QStringList changed = checksums();
    {
        // The wrong password is used for one backup and one restore and is put back before the
        // checks that need a working connection.
        const QString password = settings.password;
        settings.password = "nem-ez-az";
        try {
            backup(out.filePath("x.zip"));
            // ADD_FAILURE runs only when the backup returns instead of throwing.
            ADD_FAILURE() << "backup with a wrong password";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.text.startsWith("Hiba az adatbázis megnyitása közben")) << f.text.toStdString();
        }
        // The restore fails with the same message.
        EXPECT_TRUE(restoreFailure(good).text.startsWith("Hiba az adatbázis megnyitása közben"));
        settings.password = password;
        EXPECT_FALSE(QFile::exists(out.filePath("x.zip")));
        EXPECT_EQ(checksums(), changed);
    }
    {
        // PATH names a folder that does not exist, so neither mariadb-dump nor mariadb is found,
        // and each message names the missing tool.
        PathOverride path(out.filePath("nothing-here"));
        try {
            backup(out.filePath("y.zip"));
            ADD_FAILURE() << "backup without mariadb-dump";
        } catch (const Failure& f) {
            EXPECT_EQ(f.text, QString("mariadb-dump nem elérhetõ."));
        }
        // No archive is written when the tool is missing.
        EXPECT_FALSE(QFile::exists(out.filePath("y.zip")));
        EXPECT_EQ(restoreFailure(good).text, QString("mariadb nem elérhetõ."));
    }
    EXPECT_EQ(checksums(), changed);
    EXPECT_EQ(databases(), QStringList{database});
    EXPECT_EQ(QDir(work()).entryList({".mentvis-*", "dbment.sql"}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(Mentvis, RunWithoutAWindowReportsByExitStatus) {
    // Runs the program with BILVORA_HOME set to the program folder; a run that outlives the
    // timeout, such as one waiting on a window, is killed and reported as -1 with "still running",
    // and a crash also gives -1.
    auto run = [&](const QStringList& args, int timeout = 120000) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BILVORA_HOME", program.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MENTVIS_EXE), args);
        if (!p.waitForFinished(timeout)) {
            p.kill();  // a window waiting for an answer
            p.waitForFinished();
            return std::make_pair(-1, QString("still running"));
        }
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              QString::fromLocal8Bit(p.readAllStandardError()));
    };
    // A mistyped command line is refused at once: no window, no backup, no Bilvora.
    for (const QStringList& wrong : {QStringList{"BACKUP", "--too", out.filePath("x.zip")}, QStringList{"BACKUP", "--to"},
                                     QStringList{"RESTORE", "--yes"}, QStringList{"BACKUP", "--to", out.filePath("x.zip"), "--yes"},
                                     QStringList{"MENTES"}}) {
        const auto [rc, err] = run(wrong, 20000);
        EXPECT_EQ(rc, 2) << wrong.join(' ').toStdString() << ": " << err.toStdString();
        EXPECT_TRUE(err.contains("használat: Mentvis")) << err.toStdString();
    }
    // The work folder does not exist, so none of those runs got as far as preparing it.
    EXPECT_FALSE(QFile::exists(work())) << "nothing was started";
    const QStringList original = checksums();
    const QString archive = out.filePath("cron.zip");
    // A backup run without a window exits 0 and prints its done message on stderr.
    auto [rc, err] = run({"BACKUP", "--to", archive});
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Mentés elkészült.")) << err.toStdString();
    change();
    // A restore without --yes exits with 2 and leaves the database in its changed state.
    std::tie(rc, err) = run({"RESTORE", "--from", archive});
    EXPECT_EQ(rc, 2) << "a restore without --yes";
    EXPECT_NE(checksums(), original);
    // An archive cut to its first 200 bytes fails the zip test with exit 1.
    writeFile(out.filePath("half.zip"), readFile(archive).left(200));
    std::tie(rc, err) = run({"RESTORE", "--from", out.filePath("half.zip"), "--yes"});
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(err.contains("Hiba a zip tesztelése közben")) << err.toStdString();
    std::tie(rc, err) = run({"RESTORE", "--from", archive, "--yes"});
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_EQ(checksums(), original);
}

TEST_F(Mentvis, CraftedDumpCannotRunCommandsOrReachAnotherDatabase) {
    ScriptedPrompts prompts;
    const QString good = out.filePath("good.zip");
    ASSERT_EQ(backup(good), Backup::Result::Done);
    const QByteArray dump = dumpOf(good);
    change();
    const QStringList changed = checksums();
    // A second database with one row, which a crafted dump must not reach.
    otherDatabase = database + "o";
    exec("create database `" + otherDatabase + "`");
    exec("create table `" + otherDatabase + "`.T (ID int)");
    exec("insert into `" + otherDatabase + "`.T values (1)");
    const QString marker = out.filePath("marker");
    const QByteArray touch = QFile::encodeName(marker);
    // The first two cases put client commands that would run touch on the marker before the dump;
    // the third appends an insert into the other database after it.
    const struct {
        const char* name;
        QByteArray dump;
    } cases[] = {
        {"shell", "\\! touch '" + touch + "'\n" + dump},
        {"named shell", "system touch '" + touch + "';\n" + dump},
        {"other database", dump + "INSERT INTO `" + otherDatabase.toUtf8() + "`.`T` VALUES (666);\n"},
    };
    for (const auto& c : cases) {
        // The marker is removed first, so each case starts without it.
        QFile::remove(marker);
        const Failure f = restoreFailure(zipOf(out.filePath("crafted.zip"), "dbment.sql", c.dump));
        EXPECT_FALSE(f.text.isEmpty()) << c.name << ": the restore must be refused";
        EXPECT_FALSE(QFile::exists(marker)) << c.name << ": a command of the archive ran";
        EXPECT_EQ(column(*db, "select ID from `" + otherDatabase + "`.T"), QStringList{"1"}) << c.name;
        EXPECT_EQ(checksums(), changed) << c.name;
        EXPECT_EQ(databases(), QStringList{database}) << c.name;
        // No account stays granted on the scratch database, and the record of the load account is
        // gone, even after a refusal.
        EXPECT_EQ(loadAccounts(), 0) << c.name << ": the load account is dropped";
        EXPECT_FALSE(QFile::exists(QDir(work()).filePath(kLoadUserRecord))) << c.name;
    }
    // The same archive without the crafted lines loads.
    restore(good);
    // After a good restore the load account is gone as well.
    EXPECT_EQ(loadAccounts(), 0);
}

TEST_F(Mentvis, WhatAKilledRunLeftIsRemovedAtTheNextStart) {
    QDir().mkpath(work());
    // The host part of user() is the host the server sees for this connection, so the accounts
    // made below match it.
    const QString host = scalar(*db, "select substring_index(user(), '@', -1)");
    const QString leftover = "mvr_00112233445566ff";
    const QString keep = QStringLiteral("mvkeep_%1").arg(getpid());
    extraUsers << "'" + leftover + "'@'" + host + "'" << "'" + keep + "'@'" + host + "'";
    // leftover is granted on the scratch database, as a load account a killed run left behind
    // would be; keep has no grant.
    exec("create user '" + leftover + "'@'" + host + "' identified by 'x-Y-1z'");
    exec("grant select on `mvtmp\\_" + database + "`.* to '" + leftover + "'@'" + host + "'");
    exec("create user '" + keep + "'@'" + host + "' identified by 'x-Y-1z'");
    // A hidden option file holding the password, as a killed run would leave it.
    const QString optionFile = QDir(work()).filePath(".mentvis-Ab12Cd");
    writeFile(optionFile, "[client]\npassword=\"" + settings.password.toUtf8() + "\"\n");
    const QString record = QDir(work()).filePath(kLoadUserRecord);
    // Returns the count as text, hence the comparisons with "0" and "1".
    const auto userCount = [&](const QString& name) { return scalar(*db, "select count(*) from mysql.user where user = '" + name + "'"); };
    const struct {
        QString named;
        QString stays;  // an account the record names but this program never makes
    } cases[] = {{leftover, {}}, {keep, keep}};
    for (const auto& c : cases) {
        // The record holds an account name and its host, one per line.
        writeFile(record, (c.named + "\n" + host + "\n").toUtf8());
        Session s(program.path(), settings);
        s.prepareWorkFolder();
        s.connect();
        // After prepareWorkFolder and connect, the option file, the record and the leftover
        // account are all gone.
        EXPECT_FALSE(QFile::exists(optionFile)) << "the option file of a killed run holds the password";
        EXPECT_FALSE(QFile::exists(record));
        EXPECT_EQ(userCount(leftover), "0");
        // In the second case keep, although the record names it, survives.
        if (!c.stays.isEmpty()) {
            EXPECT_EQ(userCount(c.stays), "1");
        }
    }
    EXPECT_EQ(loadAccounts(), 0);
}

TEST_F(Mentvis, FailedBackupReleasesTheTableLocksBeforeItsMessage) {
    // A dump tool that fails: the backup's message is shown while its session lives on.
    QDir bin(out.filePath("bin"));
    QDir().mkpath(bin.path());
    // The script writes a connection error to stderr and exits with 2.
    writeFile(bin.filePath("mariadb-dump"), "#!/bin/sh\necho 'mariadb-dump: Got error: 2013' >&2\nexit 2\n");
    QFile::setPermissions(bin.filePath("mariadb-dump"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathOverride path(bin.path() + ":" + qEnvironmentVariable("PATH"));
    ScriptedPrompts prompts;
    Session s(program.path(), settings);
    s.prepareWorkFolder();
    Backup job(s, {});
    // s and job stay alive inside the catch, so the check runs while the failed backup's session
    // is still open.
    try {
        job.run(out.filePath("x.zip"), "leírás");
        ADD_FAILURE() << "a backup whose dump failed";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.text.contains("Hiba történt a mariadb-dump futása közben.")) << f.text.toStdString();
        // Another workstation writes while the message is up.
        auto other = makeConnection(database);
        // A second connection, acting as another workstation.
        other->setConnected(true);
        try {
            TUniSQLQuery q;
            q.setDatabase(other.get());
            // A two-second lock wait: if the backup still held its table locks, the insert would
            // time out and raise EDatabaseError.
            q.setSQL(QStringList{"set session lock_wait_timeout = 2"});
            q.ExecSQL();
            q.setSQL(QStringList{"insert into PARTNER (PKOD) values ('ZAR')"});
            q.ExecSQL();
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "the tables are still locked: " << e.message().toStdString();
        }
    }
    // No archive and no work files remain after the failure.
    EXPECT_FALSE(QFile::exists(out.filePath("x.zip")));
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(Mentvis, SplitArchiveOfOnePieceAsksNoDiskAndIsRemembered) {
    ScriptedPrompts prompts;
    const QStringList original = checksums();
    const QString archive = out.filePath("KIS.spl");
    // The small database fits in one piece, so no disk is asked for.
    ASSERT_EQ(backup(archive), Backup::Result::Done);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
    const QByteArray piece = readFile(archive);
    ASSERT_GT(piece.size(), 32);
    // Byte 30 of the header, the low byte of the piece count, is 1.
    EXPECT_EQ(piece[30], char(1)) << "one piece";
    EXPECT_FALSE(QFile::exists(out.filePath("KIS.001")));
    EXPECT_TRUE(QFile::exists(out.filePath("KIS.txt")));
    // lastBackup records this archive's path for the database.
    EXPECT_EQ(lastBackup(program.path(), database), archive);
    change();
    restore(archive);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
    EXPECT_EQ(checksums(), original);
}

TEST_F(Mentvis, SplitBackupGoesOnWhenTheFreeSpaceCannotBeToldAndSaysWhenThereIsNoRoom) {
    // Mentvis runs in a mount namespace of its own, with a mount table that does not describe its
    // folders (as in containers and chroots) and a file system too small for the archive.
    if (::geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty()) GTEST_SKIP() << "needs root and unshare";
    // Inside a chroot the root is no mount point and no mount namespace can be made.
    if (QProcess::execute("unshare", {"--mount", "true"}) != 0) GTEST_SKIP() << "no mount namespace here";
    const QString tiny = out.filePath("tiny");
    QDir().mkpath(tiny);
    // Some data that hardly compresses: an archive larger than the small file system.
    exec("create table KEPEK (ID int, ADAT text)");
    // 6,000 random bytes become 8,000 base64 characters in a single row.
    QByteArray raw(6000, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (auto& c : raw) c = char(gen.generate());
    exec("insert into KEPEK values (1, '" + QString::fromLatin1(raw.toBase64()) + "')");
    // Inside the new mount namespace the script mounts an empty tmpfs over /proc and writes a
    // mountinfo listing only /nowhere, so no mount covers the program's folders, then mounts a 4
    // KB tmpfs at $TINY; any failing step exits with 99, which the test treats as a skip.
    const QString script = "mount -t tmpfs none /proc && mkdir /proc/self && "
                           "echo '50 1 0:99 / /nowhere rw - tmpfs x rw' > /proc/self/mountinfo && "
                           "mount -t tmpfs -o size=4k none \"$TINY\" || exit 99\n"
                           "exec \"$@\"\n";
    auto run = [&](const QString& archive) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BILVORA_HOME", program.path());
        env.insert("TINY", tiny);
        p.setProcessEnvironment(env);
        // The word after the script becomes $0, so the program and its arguments form "$@" for the
        // exec.
        p.start("unshare", {"--mount", "sh", "-c", script, "sh", MENTVIS_EXE, "BACKUP", "--to", archive});
        p.waitForFinished(120000);
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                              QString::fromLocal8Bit(p.readAllStandardError()));
    };
    const QString archive = out.filePath("GEP.spl");
    // Into the output folder, whose free space cannot be told from that mountinfo: the backup must
    // go on and complete.
    auto [rc, err] = run(archive);
    if (rc == 99) GTEST_SKIP() << "no mount namespace here: " << err.toStdString();
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Mentés elkészült.")) << err.toStdString();
    ASSERT_TRUE(QFile::exists(archive));
    // The archive is larger than 4,096 bytes, so the same backup cannot fit on tiny.
    ASSERT_GT(QFileInfo(archive).size(), 4096) << "the archive must not fit the small file system";

    // Into the 4 KB file system: exit 1, with a message naming the folder.
    std::tie(rc, err) = run(QDir(tiny).filePath("GEP.spl"));
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(err.contains("Nincs elég hely: " + tiny)) << err.toStdString();
    EXPECT_FALSE(err.contains("Mentés megszakitva.")) << "a backup never ends as cancelled without saying why";
    // No dump or option file stays behind after the failure.
    EXPECT_EQ(QDir(work()).entryList({".mentvis-*", "dbment.sql"}, QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
