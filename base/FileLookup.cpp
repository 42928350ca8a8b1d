/*
 * Resolves a path one component at a time. Each step first tries the exact name, then lists the
 * folder and takes the first case-insensitive match in sorted order. Once a component is missing,
 * the remaining components are joined as given, so the caller gets a path it can create. "." and
 * ".." are joined without any lookup.
 */
#include "FileLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList components(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become '/' and empty parts are dropped, so "a\b//c" gives a, b, c.
    return n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString join(const QString& base, const QString& part) {
    if (base.isEmpty()) return part;
    if (base.endsWith(QLatin1Char('/'))) return base + part;
    return base + QLatin1Char('/') + part;
}

/// The entry of `dir` named `part` in any capitalisation, or an empty string.
QString matchEntry(const QString& dir, const QString& part) {
    const QString here = dir.isEmpty() ? QStringLiteral(".") : dir;
    if (QFileInfo::exists(join(here, part))) return part; // the usual case: no listing needed
    const QStringList entries = QDir(here).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(part, Qt::CaseInsensitive) == 0) return e;
    return {};
}

QString walk(QString result, const QStringList& parts) {
    bool found = true;
    for (const QString& part : parts) {
        // After the first miss, found stays false, so no later component is looked up in a folder
        // that does not exist.
        if (found && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString entry = matchEntry(result, part);
            if (entry.isEmpty()) {
                found = false;
                result = join(result, part);
            } else {
                result = join(result, entry);
            }
        } else {
            result = join(result, part);
        }
    }
    return result;
}

bool isAbsolute(const QString& name) {
    return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'));
}

} // namespace

QString findFile(const QString& folder, const QString& name) {
    if (isAbsolute(name)) return findFile(name);
    return walk(folder, components(name));
}

QString findFile(const QString& path) {
    // For an absolute path the walk starts at "/", which join() does not double; for a relative
    // one it starts empty, so the result stays relative.
    return walk(isAbsolute(path) ? QStringLiteral("/") : QString(), components(path));
}
