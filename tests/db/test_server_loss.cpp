// A server that stops answering or goes away in the middle of a session. The test runs its own
// private server, which it freezes and kills; the shared server of the run is never touched.
#include "DatabaseError.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

using namespace testsupport;

namespace {

class PrivateServer {
public:
    PrivateServer() {
        script_ = qEnvironmentVariable("BILVORA_TESTSERVER_SCRIPT");
        envFile_ = dir_.filePath(QStringLiteral("server.env"));
        if (script_.isEmpty() || !dir_.isValid()) return;
        if (QProcess::execute(script_, {QStringLiteral("start"), envFile_}) != 0) return;
        started_ = true;
        // The connection helpers read the server settings from here.
        qputenv("BILVORA_TEST_ENV", envFile_.toLocal8Bit());
        QFile pidFile(server().pidFile);
        if (pidFile.open(QIODevice::ReadOnly)) pid_ = pid_t(pidFile.readAll().trimmed().toLong());
    }
    ~PrivateServer() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        if (started_) QProcess::execute(script_, {QStringLiteral("stop"), envFile_});
    }
    bool ok() const { return started_ && pid_ > 0; }
    pid_t pid() const { return pid_; }

    /// Kills the server and waits until it is gone.
    void kill() {
        ::kill(pid_, SIGKILL);
        for (int i = 0; i < 100; ++i) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
            if (!stat.open(QIODevice::ReadOnly)) break;
            const QByteArray s = stat.readAll();
            const qsizetype close = s.lastIndexOf(')');
            if (close > 0 && s.mid(close + 2, 1) == "Z") break;  // exited, not yet reaped
            QThread::msleep(50);
        }
    }

private:
    QTemporaryDir dir_;
    QString script_;
    QString envFile_;
    bool started_ = false;
    pid_t pid_ = 0;
};

QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

/// Stops the process and waits until the kernel shows it stopped: on a busy machine the threads of
/// the server may otherwise still answer a statement sent right after the signal.
bool freeze(pid_t pid) {
    if (::kill(pid, SIGSTOP) != 0) return false;
    for (int i = 0; i < 300; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            const qsizetype close = text.lastIndexOf(')');
            if (close > 0 && text.mid(close + 2, 1) == "T") return true;
        }
        QThread::msleep(10);
    }
    return false;
}

std::unique_ptr<TUniSQLDatabase> connectTo(const QString& database, int timeout) {
    auto db = makeConnection(database);
    db->ConnectTimeout = timeout;
    db->ReadTimeout = timeout;
    db->setConnected(true);
    return db;
}

} // namespace

TEST(ServerLoss, FrozenOrKilledServerGivesErrorsNotHangsOrCrashes) {
    PrivateServer srv;
    ASSERT_TRUE(srv.ok()) << "the private test server did not start";

    {
        auto admin = connectTo(QStringLiteral("mysql"), 10);
        TUniSQLQuery q;
        q.setDatabase(admin.get());
        // A server whose global mode would change how statements are read: the session mode set
        // at connecting replaces it.
        q.setSQL(QStringLiteral("SET GLOBAL sql_mode='NO_BACKSLASH_ESCAPES,ANSI_QUOTES';"
                                "CREATE DATABASE verseny; CREATE TABLE verseny.T (N int, V varchar(50));"
                                "INSERT INTO verseny.T VALUES (1,'a'),(2,'b')"));
        q.ExecSQL();
    }
    {
        auto db = connectTo(QStringLiteral("verseny"), 10);
        TUniSQLQuery q;
        q.setDatabase(db.get());
        const QString hostile = QStringLiteral("x\\'; DELETE FROM T; -- \"ő\"");
        q.setSQL(QStringLiteral("INSERT INTO T VALUES (3, ':PV'); INSERT INTO T VALUES (4, \":PV\")"));
        q.SetParam(QStringLiteral("PV"), hostile);
        q.ExecSQL();
        q.setSQL(QStringLiteral("SELECT N, V FROM T ORDER BY N"));
        q.open();
        ASSERT_EQ(q.recordCount(), 4);
        q.setRecNo(3);
        EXPECT_EQ(q.field(1)->asString(), hostile);
        q.next();
        EXPECT_EQ(q.field(1)->asString(), hostile);
    }

    // (a) The server stops answering: the next statement fails after the read timeout.
    {
        auto db = connectTo(QStringLiteral("verseny"), 3);
        TUniSQLQuery q;
        q.setDatabase(db.get());
        q.setSQL(QStringLiteral("SELECT COUNT(*) FROM T"));
        ASSERT_TRUE(freeze(srv.pid()));
        QElapsedTimer clock;
        clock.start();
        const QString error = errorOf([&] { q.open(); });
        EXPECT_TRUE(error.startsWith(QLatin1String("MySQL Error "))) << error.toStdString();
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_FALSE(q.active());

        // Connecting to the frozen server gives up too.
        clock.restart();
        const QString connectError = errorOf([&] { connectTo(QStringLiteral("verseny"), 3); });
        EXPECT_TRUE(connectError.startsWith(QLatin1String("MySQL Error "))) << connectError.toStdString();
        EXPECT_LT(clock.elapsed(), 20000);

        ASSERT_EQ(::kill(srv.pid(), SIGCONT), 0);
        // The connection that timed out stays broken; using it again is an error, not a hang.
        clock.restart();
        EXPECT_TRUE(errorOf([&] { q.ExecSQL(); }).startsWith(QLatin1String("MySQL Error ")));
        EXPECT_LT(clock.elapsed(), 20000);
    }

    // (b) The server is killed under an open connection.
    auto db = connectTo(QStringLiteral("verseny"), 3);
    TUniSQLQuery q;
    q.setDatabase(db.get());
    q.setSQL(QStringLiteral("SELECT N FROM T ORDER BY N"));
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
    srv.kill();
    // The open result stays readable: it is held client-side.
    q.last();
    EXPECT_EQ(q.field(0)->asInteger(), 4);
    TUniSQLQuery exec;
    exec.setDatabase(db.get());
    exec.setSQL(QStringLiteral("DELETE FROM T WHERE N = 1"));
    QElapsedTimer clock;
    clock.start();
    const QString execError = errorOf([&] { exec.ExecSQL(); });
    EXPECT_TRUE(execError.startsWith(QLatin1String("MySQL Error "))) << execError.toStdString();
    EXPECT_TRUE(errorOf([&] { q.Reopen(); }).startsWith(QLatin1String("MySQL Error ")));
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(errorOf([&] { connectTo(QStringLiteral("verseny"), 3); }).startsWith(QLatin1String("MySQL Error ")));
    EXPECT_LT(clock.elapsed(), 20000);
    // Closing the connection to the dead server is no crash either.
    db->setConnected(false);
    EXPECT_FALSE(db->Connected());
}
