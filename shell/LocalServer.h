#pragma once
// The private MariaDB server of a workstation: set up under the program folder ("mysql") on
// 127.0.0.1 at a port of its own (never the system server's 3306 or its data folder), with a
// root password generated once and stored protected in "ABNEV.INI".
#include <QString>

namespace localserver {

/// True when something accepts TCP connections at host:port within `timeoutMs`.
bool serverAnswers(const QString& host, int port, int timeoutMs = 2000);

/// True when the host names this machine (localhost, 127.0.0.1, ::1).
bool isLocalHost(const QString& host);

struct Result {
    bool ok = false;
    bool started = false;  // false: a server answered already
    QString message;       // Hungarian, for the user
};

/// Makes sure a server answers at the host and port of "ABNEV.INI" in the program folder. When
/// none does and the host is this machine, starts the private server (setting it up first when it
/// does not exist yet) and points "ABNEV.INI" at it. A remote host that does not answer is left
/// alone (the start-up then shows the server problem window), unless `forceLocal` asks for the
/// local server anyway (the user chose to set it up); "ABNEV.INI" then points at it.
Result ensureRunning(const QString& programFolder, bool forceLocal = false);

} // namespace localserver
