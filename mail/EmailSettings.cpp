/*
 * Reads and writes the mail settings, the last message body and the send log of a program folder.
 * Settings go through an IniFile at the path findFile gives for "email.ini". The body is kept as
 * Windows-1250 text with CRLF line ends and the log as UTF-8 lines. Both are written whole through
 * writeWhole.
 */
#include "EmailSettings.h"

#include "CodePage.h"
#include "FileLookup.h"
#include "IniOverlay.h"
#include "SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace email {

namespace {
const QString kSection = QStringLiteral("EMAIL");

QString settingsPath(const QString& programFolder) {
    return findFile(programFolder, QString::fromLatin1(kSettingsName));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open or
// a short write leaves the old file as it was.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}
} // namespace

QString defaultBody() {
    return QStringLiteral("A számla a levél mellékletében található.");
}

EmailSettings readSettings(const QString& programFolder, const EmailSettings& defaults, QString* error) {
    const IniFile ini = openSettingsFile(settingsPath(programFolder), programFolder, error);
    // Starting from a copy of defaults means a missing PSW leaves both password and
    // passwordUnreadable as the caller passed them.
    EmailSettings s = defaults;
    s.sender = ini.readString(kSection, QStringLiteral("FELADO"), defaults.sender).trimmed();
    s.subject = ini.readString(kSection, QStringLiteral("TARGY"), defaults.subject);
    s.host = ini.readString(kSection, QStringLiteral("HOST"), defaults.host);
    s.userId = ini.readString(kSection, QStringLiteral("USERID"), defaults.userId);
    s.port = ini.readInteger(kSection, QStringLiteral("PORT"), defaults.port);
    s.useMailProgram = ini.readBool(kSection, QStringLiteral("MAPI"), defaults.useMailProgram);
    s.caFile = ini.readString(kSection, QStringLiteral("CAFILE"), defaults.caFile);
    // A protected value that cannot be read sets passwordUnreadable, which makes writeSettings
    // leave PSW untouched.
    if (ini.valueExists(kSection, QStringLiteral("PSW")))
        s.passwordUnreadable = !secretstore::readProtected(ini, kSection, QStringLiteral("PSW"), &s.password);
    return s;
}

bool writeSettings(const QString& programFolder, const EmailSettings& s, QString* error) {
    IniFile ini(settingsPath(programFolder));
    ini.writeString(kSection, QStringLiteral("FELADO"), s.sender.trimmed());
    ini.writeString(kSection, QStringLiteral("TARGY"), s.subject);
    ini.writeString(kSection, QStringLiteral("HOST"), s.host);
    ini.writeInteger(kSection, QStringLiteral("PORT"), s.port);
    ini.writeString(kSection, QStringLiteral("USERID"), s.userId);
    ini.writeBool(kSection, QStringLiteral("MAPI"), s.useMailProgram);
    // An empty CA file adds no key to the file, but it does clear a key that is already there.
    if (!s.caFile.isEmpty() || ini.valueExists(kSection, QStringLiteral("CAFILE")))
        ini.writeString(kSection, QStringLiteral("CAFILE"), s.caFile);
    if (!s.passwordUnreadable && !secretstore::writeProtected(ini, kSection, QStringLiteral("PSW"), s.password, error))
        return false;
    // When the IniFile reports no change, the file is not written again.
    if (!ini.isModified()) return true;
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

QString bodyPath(const QString& programFolder) {
    return QDir::cleanPath(
        QFileInfo(findFile(programFolder, QString::fromLatin1(kBodyName))).absoluteFilePath());
}

QString readBody(const QString& programFolder, const QString& fallback) {
    QFile f(bodyPath(programFolder));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return fallback;
    return codepage::fromCp1250(f.readAll());
}

bool writeBody(const QString& programFolder, const QString& body) {
    QString text = body;
    // Converting to LF first keeps existing CRLF pairs from doubling: a\r\nb\nc becomes a\nb\nc
    // and then a\r\nb\r\nc.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return writeWhole(bodyPath(programFolder), codepage::toCp1250(text));
}

bool writeLog(const QString& programFolder, const QStringList& lines) {
    QByteArray bytes;
    // Every line, the last one included, ends in CRLF, so an empty list writes an empty file.
    for (const QString& l : lines)
        bytes += l.toUtf8() + "\r\n";
    return writeWhole(findFile(programFolder, QString::fromLatin1(kLogName)), bytes);
}

} // namespace email
