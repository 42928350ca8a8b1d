// The private local server: its set-up, the password its owner chooses, and a set-up interrupted
// at each of its steps (through the set-up's test hook), which the next run must do again rather
// than take for finished.
#include "ConnectionFile.h"
#include "DatabaseError.h"
#include "IniFile.h"
#include "LocalServer.h"
#include "SecretStore.h"
#include "TUniSQLDatabase.h"
#include "TUniSQLQuery.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace {

QString findProgram(const QString& name) {
    const QString p = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin"});
    return p.isEmpty() ? QStandardPaths::findExecutable(name) : p;
}

/// The processes started with the data folder `folder` or one under it.
QList<pid_t> serversUnder(const QString& folder) {
    const QByteArray exact = QFile::encodeName("--datadir=" + folder);
    const QByteArray prefix = exact + '/';
    QList<pid_t> pids;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!numeric || !cmdline.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& arg : cmdline.readAll().split('\0'))
            if (arg == exact || arg.startsWith(prefix)) pids << pid;
    }
    return pids;
}

QString localRoot() {
    const QString root = qEnvironmentVariable("BILVORA_TEST_LOCAL_ROOT", QDir::tempPath());
    QDir().mkpath(root);
    return root;
}

/// A program folder (under BILVORA_TEST_LOCAL_ROOT, which a CTest cleanup fixture clears after a
/// crashed run) and a configuration folder for the key, both the test's own. Every server started
/// in the program folder is killed when it goes, whatever the test did.
struct Install {
    QTemporaryDir program{localRoot() + "/p-XXXXXX"};
    QTemporaryDir config;
    Install() {
        // A folder that could not be made would leave an empty path, and the server's files
        // would land in the working directory.
        if (!program.isValid() || !config.isValid()) throw std::runtime_error("test folder not created");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QFile f(program.filePath("ABNEV.INI"));
        if (f.open(QIODevice::WriteOnly)) f.write("[INI]\r\nHOST=127.0.0.1\r\nPORT=3306\r\n");
    }
    ~Install() {
        for (const pid_t pid : serversUnder(program.path())) ::kill(pid, SIGKILL);
        for (int i = 0; i < 100 && !serversUnder(program.path()).isEmpty(); ++i) QThread::msleep(50);
    }
    QString folder() const { return program.path(); }
    QString mysql(const QString& name = {}) const { return program.filePath("mysql/" + name); }
};

/// Sets BILVORA_TEST_SETUP_STOP_AT for its lifetime.
struct StopAt {
    explicit StopAt(const char* stop) {
        if (stop) qputenv("BILVORA_TEST_SETUP_STOP_AT", stop);
    }
    ~StopAt() { qunsetenv("BILVORA_TEST_SETUP_STOP_AT"); }
};

