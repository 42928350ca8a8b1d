/*
 * Reads and writes Windows-1250 line files. read decodes the whole file and splits it by hand on
 * CR, LF and CR LF. write encodes each line, appends CR LF, and replaces the file through
 * QSaveFile.
 */
#include "PlainLines.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace plainlines {

bool read(const QString& path, QStringList* lines, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("A(z) \"%1\" fájl nem olvasható: %2").arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    const QString text = codepage::fromCp1250(f.readAll());
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        result.append(text.mid(start, i - start));
        // A CR directly followed by LF counts as one line end. For example, "a\r\nb" gives "a" and
        // "b", while "a\r\rb" gives "a", "" and "b".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // Only text after the last line end adds a line. A trailing CR LF adds no empty line, and an
    // empty file gives no lines.
    if (start < text.size()) result.append(text.mid(start));
    if (lines) *lines = result;
    return true;
}

bool write(const QString& path, const QStringList& lines, QString* error) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += codepage::toCp1250(line) + "\r\n";
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and commit replaces the target only when all of it was
    // written, so a failed write leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("A(z) \"%1\" fájl nem írható: %2").arg(QFileInfo(path).fileName(), f.errorString());
        return false;
    }
    return true;
}

} // namespace plainlines
