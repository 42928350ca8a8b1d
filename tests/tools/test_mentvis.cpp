// Mentvis against the test server: backup and restore round trips (plain and split archives), the
// archives a restore refuses (truncated, corrupt, an incomplete dump, rows missing, table files of
// older releases) leaving the database as it was, a wrong password, missing tools, the option
// file, the disk questions' cancel paths and the run without a window.
#include "CompanyDatabases.h"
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
    explicit PathOverride(const QString& path) : old_(qgetenv("PATH")) { qputenv("PATH", path.toUtf8()); }
    ~PathOverride() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

class Mentvis : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveServer()) GTEST_SKIP() << "no test server";
        static int counter = 0;
        database = QStringLiteral("mv%1x%2").arg(getpid()).arg(counter++);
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
        auto serverConn = makeConnection("mysql");
        db = makeConnection(database);
        companydb::createCompanyDatabase(*serverConn, *db, program.path());
        fill();
    }
    void TearDown() override {
        if (!db) return;
        for (const QString& d : {database, scratchDatabase(database), replacedDatabase(database)})
            exec("drop database if exists `" + d + "`");
    }

    void exec(const QString& sql) {
        TUniSQLQuery q;
        q.setDatabase(db.get());
        q.setSQL(QStringList{sql});
        q.ExecSQL();
    }

    /// Partners, articles and invoices: accented text, NULLs, large numbers.
    void fill() {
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
        OptionFile options(out.path(), settings.password);
        QProcess p;
        p.start(findTool("mariadb"), {"--defaults-extra-file=" + options.path(), "--host=" + settings.host, "--port=" + settings.port,
                                      "--user=" + settings.user, "--protocol=TCP", "-N", "-e",
                                      "checksum table " + column(*db, "show tables").join(", "), database});
        p.waitForFinished(60000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return text.split('\n', Qt::SkipEmptyParts);
    }

    void change() {
        exec("update PARTNER set PNEV1 = 'más' where PKOD = 'P1'");
        exec("delete from SZLATET where SZLASZAM = 2");
        exec("insert into SZLAFEJ (SZLAJEL, SZLASZAM) values (1, 3)");
    }

    QString work() const { return workFolder(program.path(), database); }

    Backup::Result backup(const QString& archive) {
        Session s(program.path(), settings);
        s.prepareWorkFolder();
        Backup job(s, {});
        return job.run(archive, descriptionText(database, QDateTime(QDate(2026, 3, 2), QTime(10, 0))));
    }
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
    QStringList databases() { return column(*db, "show databases like 'mv%" + database.mid(2) + "'"); }
    QStringList leftovers() { return QDir(work()).entryList({".mentvis-*", "dbment.sql", "work.zip"}, QDir::Files | QDir::Hidden); }

    QTemporaryDir program;
    QTemporaryDir out;
    QString database;
    ConnectionSettings settings;
    std::unique_ptr<TUniSQLDatabase> db;
};

TEST_F(Mentvis, RoundTripRestoresEveryTableAsItWas) {
    ScriptedPrompts prompts;
    const QStringList original = checksums();
    const QString archive = out.filePath("ment.zip");
    ASSERT_EQ(backup(archive), Backup::Result::Done);
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(readFile(out.filePath("ment.txt")), QByteArray(database.toLatin1() + " 2026/03/02 10:00:00\r\n"));
    const ziparchive::TestResult t = ziparchive::test(archive);
    EXPECT_TRUE(t.ok()) << t.error.toStdString();
    EXPECT_EQ(t.names, QStringList{"dbment.sql"});
    EXPECT_EQ(leftovers(), QStringList{});

    change();
    ASSERT_NE(checksums(), original);
    restore(archive);
    EXPECT_EQ(checksums(), original);
    EXPECT_EQ(databases(), QStringList{database}) << "no scratch database is left";
    EXPECT_EQ(leftovers(), QStringList{});
    EXPECT_TRUE(QFile::exists(QDir(work()).filePath("OldABinfo.txt")));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
}

