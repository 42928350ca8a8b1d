#pragma once
// E-mailing a report: its pages, exported as HTM files, go as attachments of one plain-text mail
// straight to the SMTP server of Bilvora's "email.ini" (program folder), through the suite's SMTP
// client. A mail counts as sent only when the server accepted its data (250 after DATA).
#include "SmtpClient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace listerv::reportmail {

inline constexpr const char* kCaption = "E-mail";
inline constexpr const char* kSent = "Levél elküldve.";
inline constexpr const char* kFailed = "Nem sikerült a levél elküldése!";
inline constexpr const char* kDefaultSubject = "Lista küldés";

/// One report mail as the user writes it in the panel.
struct ReportMail {
    QString recipient;
    QString subject = QString::fromUtf8(kDefaultSubject);
    QString text;
    QStringList pages; ///< the HTM page files, in page order
};

/// "Melléklet: " + name + "0.htm", or for more pages name + "0.htm - " + name + last + ".htm"
/// (pages numbered from 0).
QString attachmentLine(const QString& name, int pageCount);

/// The text a new mail starts with: a blank line, "mellékeltem küldöm a(z) <name> listát.", a
/// blank line and the date and time `now`.
QString defaultText(const QString& name, const QDateTime& now);

/// The mail of `report` from `sender`: every page file attached under its own file name as HTML
/// (Windows-1250, as the HTM export writes it).
email::Mail buildMail(const ReportMail& report, const QString& sender);

struct SendResult {
    bool sent = false; ///< the server accepted the message data
    QString reason;    ///< why not, in Hungarian (empty when sent)
};

/// Sends `report` through the SMTP server of "email.ini" in `programFolder` (host, port, login,
/// the protected password, the trusted certificates; the sender is FELADO). `log` receives the
/// conversation (no password in it). Nothing is sent without a recipient, pages, a server or a
/// sender.
SendResult send(const QString& programFolder, const ReportMail& report, QStringList* log = nullptr);

} // namespace listerv::reportmail
