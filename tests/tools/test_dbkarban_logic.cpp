// Dbkarban without windows: its settings files, the statement log and SQL batches.
#include "Clock.h"
#include "DbkarbanSettings.h"
#include "IniFile.h"
#include "SecretStore.h"
#include "SqlBatch.h"
#include "StatementLog.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

/// A program folder and a configuration folder (for the secret key) of the test's own.
struct Folders {
    // Each test builds its own Folders, so each test gets a fresh, empty program folder and
    // configuration folder, and both are deleted when it ends.
    QTemporaryDir program;
    QTemporaryDir config;
    // Sets XDG_CONFIG_HOME for the whole process so the secret key is kept in this test's
    // configuration folder. Nothing restores the variable afterwards, so the next test's Folders
    // points it at its own folder again.
    Folders() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    // Joins a file name onto the program folder, so path("ABNEV.INI") gives the ABNEV.INI inside
    // this test's program folder.
    QString path(const char* name) const { return program.filePath(QString::fromLatin1(name)); }
};

/// Puts the clock back when the test ends, whatever happens.
struct FixedClock {
    explicit FixedClock(const QDateTime& at) { clock_::setFixed(at); }
    // Passes a default-constructed QDateTime to clock_::setFixed, so no later test sees the fixed
    // moment.
    ~FixedClock() { clock_::setFixed({}); }
};

// Lists plain files only, sorted by name, so tests can compare whole lists in order; subfolders
// are left out.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings files

TEST(DbkarbanSettings, MissingFilesGiveTheDefaults) {
    Folders d;
    // No settings file exists here, so every field must come from the built-in defaults checked
    // below.
    const DbkarbanSettings s = dbkarbansettings::read(d.program.path());
    EXPECT_EQ(s.dbName, QString());
    EXPECT_EQ(s.tableName, QString());
    EXPECT_EQ(s.host, QString("Localhost"));
    EXPECT_EQ(s.dbDir, QString());
    EXPECT_EQ(s.sqlMode, 0);
    EXPECT_EQ(s.notepad, QString());
    EXPECT_EQ(s.port, QString("3306"));
    EXPECT_EQ(s.user, QString("root"));
    EXPECT_EQ(s.password, QString());

    const DbkarbanStyle st = dbkarbansettings::readStyle(d.program.path());
    EXPECT_EQ(st.crTab, 2);
    // With no style file, the data folder defaults to the program folder itself.
    EXPECT_EQ(st.datDir, d.program.path());
    for (TColor c : {st.normalSzin, st.ablakSzin, st.hibaSzin}) EXPECT_EQ(c, platformcolor::clInactiveBorder);
    for (TColor c : {st.nBetuSzin, st.aBetuSzin, st.hBetuSzin}) EXPECT_EQ(c, platformcolor::clWindowText);
    EXPECT_EQ(st.grSzorzo, 100);
    EXPECT_EQ(st.fontSzorzo, 100);

    WindowPlace p;
    // readPlace reports false when there is no place file, so a caller knows to keep its own
    // window geometry.
    EXPECT_FALSE(dbkarbansettings::readPlace(d.program.path(), &p));
    // Reading creates nothing.
    EXPECT_TRUE(filesIn(d.program.path()).isEmpty());
}

