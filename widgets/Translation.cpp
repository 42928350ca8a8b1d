/*
 * Translates interface texts through INI files that grow themselves: looking up a missing key
 * writes the current text as its value and marks the file for saving. Message texts share one
 * "Strings.lng" held in a process-wide cache. That file is opened on first use, reopened when the
 * translation folder changes and saved when the application quits.
 */
#include "Translation.h"

#include "AppContext.h"
#include "FileLookup.h"
#include "HandlingStyle.h"
#include "ProgramFolder.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace translation {

bool enabled() {
    const StartUpResult* c = appContext();
    return c && c->style.customAppearance;
}

QString folder(const HandlingStyle& style, const QString& programFolder) {
    return style.translationFolder.isEmpty() ? programFolder : style.translationFolder;
}

LngFile::LngFile(const QString& path) : ini_(path) {}

QString LngFile::lookup(const QString& key, const QString& current) {
    // "@" marks a missing key, as the translation files have always been read.
    const QString found = ini_.readString(QString::fromLatin1(kSection), key, QStringLiteral("@"));
    // "@" is read back both for a missing key and for a key whose value really is "@".
    // valueExists() tells the two apart, so the stored "@" is returned.
    if (found != QLatin1String("@") || ini_.valueExists(QString::fromLatin1(kSection), key)) return found;
    ini_.writeString(QString::fromLatin1(kSection), key, current);
    added_ = true;
    return current;
}

bool LngFile::save() {
    if (!added_) return true;
    QDir().mkpath(QFileInfo(ini_.fileName()).absolutePath());
    if (!ini_.save()) return false;
    // The flag is cleared only after a successful write, so a failed save is tried again on the
    // next call.
    added_ = false;
    return true;
}

namespace {

struct Strings {
    QString path;
    std::unique_ptr<LngFile> file;
};

Strings& strings() {
    static Strings s;
    return s;
}

QString escape(QString s) {
    // Backslashes are escaped first, so the backslashes added for line breaks are not doubled. A
    // line break becomes a backslash followed by "n".
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

QString unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Unknown sequences and a trailing backslash are copied unchanged.
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(i + 1);
            if (n == QLatin1Char('n') || n == QLatin1Char('r') || n == QLatin1Char('\\')) {
                out += n == QLatin1Char('n') ? QLatin1Char('\n') : n == QLatin1Char('r') ? QLatin1Char('\r') : n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString text(const QString& message) {
    const StartUpResult* c = appContext();
    if (!c || !c->style.customAppearance) return message;
    // The file keeps keys and values trimmed: blanks around the text stay around the translation.
    const QString core = message.trimmed();
    if (core.isEmpty() || core.contains(QLatin1Char('=')) || core.startsWith(QLatin1Char('[')) ||
        core.startsWith(QLatin1Char(';')))
        return message;
    const QString dir = folder(c->style, c->programFolder);
    Strings& s = strings();
    if (!s.file || s.path != dir) {
        // When the folder changes, the texts added to the previous file are saved before that file
        // is dropped.
        if (s.file) saveStrings();
        QDir().mkpath(dir);
        s.path = dir;
        s.file = std::make_unique<LngFile>(findFile(dir, QString::fromLatin1(kStringsFile)));
        // Written once, when the program ends.
        static bool hooked = false;
        if (auto* app = QCoreApplication::instance(); app && !hooked) {
            hooked = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { saveStrings(); });
        }
    }
    const QString key = escape(core);
    const QString translated = unescape(s.file->lookup(key, key));
    // The core text is found right after the leading blanks: "  Save " gives lead 2, and the
    // result is "  " + translation + " ".
    const qsizetype lead = message.indexOf(core);
    return message.left(lead) + translated + message.mid(lead + core.size());
}

QString message(const QString& text) {
    if (text.startsWith(QLatin1String("MySQL Error "))) return text;
    return translation::text(text);
}

void routePrompts() { prompt::setTranslator(&translation::message); }

bool saveStrings() {
    Strings& s = strings();
    return !s.file || s.file->save();
}

void resetStrings() {
    Strings& s = strings();
    s.file.reset();
    s.path.clear();
}

} // namespace translation
