#include "NavSettings.h"

#include "IniFile.h"
#include "NavClient.h"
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
};

// The technical user's secrets, stored protected.
const std::pair<const char*, QString NavSettings::*> kSecretKeys[] = {
    {"JELSZO", &NavSettings::password},
    {"ALAIROKULCS", &NavSettings::signingKey},
    {"CSEREKULCS", &NavSettings::exchangeKey},
};

const char* const kSystemKey = "RENDSZER";
const char* const kProduction = "ELES";
const char* const kTest = "TESZT";

} // namespace

QString navSettingsPath(const QString& programFolder, const QString& companyFolder) {
    return Tini::mainIniPath(programFolder, companyFolder);
}

QString NavSettings::endpoint() const {
    return QString::fromLatin1(production ? kProductionEndpoint : kTestEndpoint);
}

NavSettings readNavSettings(const QString& iniPath) {
    const IniFile ini(iniPath);
    const QString section = QLatin1String(kNavSection);
    NavSettings s;
    for (const auto& [key, member] : kKeys) s.*member = ini.readString(section, QLatin1String(key)).trimmed();
    for (const auto& [key, member] : kSecretKeys)
        if (!secretstore::readProtected(ini, section, QLatin1String(key), &(s.*member))) {
            (s.*member).clear();
            s.unreadableSecrets << QLatin1String(key);
        }
    s.production = ini.readString(section, QLatin1String(kSystemKey)).trimmed().toUpper() == QLatin1String(kProduction);
    return s;
}

bool writeNavSettings(const QString& iniPath, const NavSettings& settings, QString* error) {
    IniFile ini(iniPath);
    const QString section = QLatin1String(kNavSection);
    for (const auto& [key, member] : kKeys) ini.writeString(section, QLatin1String(key), (settings.*member).trimmed());
    for (const auto& [key, member] : kSecretKeys) {
        const QString name = QLatin1String(key);
        if ((settings.*member).isEmpty() && settings.unreadableSecrets.contains(name)) continue;
        QString protectError;
        if (!secretstore::writeProtected(ini, section, name, settings.*member, &protectError)) {
            if (error) *error = protectError;
            return false;
        }
    }
    ini.writeString(section, QLatin1String(kSystemKey), QLatin1String(settings.production ? kProduction : kTest));
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

} // namespace nav
