#pragma once
// Sending one mail straight to an SMTP server (libcurl): STARTTLS when the server offers
// it, SMTPS on port 465, login with the user id when one is given, the message built here as MIME
// (plain-text body, base64 attachments), and the conversation kept as a log in which no password
// and no login exchange appears. A mail counts as sent only when the server accepted its data
// (250 after DATA).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace email {

/// The local program name the mail carries (X-Mailer).
inline constexpr const char* kProgramName = "Qardo Bt. Bilvora";

struct SmtpServer {
    QString host;
    int port = 25;
    QString userId; ///< empty: no login
    QString password;
    QString caFile; ///< certificates to trust besides the system's; empty: the system's only
    int timeoutSeconds = 30;
};

struct Attachment {
    QString name; ///< the name the recipient sees
    QString path; ///< the file sent
    QByteArray contentType = "application/octet-stream";
};

struct Mail {
    QString sender;
    QString recipient;
    QString subject;
    QString body;
    QList<Attachment> attachments;
};

/// What went wrong, one message each (see eventMessage).
enum class SmtpEvent {
    None,
    ConnectionRequired,   ///< connected, but the connection broke or could not be secured
    ConnectionFailed,     ///< no connection to the server
    InvalidHost,          ///< the host name is empty, malformed or unknown
    AuthenticationFailed, ///< the server refused the login
    RecipientNotFound,    ///< the server refused the recipient
    HeaderIncomplete,     ///< the server refused the sender
    Failure,              ///< anything else, the data refused included
    AttachmentNotFound,   ///< an attachment file cannot be read
    CaBundleUnreadable,   ///< the trusted certificates (CA bundle) are missing or unreadable
};

struct SmtpResult {
    bool accepted = false; ///< the server answered 250 to the message data
    SmtpEvent event = SmtpEvent::None;
    QString detail; ///< AttachmentNotFound: the file name; CaBundleUnreadable: the bundle's path
    QString reason; ///< the client library's own words, for the log
};

/// The Hungarian message of an event ("HIBA!" box).
QString eventMessage(SmtpEvent event, const SmtpServer& server, const QString& detail = {});

/// The message as sent: `header` the header lines (without the blank line after them), `bytes`
/// the whole message with CR LF line ends. False, with the name in `missing`, when an attachment
/// file cannot be read.
bool buildMessage(const Mail& mail, QByteArray* header, QByteArray* bytes, QString* missing);

/// Sends `mail` through `server`. `log` receives the conversation: the client's status lines,
/// the server's answers and the commands sent (login data replaced by "****"), and, when the
/// message data starts, two empty lines, "** FINALHEADER BEGIN **", the header lines,
/// "** FINALHEADER END **" and two empty lines.
SmtpResult sendMail(const SmtpServer& server, const Mail& mail, QStringList* log);

/// A login (a user id given) goes only over an encrypted connection (STARTTLS or SMTPS), so the
/// password never crosses the network in clear; a relay on this machine (loopback) is exempt.
bool loginNeedsTls(const QString& host, const QString& userId);

} // namespace email