TEST(DbkarbanSettings, ServerLoginDefaultsComeFromAbnevIniWhichStaysUntouched) {
    Folders d;
    {
        // The scope closes the IniFile after the explicit save(), before the settings are read
        // back.
        IniFile abnev(d.path("ABNEV.INI"));
        abnev.writeString("INI", "USER", "konyvelo");
        abnev.writeString("INI", "PORT", "3307");
        // The server password is stored protected with the key from this test's configuration
        // folder, so read() can recover it here.
        ASSERT_TRUE(secretstore::writeProtected(abnev, "INI", "PSW", "Szerver-jelszó", nullptr));
        ASSERT_TRUE(abnev.save());
    }
    // The raw bytes are kept so the final comparison proves that neither read nor write changed
    // ABNEV.INI.
    const QByteArray abnevBefore = readFile(d.path("ABNEV.INI"));
    DbkarbanSettings s = dbkarbansettings::read(d.program.path());
    EXPECT_EQ(s.user, QString("konyvelo"));
    EXPECT_EQ(s.port, QString("3307"));
    EXPECT_EQ(s.password, QString("Szerver-jelszó"));
    EXPECT_EQ(s.host, QString("Localhost"));

    // The tool's own file, once written, holds its own login.
    s.user = "admin";
    s.password = "Más jelszó";
    // write() stores the changed login in the tool's own file, and that login takes precedence
    // over ABNEV.INI on the next read().
    ASSERT_TRUE(dbkarbansettings::write(d.program.path(), s));
    const DbkarbanSettings again = dbkarbansettings::read(d.program.path());
    EXPECT_EQ(again.user, QString("admin"));
    EXPECT_EQ(again.password, QString("Más jelszó"));
    EXPECT_EQ(readFile(d.path("ABNEV.INI")), abnevBefore);
}

TEST(DbkarbanSettings, WrittenBackWithThePasswordOnlyProtected) {
    Folders d;
    DbkarbanSettings s;
    s.dbName = "blv2026";
    s.tableName = "szamla";
    s.host = "szerver";
    s.dbDir = "/adat/";
    s.sqlMode = 8;
    s.notepad = "kate --new";
    s.user = "admin";
    // The password holds ';', '=' and quotes, all awkward in INI text. The check below shows that
    // no readable part of it reaches the file.
    s.password = "Titok;42=\"x\"";
    QString error;
    ASSERT_TRUE(dbkarbansettings::write(d.program.path(), s, &error)) << error.toStdString();

    const QByteArray bytes = readFile(d.path("Dbkarban.ini"));
    EXPECT_FALSE(bytes.contains("Titok")) << bytes.constData();
    // The file starts with an [INI] section header and uses CRLF line ends throughout.
    EXPECT_TRUE(bytes.startsWith("[INI]\r\n")) << bytes.constData();
    // For PSW only the "ENC1:" prefix is checked, because the protected text after it is not
    // fixed.
    for (const char* line : {"DBNAME=blv2026\r\n", "TABLENAME=szamla\r\n", "HOST=szerver\r\n", "DBDIR=/adat/\r\n",
                             "SQLMOD=8\r\n", "NOTEPAD=kate --new\r\n", "USER=admin\r\n", "PSW=ENC1:"})
        EXPECT_TRUE(bytes.contains(line)) << line << " in\n" << bytes.constData();

    // Reading back returns every written field, including the decoded password.
    const DbkarbanSettings back = dbkarbansettings::read(d.program.path());
    EXPECT_EQ(back.dbName, s.dbName);
    EXPECT_EQ(back.tableName, s.tableName);
    EXPECT_EQ(back.host, s.host);
    EXPECT_EQ(back.dbDir, s.dbDir);
    EXPECT_EQ(back.sqlMode, 8);
    EXPECT_EQ(back.notepad, s.notepad);
    EXPECT_EQ(back.password, s.password);
}

TEST(DbkarbanSettings, PasswordOfAnotherUsersKeyIsKeptAsStored) {
    Folders d;
    DbkarbanSettings s;
    s.password = "elso";
    ASSERT_TRUE(dbkarbansettings::write(d.program.path(), s));
    const QByteArray stored = readFile(d.path("Dbkarban.ini"));

    QTemporaryDir otherUser;
    // A fresh configuration folder stands in for another user whose key cannot unprotect the
    // stored password.
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    DbkarbanSettings other = dbkarbansettings::read(d.program.path());
    // In that case read() sets passwordUnreadable and leaves the password empty instead of
    // failing.
    EXPECT_TRUE(other.passwordUnreadable);
    EXPECT_EQ(other.password, QString());
    // Writing back with passwordUnreadable set must leave the file byte-identical, so the empty
    // password does not replace the stored one.
    ASSERT_TRUE(dbkarbansettings::write(d.program.path(), other));
    EXPECT_EQ(readFile(d.path("Dbkarban.ini")), stored);
}