TEST_F(Mentvis, OptionFileHoldsThePasswordReadableOnlyByTheUserAndIsDeletedAfterTheRun) {
    {
        OptionFile f(out.path(), "p\"w\\d");
        ASSERT_FALSE(f.path().isEmpty());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.path()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(readFile(f.path()), QByteArray("[client]\npassword=\"p\\\"w\\\\d\"\n"));
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // The dump tool as the backup runs it: the password only in the option file, which is
    // readable by the user alone while the tool runs and gone afterwards.
    QDir bin(out.filePath("bin"));
    QDir().mkpath(bin.path());
    const QString log = out.filePath("tool.log");
    writeFile(bin.filePath("mariadb-dump"),
              QStringLiteral("#!/bin/sh\nopt=${1#--defaults-extra-file=}\nstat -c %a \"$opt\" > '%1'\necho \"$@\" >> '%1'\n"
                             "exec '%2' \"$@\"\n")
                  .arg(log, findTool("mariadb-dump"))
                  .toUtf8());
    QFile::setPermissions(bin.filePath("mariadb-dump"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathOverride path(bin.path() + ":" + qEnvironmentVariable("PATH"));
    ScriptedPrompts prompts;
    ASSERT_EQ(backup(out.filePath("ment.zip")), Backup::Result::Done);
    const QList<QByteArray> lines = readFile(log).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "600");
    EXPECT_TRUE(lines[1].startsWith("--defaults-extra-file=" + QFile::encodeName(work()) + "/.mentvis-")) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(settings.password.toUtf8()));
    EXPECT_TRUE(lines[1].contains("--default-character-set=utf8mb4"));
    EXPECT_EQ(leftovers(), QStringList{});
}

TEST_F(Mentvis, SplitArchiveOfSeveralPiecesRoundTripsAndTheDiskQuestionsCanBeCancelled) {
    // About 3 MB that hardly compresses: three pieces.
    exec("create table KEPEK (ID int, ADAT mediumtext)");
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
        prompts.answer(prompt::Button::Ok, out.path());
        prompts.answer(prompt::Button::Cancel);
        EXPECT_EQ(backup(archive), Backup::Result::Cancelled);
        EXPECT_TRUE(prompts.wasAsked(" Kérem a 2.Lemezt!\r\n(Összesen 3 db"));
        EXPECT_EQ(prompts.asked.last().text, QString("Mentés megszakitva."));
        EXPECT_EQ(prompts.asked.last().caption, QString("FIGYELEM"));
        EXPECT_FALSE(QFile::exists(out.filePath("MENTES.001")));
    }
    {
        ScriptedPrompts prompts;
        prompts.answer(prompt::Button::Ok, out.path());
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        ASSERT_EQ(backup(archive), Backup::Result::Done);
        EXPECT_EQ(prompts.texts(), (QStringList{" Kérem a 1.Lemezt!\r\n(Összesen 3 db", " Kérem a 2.Lemezt!\r\n(Összesen 3 db",
                                                " Kérem a 3.Lemezt!\r\n(Összesen 3 db"}));
        EXPECT_EQ(prompts.asked.value(0).caption, QString("Floppy csere"));
    }
    EXPECT_EQ(QFileInfo(archive).size(), 1398000);
    EXPECT_EQ(QFileInfo(out.filePath("disk2/MENTES.001")).size(), 1400000);
    EXPECT_TRUE(QFile::exists(out.filePath("disk2/MENTES.002")));
    EXPECT_TRUE(QFile::exists(out.filePath("MENTES.txt")));

    change();
    const QStringList changed = checksums();
    {
        // Cancelled at the second disk of the restore: nothing changes.
        ScriptedPrompts prompts;
        prompts.answer(prompt::Button::Cancel);
        const Failure f = restoreFailure(archive);
        EXPECT_EQ(f.text, QString("Hiba a zip fájl másolása közben"));
        EXPECT_EQ(checksums(), changed);
        EXPECT_FALSE(QFile::exists(QDir(work()).filePath("work.zip")));
    }
    {
        // A folder without the piece is asked again.
        ScriptedPrompts prompts;
        prompts.answer(prompt::Button::Ok, out.path());
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        prompts.answer(prompt::Button::Ok, out.filePath("disk2"));
        restore(archive);
        EXPECT_EQ(prompts.texts(), (QStringList{" Kérem a 2.Lemezt!\r\n(Összesen 3 db", " Kérem a 2.Lemezt!\r\n(Összesen 3 db",
                                                " Kérem a 3.Lemezt!\r\n(Összesen 3 db"}));
    }
    EXPECT_EQ(checksums(), original);
}

