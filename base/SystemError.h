#pragma once
// The reasons the system gives for a failure ("No such file or directory", "Read-only file
// system", "Not a zip archive"), which the C library, Qt and libzip word in English, in
// Hungarian for the messages that append them.
#include <QString>

class QFileDevice;

namespace syserror {

/// The Hungarian text of an errno code; a code without one gets the C library's text.
QString text(int errnoCode);

/// `message` with the system's English reasons in it (the C library's errno texts, Qt's file
/// errors, libzip's errors such as "Read error: No space left on device") put in Hungarian; the
/// rest of the message, and reasons not known here, stay as they are.
QString hungarian(const QString& message);

/// The Hungarian reason of a file's last error (its errorString()).
QString of(const QFileDevice& file);

} // namespace syserror
