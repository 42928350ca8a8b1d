/*
 * Loads and saves the [INI] section of the connection file found in the program folder. read fills
 * each missing key with its default and, when the password could be read, hands the result to
 * write, so the file ends up complete. write stores the password protected and saves only when
 * something changed.
 */
#include "ConnectionFile.h"

#include "Clock.h"
#include "FileLookup.h"
#include "IniOverlay.h"
#include "SecretStore.h"

namespace connectionfile {

namespace {
const QString kSection = QStringLiteral("INI");

QString path(const QString& programFolder) {
    return findFile(programFolder, QString::fromLatin1(kFileName));
}
} // namespace

ConnectionSettings read(const QString& programFolder, QString* error) {
    IniFile ini = openSettingsFile(path(programFolder), programFolder, error);
    ConnectionSettings s;
    s.beginAbnev = ini.readString(kSection, QStringLiteral("BEGINABNEV"), QStringLiteral("blv"));
    // The default is built from the BEGINABNEV just read plus the current year padded to four
    // digits, so it must come after that line: prefix "blv" and year 987 give "blv0987".
    s.abnev = ini.readString(kSection, QStringLiteral("ABNEV"),
                             s.beginAbnev + QString::number(clock_::today().year()).rightJustified(4, QLatin1Char('0')));
    s.host = ini.readString(kSection, QStringLiteral("HOST"), QStringLiteral("Localhost"));
    s.port = ini.readString(kSection, QStringLiteral("PORT"), QStringLiteral("3306"));
    s.user = ini.readString(kSection, QStringLiteral("USER"), QStringLiteral("root"));
    s.passwordUnreadable = !secretstore::readProtected(ini, kSection, QStringLiteral("PSW"), &s.password);
    // A password that cannot be read back is left in the file as it is: writing it again would
    // lose it for the user whose key can read it.
    if (!s.passwordUnreadable) write(programFolder, s, error);
    return s;
}

bool write(const QString& programFolder, const ConnectionSettings& s, QString* error) {
    IniFile ini(path(programFolder));
    ini.writeString(kSection, QStringLiteral("BEGINABNEV"), s.beginAbnev);
    ini.writeString(kSection, QStringLiteral("ABNEV"), s.abnev);
    ini.writeString(kSection, QStringLiteral("HOST"), s.host);
    ini.writeString(kSection, QStringLiteral("PORT"), s.port);
    ini.writeString(kSection, QStringLiteral("USER"), s.user);
    // A failed password write returns before save() is called, together with the error from
    // writeProtected.
    if (!secretstore::writeProtected(ini, kSection, QStringLiteral("PSW"), s.password, error)) return false;
    // A file that already held every value is not written again.
    if (!ini.isModified()) return true;
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

} // namespace connectionfile
