/*
 * Reads the test server's settings from a KEY=VALUE file named by BILVORA_TEST_ENV, and builds
 * database connections from them. TestDatabase uses an admin connection to the "mysql" database to
 * create a uniquely named database, keeps its own connection to it, and drops the database again
 * in its destructor. The query helpers flatten result sets into text so tests can compare them
 * with plain strings. The remaining helpers read and write files, run a program with a time limit,
 * cut one CREATE TABLE statement out of create.sql, and swap the "@SEQ@" token with the
 * page-sequence element name.
 */
#include "TestSupport.h"

#include "DatabaseError.h"
#include "LayoutFileFormat.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {

namespace {
// Lines are trimmed and split at the first '=', so a value may itself hold '='
// ("BILVORA_TEST_PASSWORD=a=b" gives "a=b"). Lines without '=' and unknown keys are skipped, and a
// repeated key overwrites the earlier value. Success depends on the port alone: a file with a host
// but no port counts as no server. The default argument reads the environment anew at each call.
bool readSettings(ServerSettings& s, const QString& path = qEnvironmentVariable("BILVORA_TEST_ENV")) {
    if (path.isEmpty()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("BILVORA_TEST_HOST")) s.host = value;
        else if (key == QLatin1String("BILVORA_TEST_PORT")) s.port = value;
        else if (key == QLatin1String("BILVORA_TEST_USER")) s.user = value;
        else if (key == QLatin1String("BILVORA_TEST_PASSWORD")) s.password = value;
        else if (key == QLatin1String("BILVORA_TEST_SOCKET")) s.socket = value;
        else if (key == QLatin1String("BILVORA_TEST_DIR")) s.dataDir = value;
        else if (key == QLatin1String("BILVORA_TEST_PIDFILE")) s.pidFile = value;
    }
    return !s.port.isEmpty();
}
} // namespace

bool haveServer() {
    ServerSettings s;
    return readSettings(s);
}

ServerSettings serverFrom(const QString& envFile) {
    ServerSettings s;
    // ADD_FAILURE marks the test failed but lets it go on, so the caller still gets whatever
    // settings were read.
    if (!readSettings(s, envFile)) ADD_FAILURE() << "no server settings in " << envFile.toStdString();
    return s;
}

ServerSettings server() {
    ServerSettings s;
    if (!readSettings(s)) ADD_FAILURE() << "no test server: run the tests through ctest";
    return s;
}

// Returns the connection unopened; callers call setConnected(true) once they are ready to use it.
std::unique_ptr<TUniSQLDatabase> makeConnection(const QString& database) {
    const ServerSettings s = server();
    auto db = std::make_unique<TUniSQLDatabase>();
    db->Host = s.host;
    db->Port = s.port;
    db->User = s.user;
    db->password = s.password;
    db->Databasename = database;
    db->ConnectTimeout = 5;
    db->ReadTimeout = 30;
    return db;
}

// The name joins the prefix, the process id, a process-wide counter and the test name (with
// characters outside [A-Za-z0-9_] turned into '_', cut to 24 characters), all lowercased. Prefix
// "csv", pid 4321, counter 0 and test "Round-Trip" give "csv_4321_0_round_trip". Tests running in
// parallel processes therefore never share a name. The admin connection goes to "mysql" because
// the new database does not exist yet, and the DROP before the CREATE clears any leftover database
// with the same name.
TestDatabase::TestDatabase(const QString& prefix) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString test = info ? QString::fromLatin1(info->name()) : QStringLiteral("x");
    test.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    name_ = QStringLiteral("%1_%2_%3_%4").arg(prefix).arg(getpid()).arg(counter++).arg(test.left(24)).toLower();
    auto admin = makeConnection(QStringLiteral("mysql"));
    admin->setConnected(true);
    TUniSQLQuery q;
    q.setDatabase(admin.get());
    q.setSQL(QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci").arg(name_));
    q.ExecSQL();
    db_ = makeConnection(name_);
    db_->setConnected(true);
}

TestDatabase::~TestDatabase() {
    try {
        // Closes the test's own connection before the DROP, so that connection is no longer open
        // on the database being dropped.
        db_.reset();
        auto admin = makeConnection(QStringLiteral("mysql"));
        admin->setConnected(true);
        TUniSQLQuery q;
        q.setDatabase(admin.get());
        q.setSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
        q.ExecSQL();
    } catch (...) {
    }
}

std::unique_ptr<TUniSQLDatabase> TestDatabase::connect() const {
    auto db = makeConnection(name_);
    db->setConnected(true);
    return db;
}

void TestDatabase::exec(const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(db_.get());
    q.setSQL(sql);
    q.ExecSQL();
}

QString TestDatabase::scalar(const QString& sql) { return testsupport::scalar(*db_, sql); }

QString scalar(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.open();
    // A query with no rows and a query whose first cell is empty both give an empty string.
    return q.isEmpty() ? QString() : q.field(0)->asString();
}

QStringList rows(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i) cells << q.field(i)->asString();
        // A cell that itself contains '|' cannot be told apart from a cell boundary in the joined
        // text.
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList column(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The "<missing>" marker makes an unreadable file show up distinctly from an empty one when
    // compared in an assertion.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_* returns only from this helper, so the calling test keeps running after the failure
    // is recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

ProgramRun runProgram(const QString& program, const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!home.isEmpty()) env.insert(QStringLiteral("BILVORA_HOME"), home);
    // A fixed locale keeps the child's messages and number formats the same on every machine.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    // The limit is 120000 ms. On a timeout the process is killed and then reaped, status stays -1,
    // and any output is dropped.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("<timeout>");
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString createStatement(const QString& table) {
    QFile f(QStringLiteral(BILVORA_SOURCE_DIR "/data/create/create.sql"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "create.sql";
    const QString all = QString::fromUtf8(f.readAll());
    // The lazy ".*?" stops at the first ')' from which a run without ';' reaches a ';', so the
    // match ends at the statement's first semicolon. The name is put into the pattern as is, and
    // the required " (" after it keeps a shorter name from matching a longer one. A missing table
    // gives an empty string.
    const QRegularExpression re(QStringLiteral("CREATE TABLE %1 \\(.*?\\)[^;]*;").arg(table),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(all).captured(0);
}

namespace {
const char kSeqToken[] = "@SEQ@";
}

QString withPageSequence(QString text) {
    // The argument is taken by value, so the caller's text is left unchanged.
    return text.replace(QLatin1String(kSeqToken), QLatin1String(layoutformat::kPageSequenceElement));
}

QByteArray withPageSequence(QByteArray bytes) {
    return bytes.replace(kSeqToken, layoutformat::kPageSequenceElement);
}

QByteArray withPageSequenceToken(QByteArray bytes) {
    return bytes.replace(layoutformat::kPageSequenceElement, kSeqToken);
}

} // namespace testsupport
