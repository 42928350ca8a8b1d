#pragma once
// The private MariaDB server of a workstation: set up under the program folder ("mysql") on
// 127.0.0.1 at a port of its own (never the system server's 3306 or its data folder), with a
// root password chosen once and stored protected in "ABNEV.INI".
//
// The set-up is all-or-nothing: a new server is made in the scratch folder "mysql/data.setup" and
// becomes "mysql/data" only once its root password is set, checked and stored. A scratch folder
// found at the next run is an interrupted set-up: its server is stopped, the folder removed and
// the set-up done again.
#include <QString>

#include <functional>

namespace localserver {

/// True when something accepts TCP connections at host:port within `timeoutMs`.
bool serverAnswers(const QString& host, int port, int timeoutMs = 2000);

/// True when the host names this machine (localhost, 127.0.0.1, ::1).
bool isLocalHost(const QString& host);

/// A new random root password (24 letters and digits).
QString generatePassword();

/// Where the root password is kept, for the one time it is shown: "ABNEV.INI" of the program
/// folder, protected with the user's key file.
QString passwordNotice(const QString& programFolder);

struct Options {
    /// Set up the local server even when "ABNEV.INI" names a remote host (the user chose to);
    /// "ABNEV.INI" then points at it.
    bool forceLocal = false;
    /// Asked before a root password is set, with a generated one in `password`: the user keeps
    /// it or changes it (never empty). False cancels the set-up before anything is created.
    /// Without it the generated password is used.
    std::function<bool(QString& password)> choosePassword;
};

struct Result {
    bool ok = false;
    bool started = false;      // false: a server answered already
    bool passwordSet = false;  // a root password was set in this run (the one choosePassword gave)
    QString message;           // Hungarian, for the user; never holds the password
};

/// Makes sure a server answers at the host and port of "ABNEV.INI" in the program folder. When
/// none does and the host is this machine, starts the private server (setting it up first when it
/// does not exist yet, or finishing a set-up that was interrupted) and points "ABNEV.INI" at it.
/// A remote host that does not answer is left alone (the start-up then shows the server problem
/// window) unless `options.forceLocal` is set. An empty or relative program folder is refused.
Result ensureRunning(const QString& programFolder, const Options& options = {});

} // namespace localserver
