#pragma once
// "ABNEV.INI": the server connection and the current company database, section [INI].
#include <QString>

struct ConnectionSettings {
    QString beginAbnev;  // BEGINABNEV: prefix of every company database of this installation
    QString abnev;       // ABNEV: the company database to open
    QString host;        // HOST
    QString port;        // PORT
    QString user;        // USER
    QString password;    // PSW, in clear in memory only
    /// True when PSW held a protected value that could not be read back (other user's key).
    bool passwordUnreadable = false;
};

namespace connectionfile {

inline constexpr const char* kFileName = "ABNEV.INI";

/// Reads "ABNEV.INI" of the program folder (update overlays applied first), completes it with
/// the defaults (BEGINABNEV "blv", ABNEV the prefix and the current year, HOST "Localhost", PORT
/// "3306", USER "root", PSW empty) and writes all six keys back, the password protected.
/// `error` receives the reason when the file cannot be written.
ConnectionSettings read(const QString& programFolder, QString* error = nullptr);

/// Writes the six keys into "ABNEV.INI" of the program folder; the password is stored protected
/// and never in clear. False, with `error`, when the file cannot be written.
bool write(const QString& programFolder, const ConnectionSettings& settings, QString* error = nullptr);

} // namespace connectionfile
