#pragma once
// Running the server's command-line tools (mariadb-dump, mariadb) as processes, without a shell:
// the password travels in a temporary option file that only the current user can read, deleted
// when the run ends, on every path. Its standard output or input is a pipe the caller reads or
// writes; its error output goes to a file in the work folder, read back for the message.
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace mentvis {

/// The tool's path on PATH, empty when there is none.
QString findTool(const QString& name);

/// A "[client]" option file holding the password, mode 0600, removed by the destructor.
class OptionFile {
public:
    /// Creates the file in `folder`; path() is empty when it could not be written.
    OptionFile(const QString& folder, const QString& password);
    ~OptionFile();
    OptionFile(const OptionFile&) = delete;
    OptionFile& operator=(const OptionFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

/// One run of a tool. Exactly one of its standard output or input is a pipe to us.
class ToolProcess {
public:
    enum class Pipe { Stdout, Stdin };
    ToolProcess() = default;
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    /// Starts `program` with `args`; its error output goes to `errorFile`. False when it could not
    /// be started.
    bool start(const QString& program, const QStringList& args, Pipe pipe, const QString& errorFile);
    /// The pipe's file descriptor (read from for Stdout, written to for Stdin).
    int fd() const { return fd_; }
    /// Closes our end of the pipe (the tool sees the end of its input).
    void closePipe();
    /// Waits for the tool to end: its exit code, -1 when it was killed by a signal.
    int wait();
    /// Ends a running tool (after a failure on our side).
    void kill();

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

/// Reads the error output a tool left, without the lines that would only repeat our own
/// command line; at most `maxChars` characters.
QString readErrorText(const QString& errorFile, int maxChars = 600);

} // namespace mentvis
