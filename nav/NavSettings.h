#pragma once
// The company data of the invoice data reporting that the program keeps nowhere else: the
// structured address of the company and the identification of the software. Section [NAV] of the
// company's "BLV.INI"; every value is empty until the user fills it in.
#include <QString>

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

    // The technical user and where to send. The password and the two keys are stored protected
    // (base/SecretStore), as "ABNEV.INI" keeps the database password.
    QString login;        ///< LOGIN
    QString password;     ///< JELSZO (protected)
    QString signingKey;   ///< ALAIROKULCS (protected)
    QString exchangeKey;  ///< CSEREKULCS (protected)
    QString endpoint;     ///< VEGPONT: the API's address; empty means the authority's test system
    /// False when a protected value is stored that this user's key does not open (read only).
    bool secretsReadable = true;

    bool operator==(const NavSettings&) const = default;
};

inline constexpr const char* kNavSection = "NAV";

/// The settings file: the company's "BLV.INI" (the program folder's when the company has none).
QString navSettingsPath(const QString& programFolder, const QString& companyFolder);

/// Reads section [NAV] of `iniPath`; a missing file or key reads as empty.
NavSettings readNavSettings(const QString& iniPath);
/// Writes every value into section [NAV] of `iniPath` (the rest of the file unchanged), through a
/// temporary file renamed over the old one. False, with `error`, when it cannot be written.
bool writeNavSettings(const QString& iniPath, const NavSettings& settings, QString* error = nullptr);

} // namespace nav
