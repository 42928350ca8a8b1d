#pragma once
// The company data of the invoice data reporting that the program keeps nowhere else: the
// structured address of the company, the technical user, the identification of the software and
// the system reported to. Section [NAV] of the company's "BLV.INI"; every value is empty (the
// system: the authority's test system) until the user fills it in. The password and the two keys
// are stored protected (base/SecretStore), as the database password is.
#include <QString>
#include <QStringList>

namespace nav {

struct NavSettings {
    // The company's address.
    QString countryCode;   ///< ORSZAG: two capitals; empty means "HU"
    QString postalCode;    ///< IRSZ
    QString city;          ///< TELEPULES
    QString streetName;    ///< KOZTERULET: the name of the street ("Fő")
    QString streetType;    ///< KOZTERULETJELLEG: "utca", "út", "tér" ...
    QString number;        ///< HAZSZAM
    QString building;      ///< EPULET
    QString staircase;     ///< LEPCSOHAZ
    QString floor;         ///< EMELET
    QString door;          ///< AJTO
    /// CIM: the address after the city as one line, used when the street is not given in parts.
    QString addressLine;

    // The software that makes the reports.
    QString softwareId;            ///< SOFTWAREID (18 characters)
    QString softwareName;          ///< SOFTWARENAME
    QString softwareOperation;     ///< SOFTWAREOPERATION: LOCAL_SOFTWARE or ONLINE_SERVICE
    QString softwareMainVersion;   ///< SOFTWAREMAINVERSION
    QString softwareDevName;       ///< SOFTWAREDEVNAME
    QString softwareDevContact;    ///< SOFTWAREDEVCONTACT
    QString softwareDevCountryCode; ///< SOFTWAREDEVCOUNTRYCODE
    QString softwareDevTaxNumber;  ///< SOFTWAREDEVTAXNUMBER

    // The technical user; the secrets in plain text only in memory.
    QString login;        ///< LOGIN
    QString password;     ///< JELSZO (protected)
    QString signingKey;   ///< ALAIROKULCS (protected)
    QString exchangeKey;  ///< CSEREKULCS (protected)
    /// RENDSZER: "ELES" sends to the authority's production system; anything else (the default)
    /// to its test system.
    bool production = false;
    /// The keys of protected values that were there but did not decrypt (another user's key, an
    /// altered file): read as empty, and writeNavSettings keeps their stored form while they
    /// stay empty, so a save does not lose them for the user who can read them.
    QStringList unreadableSecrets;

    /// The address requests are sent to: the production or the test system's.
    QString endpoint() const;

    bool operator==(const NavSettings&) const = default;
};

inline constexpr const char* kNavSection = "NAV";

/// The settings file: the company's "BLV.INI" (the program folder's when the company has none).
QString navSettingsPath(const QString& programFolder, const QString& companyFolder);

/// Reads section [NAV] of `iniPath`; a missing file or key reads as empty.
NavSettings readNavSettings(const QString& iniPath);
/// Writes every value into section [NAV] of `iniPath` (the rest of the file unchanged), through a
/// temporary file renamed over the old one, the secrets protected. False, with a Hungarian
/// `error`, when a secret cannot be protected (nothing is written then) or the file cannot be
/// written.
bool writeNavSettings(const QString& iniPath, const NavSettings& settings, QString* error = nullptr);

} // namespace nav
