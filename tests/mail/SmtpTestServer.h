#pragma once
// A real SMTP server for one test (tests/mail/smtp_server.py under Debian's Python with
// aiosmtpd), on 127.0.0.1 and a free port, storing what it receives in a folder of its own. The
// process is killed and its folder removed when the object goes, also when an assertion failed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace smtptest {

struct Options {
    bool tls = false; ///< STARTTLS with a self-signed certificate (logins only after it)
    QString user;     ///< the one login accepted
    QString password;
    bool refuseLogins = false; ///< every login refused
};

class SmtpTestServer {
public:
    explicit SmtpTestServer(const Options& o) {
        QDir().mkpath(storePath());
        QStringList args{QStringLiteral(BILVORA_SOURCE_DIR "/tests/mail/smtp_server.py"),
                         QStringLiteral("--port-file"), dir_.filePath(QStringLiteral("port")),
                         QStringLiteral("--store"), storePath()};
        if (o.tls) {
            QProcess ssl;
            ssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       dir_.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), caFile(),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
            if (!ssl.waitForFinished(60000) || ssl.exitCode() != 0) {
                ADD_FAILURE() << "openssl could not make the certificate";
                return;
            }
            args << QStringLiteral("--cert") << caFile() << QStringLiteral("--key")
                 << dir_.filePath(QStringLiteral("key.pem"));
        }
        if (!o.user.isEmpty())
            args << QStringLiteral("--user") << o.user << QStringLiteral("--password") << o.password;
        if (o.refuseLogins) args << QStringLiteral("--refuse-logins");
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"), args);
        for (int i = 0; i < 300 && port_ == 0; ++i) {
            QFile f(dir_.filePath(QStringLiteral("port")));
            if (f.open(QIODevice::ReadOnly))
                port_ = f.readAll().trimmed().toInt();
            else if (process_.waitForFinished(50))
                break;
        }
        if (port_ == 0) ADD_FAILURE() << "the SMTP test server did not start";
    }
    ~SmtpTestServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    QString caFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString storePath() const { return dir_.filePath(QStringLiteral("store")); }
    /// The number of messages the server accepted.
    int received() const {
        return int(QDir(storePath()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
    }
    /// What the server stored of message n (from 1): envelope, headers, body, attachments.
    QJsonObject message(int n) const {
        QFile f(QDir(storePath()).filePath(QStringLiteral("%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

/// A port on 127.0.0.1 where nothing listens (taken free and given back).
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

} // namespace smtptest