TEST(DbkarbanSettings, StyleFileValuesAndBadNumbersKeepingDefaults) {
    Folders d;
    // Keys missing from the file keep their defaults, like AblakSzin below. HBetuSzin holds a
    // number the reader rejects, and FontSzorzo is not a number; both keep their defaults too.
    writeFile(d.path("Stilus.ini"), "[STILUS]\r\nCR_TAB=1\r\nDATDIR=/adatok\r\nNormalSzin=255\r\n"
                                    "HBetuSzin=-2147483640\r\nGrSzorzo=125\r\nFontSzorzo=nagy\r\n");
    const DbkarbanStyle st = dbkarbansettings::readStyle(d.program.path());
    EXPECT_EQ(st.crTab, 1);
    EXPECT_EQ(st.datDir, QString("/adatok"));
    EXPECT_EQ(st.normalSzin, platformcolor::clRed);
    EXPECT_EQ(st.ablakSzin, platformcolor::clInactiveBorder);
    EXPECT_EQ(st.hBetuSzin, platformcolor::clWindowText);
    EXPECT_EQ(st.grSzorzo, 125);
    EXPECT_EQ(st.fontSzorzo, 100);
}

TEST(DbkarbanSettings, SqlWindowPlaceIsFourLines) {
    Folders d;
    ASSERT_TRUE(dbkarbansettings::writePlace(d.program.path(), {10, 20, 640, 480}));
    // The file holds one number per CRLF-ended line, with no section or keys.
    EXPECT_EQ(readFile(d.path("ALAPFORM.WXY")), QByteArray("10\r\n20\r\n640\r\n480\r\n"));
    WindowPlace p;
    ASSERT_TRUE(dbkarbansettings::readPlace(d.program.path(), &p));
    EXPECT_EQ(p.top, 10);
    EXPECT_EQ(p.left, 20);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);

    // A file with fewer than four lines is rejected as a whole.
    writeFile(d.path("ALAPFORM.WXY"), "10\r\n20\r\n");
    EXPECT_FALSE(dbkarbansettings::readPlace(d.program.path(), &p));
}

// ---------------------------------------------------------------------------------------------
// Statement log

TEST(StatementLog, FileNamesAreTheDayCountWithADash) {
    // Each stem is a day count padded with spaces to six characters, a dash, then the time of day
    // as seven digits of a fraction. For example, 06:00 is 0.25 of a day, which gives 2500000.
    const struct {
        QDateTime at;
        const char* stem;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 17), QTime(6, 0)), " 46373-2500000"},
        {QDateTime(QDate(2026, 12, 17), QTime(12, 34, 56, 789)), " 46373-5242684"},
        {QDateTime(QDate(1950, 1, 1), QTime(0, 0)), " 18264-0000000"},
        {QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59, 999)), " 46374-0000000"},
        {QDateTime(QDate(2173, 10, 14), QTime(0, 0)), "100000-0000000"},
    };
    // The time fraction is rounded, not truncated: 12:34:56.789 is 45296.789 s / 86400 =
    // 0.52426839, which gives 5242684. At 23:59:59.999 the fraction rounds up to 10000000, so the
    // carry moves the stem to the next day with 0000000. Day 100000 fills all six characters, so
    // no space is left in front.
    for (const auto& c : cases) EXPECT_EQ(StatementLog::fileStem(c.at), QString(c.stem)) << c.at.toString().toStdString();
}

