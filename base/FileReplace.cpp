#include "FileReplace.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace filereplace {

namespace {

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

bool renameOver(const QString& from, const QString& target, QString* error) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) == 0) return true;
    setError(error, syserror::text(errno));
    return false;
}

} // namespace

bool copyReplacing(const QString& source, const QString& target, QString* error) {
    if (!QFileInfo(source).isFile()) {
        setError(error, QStringLiteral("not a file: ") + source);
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, syserror::of(in));
        return false;
    }
    const QFileInfo targetInfo(target);
    // A hidden name in the target's folder, so that the rename stays on one file system.
    QTemporaryFile temp(targetInfo.absoluteDir().filePath(QLatin1Char('.') + targetInfo.fileName() +
                                                          QStringLiteral(".XXXXXX")));
    if (!temp.open()) {
        setError(error, syserror::of(temp));
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            setError(error, syserror::of(in));
            return false; // the temporary file goes with `temp`
        }
        if (n == 0) break;
        if (temp.write(buffer, n) != n) {
            setError(error, syserror::of(temp));
            return false;
        }
    }
    // On disk before the rename makes it the target: a power loss must not leave an empty file.
    if (!temp.flush() || ::fsync(temp.handle()) != 0) {
        setError(error, syserror::of(temp));
        return false;
    }
    temp.setPermissions(in.permissions());
    if (!renameOver(temp.fileName(), target, error)) return false;
    temp.setAutoRemove(false); // it is the target now
    return true;
}

bool copyIfMissing(const QString& source, const QString& target, QString* error) {
    if (QFileInfo::exists(target)) return true;
    return copyReplacing(source, target, error);
}

bool moveReplacing(const QString& from, const QString& target, QString* error) {
    return renameOver(from, target, error);
}

} // namespace filereplace
