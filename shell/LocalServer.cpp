#include "LocalServer.h"

#include "ConnectionFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <arpa/inet.h>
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

QString generatePassword() {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 24; ++i) out += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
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

} // namespace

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

Result ensureRunning(const QString& programFolder, bool forceLocal) {
    Result r;
    QString error;
    ConnectionSettings s = connectionfile::read(programFolder, &error);
    const int configuredPort = s.port.trimmed().toInt();
    if (serverAnswers(s.host, configuredPort)) {
        r.ok = true;
        r.message = QStringLiteral("Az adatbázis szerver elérhető (%1, %2).").arg(s.host, s.port);
        return r;
    }
    if (forceLocal && !isLocalHost(s.host)) s.host = QStringLiteral("127.0.0.1");
    if (!isLocalHost(s.host)) {
        r.message = QStringLiteral("Az adatbázis szerver (%1, %2) nem elérhető.").arg(s.host, s.port);
        return r;
    }

    const QString folder = QDir(programFolder).filePath(QStringLiteral("mysql"));
    const QString dataDir = folder + QStringLiteral("/data");
    const QString mariadbd = findProgram({QStringLiteral("mariadbd"), QStringLiteral("mysqld")});
    if (mariadbd.isEmpty()) {
        r.message = QStringLiteral("A MariaDB szerver nincs telepítve (mariadb-server csomag).");
        return r;
    }
    const bool fresh = !QFile::exists(dataDir + QStringLiteral("/mysql"));
    QStringList userArg;
    if (geteuid() == 0) userArg << QStringLiteral("--user=root");

    if (fresh) {
        const QString installDb = findProgram({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")});
        if (installDb.isEmpty()) {
            r.message = QStringLiteral("A mariadb-install-db program nem található.");
            return r;
        }
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString out;
        if (!runWithInput(installDb,
                          QStringList{QStringLiteral("--no-defaults")} + userArg +
                              QStringList{QStringLiteral("--datadir=") + dataDir,
                                          QStringLiteral("--tmpdir=") + folder,
                                          QStringLiteral("--auth-root-authentication-method=normal"),
                                          QStringLiteral("--skip-test-db"), QStringLiteral("--lower-case-table-names=1")},
                          {}, &out)) {
            r.message = QStringLiteral("Az adatbázis szerver nem hozható létre:\n") + out;
            return r;
        }
    }

    // The system server's port is never taken; a port of our own is kept once chosen.
    int port = configuredPort;
    if (port == 3306 || port <= 0 || !portFree(port)) {
        port = 3307;
        while (port < 3400 && !portFree(port)) ++port;
    }
    const QString socketPath = folder + QStringLiteral("/mysqld.sock");
    const QStringList args = QStringList{QStringLiteral("--no-defaults")} + userArg +
                             QStringList{QStringLiteral("--datadir=") + dataDir,
                                         QStringLiteral("--tmpdir=") + folder,
                                         QStringLiteral("--socket=") + socketPath,
                                         QStringLiteral("--pid-file=") + folder + QStringLiteral("/mysqld.pid"),
                                         QStringLiteral("--log-error=") + folder + QStringLiteral("/error.log"),
                                         QStringLiteral("--port=") + QString::number(port),
                                         QStringLiteral("--bind-address=127.0.0.1"),
                                         QStringLiteral("--lower-case-table-names=1"),
                                         QStringLiteral("--skip-name-resolve"),
                                         QStringLiteral("--character-set-server=utf8mb4"),
                                         QStringLiteral("--collation-server=utf8mb4_hungarian_ci")};
    QProcess server;
    server.setProgram(mariadbd);
    server.setArguments(args);
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    if (!server.startDetached()) {
        r.message = QStringLiteral("Az adatbázis szerver nem indítható: ") + mariadbd;
        return r;
    }
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        up = serverAnswers(QStringLiteral("127.0.0.1"), port, 200);
        if (!up) QThread::msleep(100);
    }
    if (!up) {
        r.message = QStringLiteral("Az adatbázis szerver nem indult el; lásd: ") + folder + QStringLiteral("/error.log");
        return r;
    }

    s.host = QStringLiteral("127.0.0.1");
    s.port = QString::number(port);
    if (fresh) {
        const QString client = findProgram({QStringLiteral("mariadb"), QStringLiteral("mysql")});
        const QString password = generatePassword();
        // The statements go through standard input: a password on a command line is visible
        // to every user of the machine.
        const QByteArray sql = QStringLiteral(
                                   "ALTER USER 'root'@'localhost' IDENTIFIED BY '%1';\n"
                                   "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                                   "ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                                   "DROP USER IF EXISTS 'root'@'::1', ''@'localhost', ''@'%2', 'root'@'%2';\n"
                                   "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;\n"
                                   "FLUSH PRIVILEGES;\n")
                                   .arg(password, QSysInfo::machineHostName().replace(QLatin1Char('\''), QString()))
                                   .toUtf8();
        QString out;
        bool done = false;
        for (int i = 0; i < 50 && !done; ++i) {
            done = runWithInput(client,
                                {QStringLiteral("--no-defaults"), QStringLiteral("-uroot"),
                                 QStringLiteral("--socket=") + socketPath},
                                sql, &out);
            if (!done) QThread::msleep(200);
        }
        if (!done) {
            r.message = QStringLiteral("A szerver jelszava nem állítható be:\n") + out;
            return r;
        }
        s.user = QStringLiteral("root");
        s.password = password;
    }
    if (!connectionfile::write(programFolder, s, &error)) {
        r.message = QStringLiteral("Az ABNEV.INI nem írható: ") + error;
        return r;
    }
    r.ok = true;
    r.started = true;
    r.message = QStringLiteral("A helyi adatbázis szerver elindult (127.0.0.1, %1).").arg(port);
    return r;
}

} // namespace localserver
