#include "NavSettings.h"

#include "IniFile.h"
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
};

} // namespace

QString navSettingsPath(const QString& programFolder, const QString& companyFolder) {
    return Tini::mainIniPath(programFolder, companyFolder);
}

NavSettings readNavSettings(const QString& iniPath) {
    const IniFile ini(iniPath);
    const QString section = QLatin1String(kNavSection);
    NavSettings s;
    for (const auto& [key, member] : kKeys) s.*member = ini.readString(section, QLatin1String(key)).trimmed();
    return s;
}

bool writeNavSettings(const QString& iniPath, const NavSettings& settings, QString* error) {
    IniFile ini(iniPath);
    const QString section = QLatin1String(kNavSection);
    for (const auto& [key, member] : kKeys) ini.writeString(section, QLatin1String(key), (settings.*member).trimmed());
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

} // namespace nav