TEST(StatementLog, EachStatementInItsOwnFinishedFileUnderTheDatabaseFolder) {
    QTemporaryDir logDir;
    FixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(6, 0)));
    StatementLog log;
    QString error;
    // The folder argument has surrounding spaces and a trailing backslash. open() trims them and
    // creates the database subfolder inside, as folder() shows.
    ASSERT_TRUE(log.open("  " + logDir.path() + "\\  ", "blv2026", &error)) << error.toStdString();
    EXPECT_EQ(log.folder(), logDir.filePath("blv2026"));
    ASSERT_TRUE(log.write("UPDATE szamla SET osszeg = 1500 WHERE id = 7", &error)) << error.toStdString();
    // Same tick: the next statement takes the next name instead of overwriting the first.
    ASSERT_TRUE(log.write("DELETE FROM szamla WHERE id = 8", &error)) << error.toStdString();

    const QString dir = logDir.filePath("blv2026");
    // Both statements fall on the same fixed tick, so the second takes the next number up instead
    // of overwriting the first file.
    EXPECT_EQ(filesIn(dir), QStringList({" 46373-2500000.sql", " 46373-2500001.sql"}));
    // Each file holds exactly the statement text, with no trailing newline.
    EXPECT_EQ(readFile(dir + "/ 46373-2500000.sql"), QByteArray("UPDATE szamla SET osszeg = 1500 WHERE id = 7"));
    EXPECT_EQ(readFile(dir + "/ 46373-2500001.sql"), QByteArray("DELETE FROM szamla WHERE id = 8"));

    // A second session of the same moment (another run of the tool) does not overwrite them either.
    StatementLog second;
    // A new StatementLog also skips names already on disk, so it continues at 2500002.
    ASSERT_TRUE(second.open(logDir.path(), "blv2026"));
    ASSERT_TRUE(second.write("select 'ékezet'"));
    EXPECT_EQ(filesIn(dir).size(), 3);
    // Accented text is written as UTF-8.
    EXPECT_EQ(readFile(dir + "/ 46373-2500002.sql"), QString("select 'ékezet'").toUtf8());
}

TEST(StatementLog, UnfinishedFileOfAKilledRunIsNeverMadeAFinishedOne) {
    QTemporaryDir logDir;
    FixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(6, 0)));
    const QString dir = logDir.filePath("ceg");
    ASSERT_TRUE(QDir().mkdir(dir));
    // What a run killed while writing leaves: the ".tmp" with part of a statement.
    writeFile(dir + "/ 46373-2500000.tmp", "INSERT INTO szamla VAL");

    StatementLog log;
    ASSERT_TRUE(log.open(logDir.path(), "ceg"));
    ASSERT_TRUE(log.write("select 1"));
    // The leftover .tmp still counts as taken, so the new statement gets the next number. The .tmp
    // keeps its partial content and is never renamed to .sql.
    EXPECT_EQ(filesIn(dir), QStringList({" 46373-2500000.tmp", " 46373-2500001.sql"}));
    EXPECT_EQ(readFile(dir + "/ 46373-2500000.tmp"), QByteArray("INSERT INTO szamla VAL"));
    EXPECT_EQ(readFile(dir + "/ 46373-2500001.sql"), QByteArray("select 1"));
}

