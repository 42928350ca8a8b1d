#pragma once
// The launcher: every outside program the system starts goes through it, either started and
// left alone, or started and waited for with the application minimised meanwhile. Tests install
// a recording launcher and read the command lines.
#include <QString>
#include <QStringList>

#include <functional>

namespace launcher {

struct Command {
    QString program;     // path or name of the executable
    QStringList args;
    QString workingDir;  // empty: the current one
    QString commandLine() const;  // program and arguments joined by blanks (for records/tests)
};

class Service {
public:
    virtual ~Service() = default;
    /// Starts the program and returns at once; false when it could not be started.
    virtual bool start(const Command& c) = 0;
    /// Starts the program and waits for it to end; its exit code, or -1 when it did not start.
    virtual int runAndWait(const Command& c) = 0;
};

/// Installs the service used from now on (not owned); nullptr restores the real one.
void install(Service* service);
Service& current();

/// Called with true before a wait and false after it; the GUI minimises and restores the
/// application window here.
void setWaitHook(std::function<void(bool waiting)> hook);

bool start(const QString& program, const QStringList& args = {}, const QString& workingDir = {});
int runAndWait(const QString& program, const QStringList& args = {}, const QString& workingDir = {});

/// Starts the running program's own executable again (same arguments, BILVORA_HOME kept).
bool restartSelf();

} // namespace launcher
