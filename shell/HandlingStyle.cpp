/*
 * Reads and writes the nine-line handling style file. read starts from the defaults and keeps them
 * when the file is absent. Otherwise it applies lines by position and stops at the first bad one
 * with a Hungarian message from badLine. write always emits all nine lines in the order read
 * expects. translationFile and stringsFile look up names in the style's translation folder.
 */
#include "HandlingStyle.h"

#include "FileLookup.h"
#include "PlainLines.h"

#include <QFileInfo>

namespace handlingstyle {

namespace {

const QString kName = QString::fromLatin1(kFileName);

QString badLine(int number, const QString& text) {
    return QStringLiteral("Hibás adat a(z) \"%1\" fájl %2. sorában: \"%3\"").arg(kName).arg(number).arg(text);
}

} // namespace

HandlingStyle defaults(const QString& programFolder) {
    HandlingStyle s;
    s.translationFolder = programFolder;
    return s;
}

bool read(const QString& programFolder, HandlingStyle& style, QString* error) {
    // The reset comes first so that fields beyond a short file keep their defaults. On a bad line,
    // the lines before it have already been applied to `style`.
    style = defaults(programFolder);
    const QString path = findFile(programFolder, kName);
    if (!QFileInfo(path).exists()) return true;
    QStringList lines;
    if (!plainlines::read(path, &lines, error)) return false;

    TColor* const colours[] = {&style.normalBackground, &style.auxiliaryBackground, &style.messageBackground,
                               &style.normalText,       &style.auxiliaryText,       &style.messageText};
    // Lines after the ninth are ignored, and a shorter file simply ends the loop early.
    for (int i = 0; i < lines.size() && i < 9; ++i) {
        const QString& line = lines[i];
        const QString t = line.trimmed();
        const int number = i + 1;
        if (number == 1) {
            if (t.isEmpty()) continue;
            bool ok = false;
            const int v = t.toInt(&ok, 10);
            if (!ok) {
                if (error) *error = badLine(number, line);
                return false;
            }
            style.enterStyle = v;
        } else if (number == 2) {
            style.translationFolder = line;
        } else if (number <= 8) {
            if (t.isEmpty()) continue;
            if (!platformcolor::parse(t, colours[number - 3])) {
                if (error) *error = badLine(number, line);
                return false;
            }
        } else {
            style.customAppearance = t.startsWith(QLatin1Char('I'));
        }
    }
    return true;
}

bool write(const QString& programFolder, const HandlingStyle& s, QString* error) {
    const QStringList lines = {
        QString::number(s.enterStyle),
        s.translationFolder,
        platformcolor::toText(s.normalBackground),
        platformcolor::toText(s.auxiliaryBackground),
        platformcolor::toText(s.messageBackground),
        platformcolor::toText(s.normalText),
        platformcolor::toText(s.auxiliaryText),
        platformcolor::toText(s.messageText),
        s.customAppearance ? QStringLiteral("I") : QStringLiteral("N"),
    };
    // Uses the same lookup as read, so the file read is the one overwritten.
    return plainlines::write(findFile(programFolder, kName), lines, error);
}

QString translationFile(const HandlingStyle& style, const QString& windowName) {
    return findFile(style.translationFolder, windowName + QStringLiteral(".lng"));
}

QString stringsFile(const HandlingStyle& style) {
    return findFile(style.translationFolder, QStringLiteral("Strings.lng"));
}

} // namespace handlingstyle