bool opens(const ConnectionSettings& s, const QString& password) {
    TUniSQLDatabase db;
    db.Host = s.host;
    db.Port = s.port;
    db.User = "root";
    db.password = password;
    db.Databasename = "mysql";
    db.ConnectTimeout = 5;
    try {
        db.setConnected(true);
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

/// Root without a password over the socket and over TCP.
std::pair<bool, bool> rootOpenWithoutPassword(const Install& inst, const QString& port) {
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(findProgram("mariadb"), args);
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    return {run({"--no-defaults", "-uroot", "--socket=" + inst.mysql("mysqld.sock"), "-e", "select 1"}),
            run({"--no-defaults", "-uroot", "--protocol=TCP", "-h127.0.0.1", "-P" + port, "-e", "select 1"})};
}

bool skipWhenSystemServer() { return localserver::serverAnswers("127.0.0.1", 3306, 300); }

} // namespace

TEST(LocalServer, SetsUpAPrivateServerOnceWithThePasswordTheOwnerChose) {
    if (skipWhenSystemServer()) GTEST_SKIP() << "a server listens on 3306 here";
    Install inst;
    const QString chosen = "Sajat'Jelszo\\7";
    int asked = 0;
    QString proposed;
    localserver::Options options;
    options.choosePassword = [&](QString& password) {
        ++asked;
        proposed = password;
        password = chosen;
        return true;
    };
    const localserver::Result first = localserver::ensureRunning(inst.folder(), options);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_TRUE(first.started);
    EXPECT_TRUE(first.passwordSet);
    EXPECT_EQ(asked, 1);
    EXPECT_GE(proposed.size(), 16);  // a generated proposal
    EXPECT_FALSE(first.message.contains(chosen));
    const ConnectionSettings s = connectionfile::read(inst.folder());
    EXPECT_NE(s.port, QString("3306"));
    EXPECT_EQ(s.host, QString("127.0.0.1"));
    EXPECT_EQ(s.password, chosen);
    EXPECT_TRUE(secretstore::isProtected(IniFile(inst.program.filePath("ABNEV.INI")).readString("INI", "PSW")));
    EXPECT_TRUE(QFile::exists(inst.mysql("data/mysql")));
    EXPECT_FALSE(QFile::exists(inst.mysql("data.setup")));

    // The chosen password opens the server; none does not.
    EXPECT_TRUE(opens(s, chosen));
    EXPECT_FALSE(opens(s, QString()));
    EXPECT_EQ(rootOpenWithoutPassword(inst, s.port), std::make_pair(false, false));
    TUniSQLDatabase db;
    db.Host = s.host;
    db.Port = s.port;
    db.password = chosen;
    db.Databasename = "mysql";
    db.setConnected(true);
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL("select @@lower_case_table_names, @@bind_address");
    q.open();
    EXPECT_EQ(q.field(0)->asInteger(), 1);
    EXPECT_EQ(q.field(1)->asString(), QString("127.0.0.1"));
    q.close();
    db.setConnected(false);

    // Run again: the server answers, nothing is started or asked.
    const localserver::Result second = localserver::ensureRunning(inst.folder(), options);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.started);
    EXPECT_FALSE(second.passwordSet);
    EXPECT_EQ(asked, 1);

    // Stopped, and started again by a user whose key does not read the stored password: the
    // server starts and the stored password is left for the user it belongs to.
    for (const pid_t pid : serversUnder(inst.folder())) ::kill(pid, SIGTERM);
    for (int i = 0; i < 600 && !serversUnder(inst.folder()).isEmpty(); ++i) QThread::msleep(100);
    const QString stored = IniFile(inst.program.filePath("ABNEV.INI")).readString("INI", "PSW");
    QTemporaryDir otherUser;
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    const localserver::Result third = localserver::ensureRunning(inst.folder(), options);
    qputenv("XDG_CONFIG_HOME", inst.config.path().toUtf8());
    EXPECT_TRUE(third.ok) << third.message.toStdString();
    EXPECT_TRUE(third.started);
    EXPECT_FALSE(third.passwordSet);
    EXPECT_EQ(IniFile(inst.program.filePath("ABNEV.INI")).readString("INI", "PSW"), stored);
    EXPECT_EQ(connectionfile::read(inst.folder()).password, chosen);
}

TEST(LocalServer, CancelledPasswordCreatesNothing) {
    if (skipWhenSystemServer()) GTEST_SKIP() << "a server listens on 3306 here";
    Install inst;
    localserver::Options options;
    options.choosePassword = [](QString&) { return false; };
    const localserver::Result r = localserver::ensureRunning(inst.folder(), options);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFile::exists(inst.mysql("data")));
    EXPECT_FALSE(QFile::exists(inst.mysql("data.setup")));
    EXPECT_TRUE(serversUnder(inst.folder()).isEmpty());
    const ConnectionSettings s = connectionfile::read(inst.folder());
    EXPECT_EQ(s.port, QString("3306"));
    EXPECT_TRUE(s.password.isEmpty());
}

// Killed at any step of the first set-up, the next run sets the server up again (or finishes it)
// and root never stays without a password. A data folder that an older version set up without
// ever reaching its password step gets its password too.
TEST(LocalServer, InterruptedSetUpIsNeverTakenForFinished) {
    if (skipWhenSystemServer()) GTEST_SKIP() << "a server listens on 3306 here";
    struct Case {
        const char* stopAt;     // the test hook: step, and ",kill" when the server dies too
        bool legacyOpenFolder;  // instead: a data folder made without a password
        bool finishedBefore;    // the data folder was complete when the set-up stopped
    };
    const Case cases[] = {
        {"1", false, false},        // after the scratch folder was made
        {"2,kill", false, false},   // server killed after its start, before the password
        {"2", false, false},        // program killed there, server left running without a password
        {"3,kill", false, false},   // password set, not yet checked or stored
        {"4,kill", false, false},   // stored in "ABNEV.INI", folder not yet renamed
        {"4", false, false},        // stored, program killed, the scratch server still answering
        {"5", false, true},         // renamed: finished
        {nullptr, true, true},      // an older version's folder, root without a password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt ? c.stopAt : "legacy");
        Install inst;
        if (c.legacyOpenFolder) {
            QDir().mkpath(inst.mysql());
            QStringList args = {"--no-defaults", "--datadir=" + inst.mysql("data"), "--tmpdir=" + inst.mysql(),
                                "--auth-root-authentication-method=normal", "--skip-test-db",
                                "--lower-case-table-names=1", "--force"};
            if (geteuid() == 0) args << "--user=root";
            QProcess install;
            install.start(findProgram("mariadb-install-db"), args);
            ASSERT_TRUE(install.waitForFinished(120000));
            ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        } else {
            StopAt stop(c.stopAt);
            const localserver::Result interrupted = localserver::ensureRunning(inst.folder());
            ASSERT_FALSE(interrupted.ok) << "the test hook did not stop the set-up";
            EXPECT_EQ(QFile::exists(inst.mysql("data/mysql")), c.finishedBefore);
        }

        int asked = 0;
        localserver::Options options;
        options.choosePassword = [&](QString&) {
            ++asked;
            return true;
        };
        const localserver::Result again = localserver::ensureRunning(inst.folder(), options);
        ASSERT_TRUE(again.ok) << again.message.toStdString();
        // A finished set-up keeps its password; anything else gets one now.
        const bool newPassword = !c.finishedBefore || c.legacyOpenFolder;
        EXPECT_EQ(again.passwordSet, newPassword);
        EXPECT_EQ(asked, newPassword ? 1 : 0);

        const ConnectionSettings s = connectionfile::read(inst.folder());
        EXPECT_FALSE(s.password.isEmpty());
        EXPECT_TRUE(opens(s, s.password));
        EXPECT_FALSE(opens(s, QString()));
        EXPECT_EQ(rootOpenWithoutPassword(inst, s.port), std::make_pair(false, false));
        EXPECT_FALSE(QFile::exists(inst.mysql("data.setup")));
        // One server, on the finished folder: the interrupted set-up's server is gone.
        EXPECT_EQ(serversUnder(inst.mysql("data.setup")).size(), 0);
        EXPECT_EQ(serversUnder(inst.folder()).size(), 1);
    }
}

