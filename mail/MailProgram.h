#pragma once
// Handing a mail to the desktop's mail program: `xdg-email` opens the user's mail program with a
// compose window holding the recipient, subject, body and attachments; the user sends from there.
#include "Launcher.h"
#include "SmtpClient.h"

#include <QString>

namespace email {

/// The path of `xdg-email` on the PATH, or empty when this desktop has none.
QString mailProgram();

/// The command line that opens the compose window. Recipients beginning with "CC:" or "BCC:"
/// (in any case) become copy and blind-copy recipients without the prefix.
launcher::Command mailProgramCommand(const QString& program, const Mail& mail);

} // namespace email
