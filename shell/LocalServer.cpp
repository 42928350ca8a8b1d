#include "LocalServer.h"

#include "ConnectionFile.h"
#include "DatabaseError.h"
#include "FileLookup.h"
#include "IniFile.h"
#include "SecretStore.h"
#include "TUniSQLDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

namespace localserver {

namespace {

QString findProgram(const QStringList& names) {
    const QStringList dirs = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/sbin"),
                              QStringLiteral("/usr/local/bin")};
    for (const QString& n : names) {
        const QString p = QStandardPaths::findExecutable(n, dirs);
        if (!p.isEmpty()) return p;
        const QString q = QStandardPaths::findExecutable(n);
        if (!q.isEmpty()) return q;
    }
    return {};
}

bool portFree(int port) { return !serverAnswers(QStringLiteral("127.0.0.1"), port, 300); }

bool runWithInput(const QString& program, const QStringList& args, const QByteArray& input, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return false;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll()).right(2000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// True while the process runs (a zombie that nobody reaped counts as gone).
bool processAlive(qint64 pid) {
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
}

/// The running servers whose data folder is `dataDir`, found by their command lines.
QList<qint64> serversOf(const QString& dataDir) {
    const QByteArray wanted = QFile::encodeName(QStringLiteral("--datadir=") + dataDir);
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        if (cmdline.readAll().split('\0').contains(wanted) && processAlive(pid)) pids << pid;
    }
    return pids;
}

/// Stops a server: a clean shutdown when it comes within a minute, else it is killed.
void stopServer(qint64 pid) {
    if (!processAlive(pid)) return;
    ::kill(pid_t(pid), SIGTERM);
    for (int i = 0; i < 600 && processAlive(pid); ++i) QThread::msleep(100);
    if (!processAlive(pid)) return;
    ::kill(pid_t(pid), SIGKILL);
    for (int i = 0; i < 100 && processAlive(pid); ++i) QThread::msleep(50);
}

/// Test hook, set only by the tests of an interrupted set-up: BILVORA_TEST_SETUP_STOP_AT="N" stops
/// the set-up dead after step N, as if the program had been killed there; "N,kill" kills the
/// server it started as well.
bool stoppedForTest(int step, qint64 serverPid, Result& r) {
    const QStringList hook = qEnvironmentVariable("BILVORA_TEST_SETUP_STOP_AT").split(QLatin1Char(','));
    if (hook.value(0).toInt() != step) return false;
    if (hook.contains(QStringLiteral("kill")) && serverPid > 0) {
        ::kill(pid_t(serverPid), SIGKILL);
        for (int i = 0; i < 200 && processAlive(serverPid); ++i) QThread::msleep(50);
    }
    r.message = QStringLiteral("test stop after step %1").arg(step);
    return true;
}

/// `value` as the body of a quoted SQL string.
QString sqlString(QString value) {
    return value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
}

class SetUp {
public:
    SetUp(const QString& programFolder, const Options& options, Result& r)
        : folder_(QDir(programFolder).filePath(QStringLiteral("mysql"))), options_(options), r_(r) {
        if (geteuid() == 0) userArg_ << QStringLiteral("--user=root");
    }

    QString folder() const { return folder_; }
    QString dataDir() const { return folder_ + QStringLiteral("/data"); }
    QString scratchDir() const { return folder_ + QStringLiteral("/data.setup"); }
    QString socketPath() const { return folder_ + QStringLiteral("/mysqld.sock"); }

