/*
 * Builds the command line that hands a message to the desktop mail program, xdg-email, found on
 * the PATH. mailProgram returns an empty path when the program is not there.
 */
#include "MailProgram.h"

#include <QStandardPaths>

namespace email {

QString mailProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

launcher::Command mailProgramCommand(const QString& program, const Mail& mail) {
    launcher::Command c;
    c.program = program;
    c.args << QStringLiteral("--utf8") << QStringLiteral("--subject") << mail.subject
           << QStringLiteral("--body") << mail.body;
    for (const Attachment& a : mail.attachments)
        c.args << QStringLiteral("--attach") << a.path;
    QString to = mail.recipient.trimmed();
    // An address is never read as an option of the program.
    auto address = [](const QString& a) {
        return a.startsWith(QLatin1Char('-')) ? QStringLiteral("mailto:") + a : a;
    };
    // Only one recipient is passed. A leading BCC: or CC: (in any case) picks the option, so "cc:
    // -a@b" gives --cc mailto:-a@b.
    if (to.startsWith(QStringLiteral("BCC:"), Qt::CaseInsensitive))
        c.args << QStringLiteral("--bcc") << address(to.mid(4).trimmed());
    else if (to.startsWith(QStringLiteral("CC:"), Qt::CaseInsensitive))
        c.args << QStringLiteral("--cc") << address(to.mid(3).trimmed());
    else
        c.args << address(to);
    return c;
}

} // namespace email
