/*
 * Routes every program start through one replaceable Service. The free functions build a Command
 * and pass it to current(), which is either the installed service or the built-in QProcess one.
 * runAndWait calls the wait hook with true before the wait and with false after it. restartSelf
 * starts the program's own executable again with its original arguments.
 */
#include "Launcher.h"

#include <QCoreApplication>
#include <QProcess>

namespace launcher {
namespace {

class ProcessService : public Service {
public:
    bool start(const Command& c) override {
        return QProcess::startDetached(c.program, c.args, c.workingDir);
    }
    int runAndWait(const Command& c) override {
        QProcess p;
        if (!c.workingDir.isEmpty()) p.setWorkingDirectory(c.workingDir);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(c.program, c.args);
        // A program that fails to start and one that crashes both give -1.
        if (!p.waitForStarted()) return -1;
        // Keep the windows painted while waiting.
        while (!p.waitForFinished(100)) QCoreApplication::processEvents();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// Function-local statics are created on first use and hold the installed service and the wait hook
// for the whole process.
Service*& installed() {
    static Service* s = nullptr;
    return s;
}

std::function<void(bool)>& waitHook() {
    static std::function<void(bool)> h;
    return h;
}

} // namespace

QString Command::commandLine() const { return (QStringList{program} + args).join(QLatin1Char(' ')); }

void install(Service* service) { installed() = service; }

Service& current() {
    static ProcessService real;
    return installed() ? *installed() : real;
}

void setWaitHook(std::function<void(bool)> hook) { waitHook() = std::move(hook); }

bool start(const QString& program, const QStringList& args, const QString& workingDir) {
    return current().start({program, args, workingDir});
}

int runAndWait(const QString& program, const QStringList& args, const QString& workingDir) {
    if (waitHook()) waitHook()(true);
    const int rc = current().runAndWait({program, args, workingDir});
    if (waitHook()) waitHook()(false);
    return rc;
}

bool restartSelf() {
    QStringList args = QCoreApplication::arguments();
    const QString program = QCoreApplication::applicationFilePath();
    // arguments() begins with the program itself, which must not be passed again as an argument.
    if (!args.isEmpty()) args.removeFirst();
    return current().start({program, args, {}});
}

} // namespace launcher
