/*
 * Finds which of drives A and B a path belongs to, either from a leading "A:"/"B:" or from lying
 * under that drive's folder. resolve rewrites the letter form onto the folder, and rootOf combines
 * driveOf with folder.
 */
#include "FloppyDrives.h"

#include <QDir>

namespace {

// Only A and B count, so "C:\x" yields a null QChar and is treated as an ordinary path.
QChar letterPrefix(const QString& path) {
    if (path.size() < 2 || path[1] != QLatin1Char(':')) return {};
    const QChar c = path[0].toUpper();
    return c == QLatin1Char('A') || c == QLatin1Char('B') ? c : QChar();
}

bool inside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString p = QDir::cleanPath(QDir(path).absolutePath());
    const QString f = QDir::cleanPath(QDir(folder).absolutePath());
    // The added slash keeps "/media/floppy1" from matching the folder "/media/floppy". cleanPath
    // drops trailing slashes, so the endsWith branch matters only for the root "/".
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

} // namespace

FloppyDrives::FloppyDrives() : a_(QStringLiteral("/media/floppy")), b_(QStringLiteral("/media/floppy1")) {}

void FloppyDrives::setFolder(QChar letter, const QString& folder) {
    (letter.toUpper() == QLatin1Char('B') ? b_ : a_) = folder;
}

QString FloppyDrives::folder(QChar letter) const {
    return letter.toUpper() == QLatin1Char('B') ? b_ : a_;
}

QChar FloppyDrives::driveOf(const QString& path) const {
    const QChar c = letterPrefix(path);
    if (!c.isNull()) return c;
    // An empty path would become the current directory in inside(), which could lie under a drive
    // folder.
    if (path.isEmpty()) return {};
    if (inside(path, a_)) return QLatin1Char('A');
    if (inside(path, b_)) return QLatin1Char('B');
    return {};
}

QString FloppyDrives::resolve(const QString& path) const {
    const QChar c = letterPrefix(path);
    if (c.isNull() || folder(c).isEmpty()) return path;
    // "A:\MENTES\X.SPL": the drive's own paths may be written with backslashes.
    QString rest = path.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Dropping every leading slash makes "A:\X", "A:/X" and "A:X" all give "<folder>/X".
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return QDir::cleanPath(folder(c) + QLatin1Char('/') + rest);
}

QString FloppyDrives::rootOf(const QString& path) const {
    const QChar c = driveOf(path);
    return c.isNull() ? QString() : folder(c);
}
