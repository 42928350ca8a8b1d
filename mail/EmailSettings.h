#pragma once
// The e-mail settings of the program folder: "email.ini" (section [EMAIL], with its update
// overlays "email_add.ini" and "email_upd.ini"), the message body last used "email.txt" and the
// conversation of the last SMTP send "email.log".
#include <QString>
#include <QStringList>

namespace email {

inline constexpr const char* kSettingsName = "email.ini";
inline constexpr const char* kBodyName = "email.txt";
inline constexpr const char* kLogName = "email.log";

struct EmailSettings {
    QString sender;                             ///< FELADO (trimmed)
    QString subject = QStringLiteral("Számla"); ///< TARGY
    QString host;                               ///< HOST
    int port = 25;                              ///< PORT
    QString userId;                             ///< USERID, empty for none
    QString password;                           ///< PSW, stored protected, in clear in memory only
    bool useMailProgram = true;                 ///< MAPI: "I" the desktop's mail program, "N" direct SMTP
    QString caFile; ///< CAFILE: certificates to trust besides the system's (optional)
    /// PSW held a protected value that this user's key cannot read: it is kept in the file.
    bool passwordUnreadable = false;
};

/// The default body of a new message.
QString defaultBody();

/// Reads "email.ini" of `programFolder` (overlays applied first); every key missing or unreadable
/// keeps its value in `defaults` (the port also when it is not a number).
EmailSettings readSettings(const QString& programFolder, const EmailSettings& defaults,
                           QString* error = nullptr);
/// Writes every key into "email.ini"; the password only protected (an empty one as empty). A
/// password that could not be read back is left as it stands. False, with `error`, when the file
/// cannot be written or the password cannot be protected.
bool writeSettings(const QString& programFolder, const EmailSettings& settings, QString* error = nullptr);

/// The body kept in "email.txt" (Windows-1250), or `fallback` when the file does not exist.
QString readBody(const QString& programFolder, const QString& fallback);
/// Writes the body into "email.txt" whole. False when it cannot be written.
bool writeBody(const QString& programFolder, const QString& body);
/// The full path of "email.txt" (as found on disk, or as it will be created).
QString bodyPath(const QString& programFolder);
/// Replaces "email.log" with `lines`. False when it cannot be written.
bool writeLog(const QString& programFolder, const QStringList& lines);

} // namespace email