    bool findPrograms() {
        mariadbd_ = findProgram({QStringLiteral("mariadbd"), QStringLiteral("mysqld")});
        client_ = findProgram({QStringLiteral("mariadb"), QStringLiteral("mysql")});
        installDb_ = findProgram({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")});
        if (mariadbd_.isEmpty()) return fail(QStringLiteral("A MariaDB szerver nincs telepítve (mariadb-server csomag)."));
        if (client_.isEmpty()) return fail(QStringLiteral("A mariadb kliens program nem található (mariadb-client csomag)."));
        if (installDb_.isEmpty()) return fail(QStringLiteral("A mariadb-install-db program nem található."));
        QDir().mkpath(folder_);
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return true;
    }

    /// The system server's port is never taken; a port of our own is kept once chosen.
    static int choosePort(int configured) {
        int port = configured;
        if (port == 3306 || port <= 0 || port > 65535 || !portFree(port)) {
            port = 3307;
            while (port < 3400 && !portFree(port)) ++port;
        }
        return port;
    }

    bool start(const QString& dataDir, int port, qint64* pid) {
        const QStringList args = QStringList{QStringLiteral("--no-defaults")} + userArg_ +
                                 QStringList{QStringLiteral("--datadir=") + dataDir,
                                             QStringLiteral("--tmpdir=") + folder_,
                                             QStringLiteral("--socket=") + socketPath(),
                                             QStringLiteral("--pid-file=") + folder_ + QStringLiteral("/mysqld.pid"),
                                             QStringLiteral("--log-error=") + folder_ + QStringLiteral("/error.log"),
                                             QStringLiteral("--port=") + QString::number(port),
                                             QStringLiteral("--bind-address=127.0.0.1"),
                                             QStringLiteral("--lower-case-table-names=1"),
                                             QStringLiteral("--skip-name-resolve"),
                                             QStringLiteral("--character-set-server=utf8mb4"),
                                             QStringLiteral("--collation-server=utf8mb4_hungarian_ci")};
        QProcess server;
        server.setProgram(mariadbd_);
        server.setArguments(args);
        server.setStandardInputFile(QProcess::nullDevice());
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        if (!server.startDetached(pid)) return fail(QStringLiteral("Az adatbázis szerver nem indítható: ") + mariadbd_);
        for (int i = 0; i < 600; ++i) {
            if (serverAnswers(QStringLiteral("127.0.0.1"), port, 200)) return true;
            if (!processAlive(*pid)) break;
            QThread::msleep(100);
        }
        stopServer(*pid);
        return fail(QStringLiteral("Az adatbázis szerver nem indult el; lásd: ") + folder_ + QStringLiteral("/error.log"));
    }

    bool installInto(const QString& dataDir) {
        QString out;
        if (runWithInput(installDb_,
                         QStringList{QStringLiteral("--no-defaults")} + userArg_ +
                             QStringList{QStringLiteral("--datadir=") + dataDir, QStringLiteral("--tmpdir=") + folder_,
                                         QStringLiteral("--auth-root-authentication-method=normal"),
                                         QStringLiteral("--skip-test-db"), QStringLiteral("--lower-case-table-names=1"),
                                         // Without a hosts file the install script cannot look the
                                         // machine's name up and refuses to run; the server is only
                                         // reached at 127.0.0.1.
                                         QStringLiteral("--force")},
                         {}, &out))
            return true;
        return fail(QStringLiteral("Az adatbázis szerver nem hozható létre:\n") + out);
    }

    /// The password the user keeps or types (a generated one is proposed); false when cancelled.
    bool choosePassword(QString& password) {
        password = generatePassword();
        if (options_.choosePassword && !options_.choosePassword(password))
            return fail(QStringLiteral("A helyi adatbázis szerver beállítása megszakadt; nem jött létre semmi."));
        if (password.isEmpty()) return fail(QStringLiteral("Üres jelszó nem adható meg."));
        return true;
    }

    /// Sets the root password through the server's socket (statements on standard input: a
    /// password on a command line is visible to every user of the machine).
    bool setRootPassword(const QString& password) {
        const QString pw = sqlString(password);
        const QString host = QSysInfo::machineHostName().remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
        const QByteArray sql = QStringLiteral(
                                   "ALTER USER 'root'@'localhost' IDENTIFIED BY '%1';\n"
                                   "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                                   "ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                                   "DROP USER IF EXISTS 'root'@'::1', ''@'localhost', ''@'%2', 'root'@'%2';\n"
                                   "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;\n"
                                   "FLUSH PRIVILEGES;\n")
                                   .arg(pw, host)
                                   .toUtf8();
        QString out;
        for (int i = 0; i < 50; ++i) {
            if (runWithInput(client_,
                             {QStringLiteral("--no-defaults"), QStringLiteral("-uroot"), QStringLiteral("--socket=") + socketPath()},
                             sql, &out))
                return true;
            QThread::msleep(200);
        }
        return fail(QStringLiteral("A szerver jelszava nem állítható be:\n") + out);
    }

    /// True when root gets in without a password, over the socket or over TCP.
    bool rootOpenWithoutPassword(int port) {
        const QStringList socket = {QStringLiteral("--no-defaults"), QStringLiteral("-uroot"),
                                    QStringLiteral("--socket=") + socketPath(), QStringLiteral("-e"), QStringLiteral("select 1")};
        const QStringList tcp = {QStringLiteral("--no-defaults"), QStringLiteral("-uroot"), QStringLiteral("--protocol=TCP"),
                                 QStringLiteral("-h127.0.0.1"), QStringLiteral("-P") + QString::number(port),
                                 QStringLiteral("-e"), QStringLiteral("select 1")};
        return runWithInput(client_, socket, {}, nullptr) || runWithInput(client_, tcp, {}, nullptr);
    }

    /// The password is set when it opens the server over TCP and root gets nowhere without it.
    bool checkPassword(int port, const QString& password) {
        TUniSQLDatabase db;
        db.Host = QStringLiteral("127.0.0.1");
        db.Port = QString::number(port);
        db.User = QStringLiteral("root");
        db.password = password;
        db.Databasename = QStringLiteral("mysql");
        db.ConnectTimeout = 10;
        try {
            db.setConnected(true);
            db.setConnected(false);
        } catch (const EDatabaseError& e) {
            return fail(QStringLiteral("A beállított jelszó nem nyitja a szervert:\n") + e.message());
        }
        if (rootOpenWithoutPassword(port))
            return fail(QStringLiteral("A szerver jelszó nélkül is beenged; a jelszó beállítása nem sikerült."));
        return true;
    }

    /// A new server in the scratch folder, renamed to the data folder once its password is set,
    /// checked and stored in "ABNEV.INI" (`s` then holds port, user and password).
    bool setUpNew(const QString& programFolder, ConnectionSettings& s) {
        // Whatever an interrupted set-up left is thrown away: its server and its scratch folder.
        for (const qint64 pid : serversOf(scratchDir())) stopServer(pid);
        if (!QDir(scratchDir()).removeRecursively())
            return fail(QStringLiteral("A félbemaradt beállítás mappája nem törölhető: ") + QDir::toNativeSeparators(scratchDir()));
        if (QFileInfo::exists(dataDir()) && !QDir().rmdir(dataDir()))
            return fail(QStringLiteral("A(z) \"%1\" mappa nem üres, de nem teljes adatbázis szerver. Nézze át, és "
                                       "nevezze át vagy törölje, mielőtt a helyi szervert újra beállítja.")
                            .arg(QDir::toNativeSeparators(dataDir())));
        QString password;
        if (!choosePassword(password)) return false;

        if (!installInto(scratchDir())) return false;
        if (stoppedForTest(1, 0, r_)) return false;
        const int port = choosePort(s.port.trimmed().toInt());
        qint64 pid = 0;
        if (!start(scratchDir(), port, &pid)) return false;
        if (stoppedForTest(2, pid, r_)) return false;
        if (!setRootPassword(password)) return stopAfterFailure(pid);
        if (stoppedForTest(3, pid, r_)) return false;
        if (!checkPassword(port, password)) return stopAfterFailure(pid);
        s.host = QStringLiteral("127.0.0.1");
        s.port = QString::number(port);
        s.user = QStringLiteral("root");
        s.password = password;
        QString error;
        if (!connectionfile::write(programFolder, s, &error)) {
            fail(QStringLiteral("Az ABNEV.INI nem írható: ") + error);
            return stopAfterFailure(pid);
        }
        if (stoppedForTest(4, pid, r_)) return false;
        stopServer(pid);
        if (!QDir().rename(scratchDir(), dataDir()))
            return fail(QStringLiteral("Az adatbázis szerver mappája nem nevezhető át: ") + QDir::toNativeSeparators(scratchDir()));
        r_.passwordSet = true;
        return !stoppedForTest(5, 0, r_);
    }

    /// A server set up by an older version that was stopped before its password step: the
    /// password is set now. `s` then holds user and password.
    bool finishOpenServer(int port, qint64 pid, ConnectionSettings& s) {
        QString password;
        if (!choosePassword(password) || !setRootPassword(password) || !checkPassword(port, password))
            return stopAfterFailure(pid); // never left running open
        s.user = QStringLiteral("root");
        s.password = password;
        r_.passwordSet = true;
        return true;
    }

    bool fail(const QString& message) {
        r_.message = message;
        return false;
    }

private:
    bool stopAfterFailure(qint64 pid) {
        stopServer(pid);
        return false;
    }

    QString folder_;
    const Options& options_;
    Result& r_;
    QStringList userArg_;
    QString mariadbd_, client_, installDb_;
};

} // namespace

QString generatePassword() {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    if (sodium_init() < 0) return {};
    QString out;
    for (int i = 0; i < 24; ++i) out += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}

QString passwordNotice(const QString& programFolder) {
    return QStringLiteral("A jelszót a program a(z) \"%1\" fájlban titkosítva tárolja (kulcsa: \"%2\"), és többé nem "
                          "jeleníti meg: jegyezze fel biztonságos helyre. A \"Mysql beállítások\" ablak ezt a jelszót "
                          "kéri.")
        .arg(QDir::toNativeSeparators(QDir(programFolder).filePath(QString::fromLatin1(connectionfile::kFileName))),
             QDir::toNativeSeparators(secretstore::keyPath()));
}

bool serverAnswers(const QString& host, int port, int timeoutMs) {
    if (port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const QByteArray h = host.toUtf8();
    const QByteArray p = QByteArray::number(port);
    if (getaddrinfo(h.constData(), p.constData(), &hints, &list) != 0) return false;
    bool answered = false;
    for (addrinfo* a = list; a && !answered; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            if (poll(&pfd, 1, timeoutMs) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                answered = err == 0;
            }
        }
        ::close(fd);
    }
    freeaddrinfo(list);
    return answered;
}

bool isLocalHost(const QString& host) {
    const QString h = host.trimmed().toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") ||
           h.isEmpty();
}

Result ensureRunning(const QString& programFolder, const Options& options) {
    Result r;
    // The server's files go under the program folder only: an empty or relative name would put
    // them wherever the process happens to run (a source tree, a home folder).
    if (programFolder.isEmpty() || QDir::isRelativePath(programFolder)) {
        r.message = QStringLiteral("A program mappája nincs megadva teljes elérési úttal (\"%1\"); a helyi adatbázis "
                                   "szerver nem állítható be.")
                        .arg(programFolder);
        return r;
    }
    QString error;
    ConnectionSettings s = connectionfile::read(programFolder, &error);
    // A server answering while a set-up lies unfinished may be that set-up's own scratch server
    // (or someone else's on the port it had): it is never taken for the finished private server.
    const bool unfinishedSetUp = QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("mysql/data.setup")));
    if (!(unfinishedSetUp && isLocalHost(s.host)) && serverAnswers(s.host, s.port.trimmed().toInt())) {
        r.ok = true;
        r.message = QStringLiteral("Az adatbázis szerver elérhető (%1, %2).").arg(s.host, s.port);
        return r;
    }
    if (options.forceLocal && !isLocalHost(s.host)) s.host = QStringLiteral("127.0.0.1");
    if (!isLocalHost(s.host)) {
        r.message = QStringLiteral("Az adatbázis szerver (%1, %2) nem elérhető.").arg(s.host, s.port);
        return r;
    }

