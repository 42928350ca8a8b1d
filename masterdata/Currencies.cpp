/*
 * Reads and writes the currency list, one code per line, at the path findFile gives for the
 * program folder. Bytes are converted from and to Windows-1250. isForint only compares text and
 * never reads the file.
 */
#include "Currencies.h"

#include "CodePage.h"
#include "FileLookup.h"

#include <QFileInfo>
#include <QSaveFile>

namespace currencies {

bool isForint(const QString& code) {
    const QString c = code.trimmed();
    return c.compare(QLatin1String("HUF"), Qt::CaseInsensitive) == 0 || c.compare(QLatin1String("FT"), Qt::CaseInsensitive) == 0;
}

QString filePath(const QString& programFolder) { return findFile(programFolder, QString::fromLatin1(kFile)); }

QStringList read(const QString& programFolder, bool* exists) {
    QFile f(filePath(programFolder));
    // A folder with the file's name counts as missing, just as an unreadable file does.
    const bool found = QFileInfo(f.fileName()).isFile() && f.open(QIODevice::ReadOnly);
    if (exists) *exists = found;
    if (!found) return {};
    QString text = codepage::fromCp1250(f.readAll());
    // CR LF is replaced before a lone CR, so a Windows line end becomes one "\n" and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line end at the very end of the file adds no empty line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool write(const QString& programFolder, const QStringList& lines, QString* error) {
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed or
    // short write leaves the old list in place.
    QSaveFile f(filePath(programFolder));
    QByteArray bytes;
    for (const QString& l : lines) bytes += codepage::toCp1250(l) + "\r\n";
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    if (error) *error = f.errorString();
    return false;
}

} // namespace currencies