// A program folder without a full path never puts a server into the working directory (a source
// tree or wherever the program was started from).
TEST(LocalServer, RefusesAProgramFolderWithoutFullPath) {
    if (skipWhenSystemServer()) GTEST_SKIP() << "a server listens on 3306 here";
    QTemporaryDir cwd{localRoot() + "/cwd-XXXXXX"};
    ASSERT_TRUE(cwd.isValid());
    const QString previous = QDir::currentPath();
    struct Back {
        QString dir, watched;
        ~Back() {
            QDir::setCurrent(dir);
            for (const pid_t pid : serversUnder(watched)) ::kill(pid, SIGKILL);
        }
    } back{previous, cwd.path()};
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    for (const QString& folder : {QString(), QString("program")}) {
        const localserver::Result r = localserver::ensureRunning(folder);
        EXPECT_FALSE(r.ok) << folder.toStdString();
        EXPECT_TRUE(r.message.contains("teljes elérési út")) << r.message.toStdString();
    }
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// "Bilvora --local-server" (run.sh): the new password goes to the terminal once and nowhere else;
// without a terminal nothing is set up.
TEST(LocalServer, CommandShowsTheNewPasswordOnlyOnTheTerminal) {
    if (skipWhenSystemServer()) GTEST_SKIP() << "a server listens on 3306 here";
    Install inst;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BILVORA_HOME", inst.folder());
    env.insert("XDG_CONFIG_HOME", inst.config.path());
    auto run = [&](const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(180000);
        return std::make_pair(p.exitCode(), QString::fromLocal8Bit(p.readAll()));
    };

    // A session of its own has no terminal.
    const auto [noTtyCode, noTtyOut] = run(findProgram("setsid"), {"-w", BILVORA_EXE, "--local-server"});
    EXPECT_NE(noTtyCode, 0);
    EXPECT_TRUE(noTtyOut.contains("Nincs terminál")) << noTtyOut.toStdString();
    EXPECT_FALSE(QFile::exists(inst.mysql("data")));
    EXPECT_FALSE(QFile::exists(inst.mysql("data.setup")));

    // On a terminal (a pseudo-terminal of "script"): set up, the password shown once.
    const auto [code, out] =
        run(findProgram("script"), {"-qec", QString(BILVORA_EXE) + " --local-server", "/dev/null"});
    ASSERT_EQ(code, 0) << out.toStdString();
    const ConnectionSettings s = connectionfile::read(inst.folder());
    ASSERT_FALSE(s.password.isEmpty());
    EXPECT_EQ(out.count(s.password), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("A helyi adatbázis szerver root jelszava: " + s.password));
    EXPECT_TRUE(out.contains("ABNEV.INI"));
    EXPECT_TRUE(opens(s, s.password));
    // Nothing the server writes holds it.
    QFile log(inst.mysql("error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains(s.password.toUtf8()));

    // The next run finds it running and says nothing of a password.
    const auto [againCode, againOut] =
        run(findProgram("script"), {"-qec", QString(BILVORA_EXE) + " --local-server", "/dev/null"});
    EXPECT_EQ(againCode, 0);
    EXPECT_FALSE(againOut.contains(s.password));
}
