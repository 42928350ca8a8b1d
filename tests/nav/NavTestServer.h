#pragma once
// The local stand-in for the tax authority's API (tests/nav/nav_test_server.py) for one test:
// HTTPS on 127.0.0.1 and a free port, its certificate and files in a folder of the test's own.
// The process is stopped (SIGTERM, then killed) and the folder removed when the object goes, also
// when an assertion failed; the server also ends by itself when the test process is gone.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "NavRequests.h"

namespace navtest {

class NavTestServer {
public:
    /// Serves the one technical user `user`, answering in `mode` (see the script).
    NavTestServer(const nav::Credentials& user, const QString& mode = QStringLiteral("ok"), int delaySeconds = 30) {
        const QStringList args{
            QStringLiteral(BILVORA_SOURCE_DIR "/tests/nav/nav_test_server.py"),
            QStringLiteral("--ready-file"), dir_.filePath(QStringLiteral("ready.json")),
            QStringLiteral("--work-dir"), dir_.path(),
            QStringLiteral("--schema"), QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/nav/invoiceApi.xsd"),
            QStringLiteral("--log"), logPath(),
            QStringLiteral("--login"), user.login,
            QStringLiteral("--password"), user.password,
            QStringLiteral("--tax-number"), user.taxNumber,
            QStringLiteral("--signing-key"), user.signingKey,
            QStringLiteral("--exchange-key"), user.exchangeKey,
            QStringLiteral("--mode"), mode,
            QStringLiteral("--control"), dir_.filePath(QStringLiteral("mode")),
            QStringLiteral("--delay"), QString::number(delaySeconds)};
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"), args);
        for (int i = 0; i < 600 && port_ == 0; ++i) {
            QFile f(dir_.filePath(QStringLiteral("ready.json")));
            if (f.open(QIODevice::ReadOnly)) {
                const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
                port_ = o.value(QStringLiteral("port")).toInt();
                caFile_ = o.value(QStringLiteral("ca")).toString();
            } else if (process_.waitForFinished(50)) {
                break;
            }
        }
        if (port_ == 0) ADD_FAILURE() << "the tax authority's test server did not start";
    }
    ~NavTestServer() { stop(); }
    /// Stops the server (it removes its certificate folder); the test's folder stays until the end.
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate(); // lets it remove its certificate folder
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    NavTestServer(const NavTestServer&) = delete;
    NavTestServer& operator=(const NavTestServer&) = delete;

    int port() const { return port_; }
    QString endpoint() const {
        return QStringLiteral("https://127.0.0.1:%1/invoiceService/v3").arg(port_);
    }
    QString caFile() const { return caFile_; }
    QString folder() const { return dir_.path(); }
    /// Answers from now on in `mode` ("ok", "error", "timeout manageInvoice", ...).
    void setMode(const QString& mode) {
        QFile f(dir_.filePath(QStringLiteral("mode")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mode.toUtf8());
    }
    /// What the server noted of each request, in order.
    QList<QJsonObject> requests() const {
        QList<QJsonObject> list;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return list;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) list << QJsonDocument::fromJson(line).object();
        return list;
    }
    /// Whether the server process still runs.
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QString logPath() const { return dir_.filePath(QStringLiteral("requests.jsonl")); }

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString caFile_;
};

} // namespace navtest
