/*
 * Starts command-line tools with posix_spawn, connecting one pipe to either the tool's input or
 * its output, sending its standard error to a file, and reading that file back as message text.
 * OptionFile writes a password into a private temporary "[client]" file and removes it when
 * destroyed. A ToolProcess is started, fed or read through its pipe, then closed with closePipe
 * and reaped with wait. If it is destroyed first, it kills and reaps the child.
 */
#include "ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mentvis {

QString findTool(const QString& name) { return QStandardPaths::findExecutable(name); }

namespace {

// Option-file values are read with the escapes of the server's option parser.
QByteArray optionValue(const QString& value) {
    QByteArray out = "\"";
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

} // namespace

OptionFile::OptionFile(const QString& folder, const QString& password) {
    QByteArray templ = QDir(folder).filePath(QStringLiteral(".mentvis-XXXXXX")).toLocal8Bit();
    const int fd = ::mkstemp(templ.data()); // created 0600
    // On failure path_ stays empty, which the destructor treats as no file.
    if (fd < 0) return;
    path_ = QString::fromLocal8Bit(templ);
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray text = "[client]\npassword=" + optionValue(password) + "\n";
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    // A short write removes the file, so no partial password file is left behind.
    if (!ok) {
        QFile::remove(path_);
        path_.clear();
    }
}

OptionFile::~OptionFile() {
    if (!path_.isEmpty()) QFile::remove(path_);
}

ToolProcess::~ToolProcess() {
    // The pipe is closed first, so a tool reading its input sees end of file before it is sent
    // SIGTERM and reaped.
    closePipe();
    if (pid_ > 0) {
        kill();
        wait();
    }
}

bool ToolProcess::start(const QString& program, const QStringList& args, Pipe pipe, const QString& errorFile) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of the child. Only the dup2 copy, which drops that flag, is
    // inherited.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const int childEnd = pipe == Pipe::Stdout ? fds[1] : fds[0];
    const int ourEnd = pipe == Pipe::Stdout ? fds[0] : fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, pipe == Pipe::Stdout ? STDOUT_FILENO : STDIN_FILENO);
    // The unpiped stream is /dev/null, so the tool never waits on the terminal.
    if (pipe == Pipe::Stdout) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray err = QFile::encodeName(errorFile);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<QByteArray> store;
    store.push_back(QFile::encodeName(program));
    for (const QString& a : args) store.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so `program` must be a usable path, such as findTool's
    // result.
    const int rc = ::posix_spawn(&pid, store[0].constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    if (rc != 0) {
        ::close(ourEnd);
        return false;
    }
    pid_ = pid;
    fd_ = ourEnd;
    // A tool that ends early must not kill us with SIGPIPE while we write its input.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void ToolProcess::closePipe() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int ToolProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    // pid_ is cleared even on error, so the destructor never waits twice.
    pid_ = -1;
    if (r < 0) return -1;
    // A tool ended by a signal reports -1, like a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ToolProcess::kill() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

QString readErrorText(const QString& errorFile, int maxChars) {
    QFile f(errorFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A UTF-8 character takes at most four bytes, so maxChars 200 reads at most 800 bytes.
    QString text = QString::fromUtf8(f.read(maxChars * 4)).trimmed();
    if (text.size() > maxChars) text = text.left(maxChars) + QStringLiteral("...");
    return text;
}

} // namespace mentvis
