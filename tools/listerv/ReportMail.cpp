/*
 * Builds and sends a report e-mail. Helpers compose the attachment line and the default body, and
 * buildMail turns the panel's ReportMail into an email::Mail. send first checks the recipient, the
 * pages and the settings read from the program folder, stopping at the first problem with a
 * reason. It then sends through email::sendMail, always writes the SMTP conversation log, and
 * turns a refused send into a message from the failure event.
 */
#include "ReportMail.h"

#include "EmailSettings.h"

#include <QFileInfo>

namespace listerv::reportmail {

QString attachmentLine(const QString& name, int pageCount) {
    // Zero or one page names only the first file; "list" with 3 pages gives "Melléklet: list0.htm
    // - list2.htm".
    QString line = QStringLiteral("Melléklet: ") + name + QStringLiteral("0.htm");
    if (pageCount > 1) line += QStringLiteral(" - ") + name + QString::number(pageCount - 1) + QStringLiteral(".htm");
    return line;
}

QString defaultText(const QString& name, const QDateTime& now) {
    return QStringLiteral("\nmellékeltem küldöm a(z) ") + name + QStringLiteral(" listát.\n\n") +
           now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

email::Mail buildMail(const ReportMail& report, const QString& sender) {
    email::Mail mail;
    // Addresses are trimmed; the subject and body go out as the user typed them.
    mail.sender = sender.trimmed();
    mail.recipient = report.recipient.trimmed();
    mail.subject = report.subject;
    mail.body = report.text;
    // The HTM export writes its pages in Windows-1250 (and says so in their META line).
    for (const QString& page : report.pages)
        mail.attachments << email::Attachment{QFileInfo(page).fileName(), page, "text/html; charset=windows-1250"};
    return mail;
}

SendResult send(const QString& programFolder, const ReportMail& report, QStringList* log) {
    const QString settingsName = QString::fromLatin1(email::kSettingsName);
    SendResult result;
    // The cheap checks come before the settings file is read, so an empty recipient or page list
    // never touches the file.
    if (report.recipient.trimmed().isEmpty()) {
        result.reason = QStringLiteral("Nincs megadva a címzett.");
        return result;
    }
    if (report.pages.isEmpty()) {
        result.reason = QStringLiteral("Nincs elküldhető lap.");
        return result;
    }
    QString error;
    const email::EmailSettings settings = email::readSettings(programFolder, email::EmailSettings{}, &error);
    if (!error.isEmpty()) {
        result.reason = error;
        return result;
    }
    if (settings.host.trimmed().isEmpty()) {
        result.reason = QStringLiteral("Az \"%1\" állományban nincs megadva a levelező szerver (HOST).").arg(settingsName);
        return result;
    }
    if (settings.sender.isEmpty()) {
        result.reason = QStringLiteral("Az \"%1\" állományban nincs megadva a feladó (FELADO).").arg(settingsName);
        return result;
    }
    // An unreadable stored password blocks the send only when a user id asks for a login; with an
    // empty user id the send goes on.
    if (settings.passwordUnreadable && !settings.userId.trimmed().isEmpty()) {
        result.reason = QStringLiteral("Az \"%1\" állományban tárolt jelszót ez a felhasználó nem tudja "
                                       "olvasni; adja meg újra a Bilvora e-mail ablakában.")
                            .arg(settingsName);
        return result;
    }

    email::SmtpServer server;
    server.host = settings.host.trimmed();
    server.port = settings.port;
    server.userId = settings.userId.trimmed();
    server.password = settings.password;
    server.caFile = settings.caFile;
    QStringList conversation;
    const email::SmtpResult sent = email::sendMail(server, buildMail(report, settings.sender), &conversation);
    // The conversation of the last send, as Bilvora keeps it; a log that cannot be written does
    // not change the outcome of the send.
    email::writeLog(programFolder, conversation);
    if (log) *log = conversation;
    result.sent = sent.accepted;
    if (!result.sent) {
        result.reason = email::eventMessage(sent.event, server, sent.detail);
        // When the failure event has no message of its own, the generic failure message is used.
        if (result.reason.isEmpty()) result.reason = email::eventMessage(email::SmtpEvent::Failure, server);
    }
    return result;
}

} // namespace listerv::reportmail
