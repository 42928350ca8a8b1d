/*
 * Reads and writes section [NAV] through two tables that pair each INI key with a member pointer,
 * so one loop per table covers every field. Plain values are read and written trimmed; the
 * password and the two keys go through the protected form of secretstore. Reading clears
 * secretsReadable when any secret cannot be opened, and writing then leaves all three secrets out.
 */
#include "NavSettings.h"

#include "IniFile.h"
#include "SecretStore.h"
#include "Tini.h"

#include <utility>

namespace nav {

namespace {

// Every key with its member, in the order they are written.
const std::pair<const char*, QString NavSettings::*> kKeys[] = {
    {"ORSZAG", &NavSettings::countryCode},
    {"IRSZ", &NavSettings::postalCode},
    {"TELEPULES", &NavSettings::city},
    {"KOZTERULET", &NavSettings::streetName},
    {"KOZTERULETJELLEG", &NavSettings::streetType},
    {"HAZSZAM", &NavSettings::number},
    {"EPULET", &NavSettings::building},
    {"LEPCSOHAZ", &NavSettings::staircase},
    {"EMELET", &NavSettings::floor},
    {"AJTO", &NavSettings::door},
    {"CIM", &NavSettings::addressLine},
    {"SOFTWAREID", &NavSettings::softwareId},
    {"SOFTWARENAME", &NavSettings::softwareName},
    {"SOFTWAREOPERATION", &NavSettings::softwareOperation},
    {"SOFTWAREMAINVERSION", &NavSettings::softwareMainVersion},
    {"SOFTWAREDEVNAME", &NavSettings::softwareDevName},
    {"SOFTWAREDEVCONTACT", &NavSettings::softwareDevContact},
    {"SOFTWAREDEVCOUNTRYCODE", &NavSettings::softwareDevCountryCode},
    {"SOFTWAREDEVTAXNUMBER", &NavSettings::softwareDevTaxNumber},
    {"LOGIN", &NavSettings::login},
    {"VEGPONT", &NavSettings::endpoint},
};

// The secrets, kept protected in the file.
const std::pair<const char*, QString NavSettings::*> kSecrets[] = {
    {"JELSZO", &NavSettings::password},
    {"ALAIROKULCS", &NavSettings::signingKey},
    {"CSEREKULCS", &NavSettings::exchangeKey},
};

} // namespace

QString navSettingsPath(const QString& programFolder, const QString& companyFolder) {
    return Tini::mainIniPath(programFolder, companyFolder);
}

NavSettings readNavSettings(const QString& iniPath) {
    const IniFile ini(iniPath);
    const QString section = QLatin1String(kNavSection);
    NavSettings s;
    // Each value is trimmed, so spaces typed around it in the file are dropped on reading.
    for (const auto& [key, member] : kKeys) s.*member = ini.readString(section, QLatin1String(key)).trimmed();
    for (const auto& [key, member] : kSecrets)
        if (!secretstore::readProtected(ini, section, QLatin1String(key), &(s.*member))) s.secretsReadable = false;
    return s;
}

bool writeNavSettings(const QString& iniPath, const NavSettings& settings, QString* error) {
    IniFile ini(iniPath);
    const QString section = QLatin1String(kNavSection);
    // Plain values are set first, whatever the secrets' state, so the address and software data
    // can still be saved by a user whose key opens no secret.
    for (const auto& [key, member] : kKeys) ini.writeString(section, QLatin1String(key), (settings.*member).trimmed());
    // A secret read unreadable is not written back: its stored form stays for the user who can
    // open it.
    if (settings.secretsReadable)
        for (const auto& [key, member] : kSecrets)
            if (!secretstore::writeProtected(ini, section, QLatin1String(key), settings.*member, error)) return false;
    // A secret that fails to be written returns false before this call, so save is never reached
    // for it.
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

} // namespace nav