TEST(StatementLog, FolderProblemsAreReportedAndSwitchTheLogOff) {
    QTemporaryDir logDir;
    StatementLog log;
    QString error;
    // A blank folder is not an error. It leaves the log closed, and write() on a closed log
    // returns true without writing anything.
    EXPECT_TRUE(log.open("   ", "ceg", &error));
    EXPECT_FALSE(log.isOpen());
    EXPECT_TRUE(log.write("select 1"));  // off: nothing written, nothing wrong

    // One level only: a missing log folder is not created.
    EXPECT_FALSE(log.open(logDir.filePath("nincs"), "ceg", &error));
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(QFileInfo::exists(logDir.filePath("nincs")));
    EXPECT_FALSE(error.isEmpty());

    for (const char* name : {"..", "../kint", "a/b", "a\\b", ""}) {
        error.clear();
        EXPECT_FALSE(log.open(logDir.path(), name, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    EXPECT_TRUE(filesIn(logDir.path()).isEmpty());
    EXPECT_TRUE(QDir(logDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Splitting a batch

TEST(SqlBatch, SplitsAsTheCommandLineClient) {
    // The cases pin the splitting rules. Delimiters inside '', "" and `` do not split, and '' or a
    // backslash escapes a quote. Comments stay in the text of the statement that follows them.
    // "--" without a following space is not a comment. Empty statements and comment-only tails are
    // dropped. DELIMITER is recognised only as the first word of a line, in either case and also
    // in quotes, and the DELIMITER line itself is removed from the output.
    const struct {
        const char* text;
        QStringList statements;
    } cases[] = {
        {"select 1; select 2", {"select 1", "select 2"}},
        {"insert into t values ('a;b'); select \"x;\"", {"insert into t values ('a;b')", "select \"x;\""}},
        {"select `a;b` from t;select 2;", {"select `a;b` from t", "select 2"}},
        {"select 'it''s; ok'; select 'a\\';b'", {"select 'it''s; ok'", "select 'a\\';b'"}},
        {"-- c;\nselect 1; # x;y\nselect 2 /* ; */;", {"-- c;\nselect 1", "# x;y\nselect 2 /* ; */"}},
        {"select 1--2; select 3", {"select 1--2", "select 3"}},
        {"select 1;; ;\n-- csak megjegyzés\n", {"select 1"}},
        {"select 'DELIMITER x'; select 2", {"select 'DELIMITER x'", "select 2"}},
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END//\nDELIMITER ;\nselect 3;",
         {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "select 3"}},
        {"select 0;\n  delimiter $$\nselect 1; select 2 $$ delimiter ;\nselect 4",
         {"select 0", "select 1; select 2", "select 4"}},
        {"DELIMITER '$$'\nselect '$$'$$select 2$$", {"select '$$'", "select 2"}},
        {"DELIMITER ;;\nselect 1;; select 2", {"select 1", "select 2"}},
        {"select delimiter from t; select 2", {"select delimiter from t", "select 2"}},
        {"/*!40101 SET NAMES utf8 */;\nselect 1", {"/*!40101 SET NAMES utf8 */", "select 1"}},
    };
    for (const auto& c : cases) {
        QList<sqltext::ScriptStatement> got;
        QString error;
        // A failed split stops the loop here, since later comparisons would be meaningless; the
        // case text and error go into the message.
        ASSERT_TRUE(sqltext::splitScript(QString::fromUtf8(c.text), &got, &error)) << c.text << ": " << error.toStdString();
        QStringList texts;
        for (const auto& s : got) texts << s.text;
        EXPECT_EQ(texts, c.statements) << c.text;
    }
}

TEST(SqlBatch, StatementLinesAndRefusedDelimiterLines) {
    QList<sqltext::ScriptStatement> got;
    ASSERT_TRUE(sqltext::splitScript("select 1;\n\n-- x\nselect 2;\nDELIMITER //\nselect\n3//", &got));
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].line, 1);
    EXPECT_EQ(got[1].line, 3);
    EXPECT_EQ(got[2].line, 6);

    // A DELIMITER line with no argument, only spaces, or a backslash argument makes the whole
    // split fail. The output list is emptied, even though it still held three statements from the
    // call above.
    for (const char* text : {"select 1;\nDELIMITER\nselect 2", "DELIMITER   \nselect 2", "DELIMITER \\\\\nselect 2"}) {
        QString error;
        EXPECT_FALSE(sqltext::splitScript(QString::fromUtf8(text), &got, &error)) << text;
        EXPECT_TRUE(got.isEmpty()) << text;
        EXPECT_TRUE(error.contains("DELIMITER")) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Running a batch on the server

class SqlBatchOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body when no test server is available.
        if (!haveServer()) GTEST_SKIP() << "no test server";
        db = std::make_unique<TestDatabase>("dbk");
        // The log folder is named after the test database, so each fixture logs into its own
        // subfolder.
        ASSERT_TRUE(log.open(logDir.path(), db->name()));
    }
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir logDir;
    StatementLog log;
};

TEST_F(SqlBatchOnServer, StopsAtTheFailingStatementAndLogsOnlyWhatRan) {
    const QString batch = "create table t (a int primary key, b varchar(20));\n"
                          "insert into t values (1, 'egy;kettő');\n"
                          "insert into t values (1, 'ismét');\n"
                          "insert into t values (2, 'nem fut le');\n";
    // The third statement hits the duplicate primary key. Statement and line numbers are 1-based,
    // executed counts only the two that succeeded, and the fourth never runs.
    const BatchResult r = sqlbatch::run(db->db(), batch, &log);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.executed, 2);
    EXPECT_EQ(r.failedNumber, 3);
    EXPECT_EQ(r.failedLine, 3);
    EXPECT_TRUE(r.message.contains("3. utasítás")) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains("Duplicate entry")) << r.message.toStdString();
    // The quoted semicolon kept the second statement whole, so its full value was stored.
    EXPECT_EQ(rows(db->db(), "select a, b from t order by a"), QStringList({"1|egy;kettő"}));

    const QStringList files = filesIn(log.folder());
    // Only the two statements that ran are logged, and the file-name order matches the order they
    // ran in.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(readFile(log.folder() + "/" + files[0]), QByteArray("create table t (a int primary key, b varchar(20))"));
    EXPECT_EQ(readFile(log.folder() + "/" + files[1]), QString("insert into t values (1, 'egy;kettő')").toUtf8());
    for (const QString& f : files) EXPECT_TRUE(f.endsWith(".sql")) << f.toStdString();
}

TEST_F(SqlBatchOnServer, RoutineBodiesKeepTheirSemicolons) {
    const QString batch = "create table n (v int);\n"
                          "DELIMITER //\n"
                          "create procedure tolt() begin insert into n values (1); insert into n values (2); end//\n"
                          "DELIMITER ;\n"
                          "call tolt();\n";
    const BatchResult r = sqlbatch::run(db->db(), batch, &log);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // executed counts create table, create procedure and call; the DELIMITER lines are not
    // statements.
    EXPECT_EQ(r.executed, 3);
    EXPECT_EQ(column(db->db(), "select v from n order by v"), QStringList({"1", "2"}));
}

TEST_F(SqlBatchOnServer, ABadDelimiterLineRunsNothing) {
    const BatchResult r = sqlbatch::run(db->db(), "create table x (v int);\nDELIMITER\nselect 1", &log);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.executed, 0);
    EXPECT_TRUE(r.message.contains("2. sor")) << r.message.toStdString();
    // Because of that, even the valid first statement was not run and nothing was logged.
    EXPECT_EQ(scalar(db->db(), "select count(*) from information_schema.tables where table_schema = database()"), QString("0"));
    EXPECT_TRUE(filesIn(log.folder()).isEmpty());
}

TEST_F(SqlBatchOnServer, AStatementThatRanButCouldNotBeLoggedStopsTheBatch) {
    // The log folder vanished after connecting (a network share lost, say).
    ASSERT_TRUE(QDir(log.folder()).removeRecursively());
    // The first statement runs on the server, but logging it fails. So executed stays 0,
    // failedNumber is 1, and the second statement never runs, even though table a now exists.
    const BatchResult r = sqlbatch::run(db->db(), "create table a (v int);\ncreate table b (v int);", &log);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.executed, 0);
    EXPECT_EQ(r.failedNumber, 1);
    EXPECT_TRUE(r.message.contains("naplója")) << r.message.toStdString();
    EXPECT_EQ(column(db->db(), "select table_name from information_schema.tables where table_schema = database()"),
              QStringList({"a"}));
}