/// The dump of a good archive, for archives made from it.
QByteArray dumpOf(const QString& archive) {
    QByteArray dump;
    ziparchive::test(archive, [&](const QString&, const char* d, qint64 n) { dump.append(d, int(n)); });
    return dump;
}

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
    const int ins = fewer.indexOf("INSERT INTO `szlatet`");
    ASSERT_GE(ins, 0);
    fewer.remove(ins, fewer.indexOf(";\n", ins) - ins + 2);
    writeFile(out.filePath("truncated.zip"), zip.left(zip.size() * 2 / 3));
    writeFile(out.filePath("corrupt.zip"), corrupt);
    const struct {
        QString archive;
        QString text;
    } cases[] = {
        {out.filePath("truncated.zip"), "Hiba a zip tesztelése közben"},
        {out.filePath("corrupt.zip"), "Hiba a zip tesztelése közben"},
        {zipOf(out.filePath("cut.zip"), "dbment.sql", cut), "A mentésben lévő SQL állomány nem teljes"},
        {zipOf(out.filePath("fewer.zip"), "dbment.sql", fewer), "Eltérő sorszám: szlatet (0 / 3)"},
        {zipOf(out.filePath("old.zip"), "partner.MYD", "x"), "régebbi változat táblafájljait"},
        {zipOf(out.filePath("other.zip"), "dbment.sql", "USE `mysql`;\n" + dump), "más adatbázist is módosítana"},
    };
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
        const QString password = settings.password;
        settings.password = "nem-ez-az";
        try {
            backup(out.filePath("x.zip"));
            ADD_FAILURE() << "backup with a wrong password";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.text.startsWith("Hiba az adatbázis megnyitása közben")) << f.text.toStdString();
        }
        EXPECT_TRUE(restoreFailure(good).text.startsWith("Hiba az adatbázis megnyitása közben"));
        settings.password = password;
        EXPECT_FALSE(QFile::exists(out.filePath("x.zip")));
        EXPECT_EQ(checksums(), changed);
    }
    {
        PathOverride path(out.filePath("nothing-here"));
        try {
            backup(out.filePath("y.zip"));
            ADD_FAILURE() << "backup without mariadb-dump";
        } catch (const Failure& f) {
            EXPECT_EQ(f.text, QString("mariadb-dump nem elérhetõ."));
        }
        EXPECT_FALSE(QFile::exists(out.filePath("y.zip")));
        EXPECT_EQ(restoreFailure(good).text, QString("mariadb nem elérhetõ."));
    }
    EXPECT_EQ(checksums(), changed);
    EXPECT_EQ(databases(), QStringList{database});
    EXPECT_EQ(QDir(work()).entryList({".mentvis-*", "dbment.sql"}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(Mentvis, RunWithoutAWindowReportsByExitStatus) {
    auto run = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BILVORA_HOME", program.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MENTVIS_EXE), args);
        p.waitForFinished(120000);
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError()));
    };
    const QStringList original = checksums();
    const QString archive = out.filePath("cron.zip");
    auto [rc, err] = run({"BACKUP", "--to", archive});
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(err.contains("Mentés elkészült.")) << err.toStdString();
    change();
    std::tie(rc, err) = run({"RESTORE", "--from", archive});
    EXPECT_EQ(rc, 2) << "a restore without --yes";
    EXPECT_NE(checksums(), original);
    writeFile(out.filePath("half.zip"), readFile(archive).left(200));
    std::tie(rc, err) = run({"RESTORE", "--from", out.filePath("half.zip"), "--yes"});
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(err.contains("Hiba a zip tesztelése közben")) << err.toStdString();
    std::tie(rc, err) = run({"RESTORE", "--from", archive, "--yes"});
    EXPECT_EQ(rc, 0) << err.toStdString();
    EXPECT_EQ(checksums(), original);
}

} // namespace