    SetUp setUp(programFolder, options, r);
    if (!setUp.findPrograms()) return r;
    // Only a renamed data folder is a finished set-up; anything else is made (again) from nothing.
    if (!QFile::exists(setUp.dataDir() + QStringLiteral("/mysql")) && !setUp.setUpNew(programFolder, s)) return r;

    const int port = SetUp::choosePort(s.port.trimmed().toInt());
    qint64 pid = 0;
    if (!setUp.start(setUp.dataDir(), port, &pid)) return r;
    if (setUp.rootOpenWithoutPassword(port) && !setUp.finishOpenServer(port, pid, s)) return r;

    s.host = QStringLiteral("127.0.0.1");
    s.port = QString::number(port);
    error.clear();
    if (s.passwordUnreadable && !r.passwordSet) {
        // A stored password this user cannot read stays as it is (the start-up asks for it again):
        // only where the server is changes.
        IniFile ini(findFile(programFolder, QString::fromLatin1(connectionfile::kFileName)));
        ini.writeString(QStringLiteral("INI"), QStringLiteral("HOST"), s.host);
        ini.writeString(QStringLiteral("INI"), QStringLiteral("PORT"), s.port);
        if (ini.isModified() && !ini.save()) error = ini.errorString();
    } else {
        connectionfile::write(programFolder, s, &error);
    }
    if (!error.isEmpty()) {
        r.message = QStringLiteral("Az ABNEV.INI nem írható: ") + error;
        return r;
    }
    r.ok = true;
    r.started = true;
    r.message = QStringLiteral("A helyi adatbázis szerver elindult (127.0.0.1, %1).").arg(port);
    return r;
}

} // namespace localserver
