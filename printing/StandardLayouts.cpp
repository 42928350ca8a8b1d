/*
 * Restores the built-in layouts into a folder. Each missing one is read from the program's
 * resources and written and synced to a hidden temporary file beside the target. It then gets its
 * final name by a hard link, or by a rename where links are refused. ensureStandardLayouts runs
 * this for each of standardLayoutNames() and collects the failures' messages.
 */
#include "StandardLayouts.h"
#include "SystemError.h"

#include "FileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace printing {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

} // namespace

QStringList standardLayoutNames() { return {QStringLiteral("SZLA.FRM"), QStringLiteral("BORI.FRM")}; }

bool ensureStandardLayout(const QString& folder, const QString& name, QString* error) {
    // A file that findFile reports as existing is left as it is and counts as success.
    if (QFileInfo::exists(findFile(folder, name))) return true;
    const QString target = QDir(folder).filePath(name);
    auto failed = [&](const QString& reason) {
        setError(error, QStringLiteral("A(z) \"%1\" számlakép nem hozható létre: %2")
                            .arg(QDir::toNativeSeparators(target), reason));
        return false;
    };
    QFile source(QStringLiteral(":/layouts/") + name);
    if (!source.open(QIODevice::ReadOnly)) return failed(QStringLiteral("nincs a programban"));
    const QByteArray bytes = source.readAll();

    // The temporary file stays in the target folder so that the link or rename remains on one file
    // system; QTemporaryFile replaces the XXXXXX with a unique suffix.
    QTemporaryFile temp(QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".XXXXXX")));
    if (!temp.open()) return failed(temp.errorString());
    // The bytes reach the disk before the file gets its name, so the name never shows a partial
    // copy.
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return failed(temp.errorString());
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // A hard link gives the complete file its name only when no file has that name meanwhile
    // (a rename would replace one); the temporary name goes with `temp`.
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(target);
    // EEXIST means another file took the name meanwhile; that file is kept and the call succeeds.
    // After a link, `temp` removes only its own temporary name.
    if (::link(from.constData(), to.constData()) == 0 || errno == EEXIST) return true;
    const int linkError = errno;
    // File systems without hard links: the rename, with the name checked just before.
    if (linkError == EPERM || linkError == EOPNOTSUPP) {
        if (QFileInfo::exists(target)) return true;
        if (::rename(from.constData(), to.constData()) == 0) {
            // After the rename the temporary name no longer exists, so `temp` must not try to
            // remove it.
            temp.setAutoRemove(false);
            return true;
        }
        return failed(syserror::text(errno));
    }
    return failed(syserror::text(linkError));
}

QStringList ensureStandardLayouts(const QString& folder) {
    QStringList errors;
    for (const QString& name : standardLayoutNames()) {
        QString error;
        if (!ensureStandardLayout(folder, name, &error)) errors << error;
    }
    return errors;
}

} // namespace printing
