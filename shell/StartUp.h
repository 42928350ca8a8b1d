#pragma once
// The start-up of Bilvora up to the main window: formats, handling style, connection file, the
// server test, the company database (created when missing), the company list, shared files, the
// new-version script, the VAT notice, the settings record, the VAT key register and the schema
// upgrade. Windows are shown by the caller from the result.
#include "ConnectionFile.h"
#include "HandlingStyle.h"
#include "ResizeSettings.h"
#include "TAfak.h"
#include "TFormDB.h"
#include "Tini.h"

#include <QStringList>
#include <memory>
#include <stdexcept>

struct StartUpResult {
    /// PasswordUnreadable: "ABNEV.INI" holds a protected password that cannot be read back (damaged
    /// value, missing or changed key); the server has not been tried, nothing has been created.
    enum class Outcome { Ready, ServerProblem, PasswordUnreadable };
    Outcome outcome = Outcome::Ready;
    QString programFolder;
    QString companyFolder;
    ConnectionSettings connection;
    HandlingStyle style;
    ResizeSettings resize;
    std::unique_ptr<TFormDB> formDB;
    /// The main window's server-level connection (listing, creating and dropping databases).
    std::unique_ptr<TUniSQLDatabase> database1;
    Tini ini;
    std::unique_ptr<TAfak> afak;
    QStringList companies;      // suffixes, in the server's order
    int currentCompany = -1;    // index into companies
    bool newDatabase = false;   // the company database had to be created
    bool vatNotice = false;     // the VAT notice is due at the first activation
    /// Settings files that could not be written back ("file: reason"); shown once the main window
    /// is up.
    QStringList warnings;
    /// The password key file was readable by others and has been closed again (shown with them).
    QString keyWarning;
};

/// A start-up failure that is not a database error (unreadable settings files).
class StartUpError : public std::runtime_error {
public:
    explicit StartUpError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

namespace startup {

/// Runs the start-up in `programFolder` (made the working directory). Outcome ServerProblem when
/// the server cannot be reached with the settings of "ABNEV.INI", PasswordUnreadable when its
/// stored password cannot be read (nothing has been created then). Throws EDatabaseError when
/// creating or upgrading the company database fails, StartUpError when "KEZSTIL.INI" or
/// "fontkor.ini" cannot be read or the server compares table names case-sensitively.
StartUpResult run(const QString& programFolder);

/// The start-up of a run without windows (the PDF export of the command line): the connection
/// file, the existing company database, the settings record with the VAT key register and the
/// workstation number. Creates, repairs and upgrades nothing and starts no program. Outcome
/// ServerProblem (with `error`) when the server or the company database cannot be reached;
/// throws StartUpError when a settings file cannot be read.
StartUpResult connectExisting(const QString& programFolder, QString* error = nullptr);

/// The message that stops the start-up on a server that compares table names case-sensitively
/// (lower_case_table_names=0): the schema scripts name the tables in capitals and the program in
/// lower case. Empty when the server's setting is fine. `db` is connected.
QString caseSensitiveServerProblem(TUniSQLDatabase& db, const ConnectionSettings& settings);

/// True when the VAT notice is due: today is after 30 June 2009 and SZLAFEJ has no column SZN18,
/// and the company has no invoice at all or one dated 2009.01.01 or later.
bool vatNoticeDue(TUniSQLDatabase& company);

/// The company data of `language` still carry the default: [INI] SZNEV1 of that language's
/// file (company folder, then program folder), else of the company's "BLV.INI", else of the
/// program folder's, upper-cased and trimmed, begins with "SZÁMLA KIBOCS".
bool companyDataMissing(const QString& programFolder, const QString& companyFolder,
                        const QString& language = QStringLiteral("MAGYAR"));

/// Runs "ujver.ba_" when the program folder has one (renamed to "ujver.bat", run and waited for
/// with the program folder and the company folder as arguments, then deleted).
void runNewVersionScript(const QString& programFolder, const QString& companyFolder);

/// Copies each language file of the list ("L.ini") from the program folder into the company
/// folder when the company folder lacks it.
void copyLanguageFiles(const QString& programFolder, const QString& companyFolder, const QStringList& languages);

/// The settings of the VAT key register taken from the settings record.
VatSettings vatSettings(const Tini& ini, const QString& programFolder, const QString& companyFolder);

} // namespace startup
