#pragma once
// Company databases: every company, and every business year of a company, is a database of its
// own named BEGINABNEV + suffix, with a folder of the same name in the program folder. This file
// holds the list of the installation's databases, creating a company database, switching,
// deleting, opening a new year from an existing company, the schema upgrade, the reorganisation
// and the distribution of shared files. Logic only: questions and messages go through the prompt
// service, programs are started through the launcher, failures of the server are EDatabaseError.
//
// Names that stand bare in SQL ("create database :PUJAB;", "drop database :POLDAB;", table and
// index names) are accepted only as plain names (ASCII letters, digits and "_"); a company folder
// is only ever one directly under the program folder.
#include "TUniSQLDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace companydb {

/// The schema scripts, under the program folder (found in any capitalisation).
inline constexpr const char* kCreateScript = "create/create.sql";
inline constexpr const char* kIndexScript = "create/indexel.sql";

/// The VAT amount columns of SZLAFEJ of every VAT key there has been, for callers that have no
/// VAT key register at hand: SZN0, SZN5, SZN12, SZN15, SZN18, SZN20, SZN25, SZN27, SZTM, SZNAFA,
/// SZMA, SZMNT4..SZMNT8.
const QStringList& standardVatColumns();

/// The program folder, the installation prefix and the program to start again after a switch,
/// delete or new year (the caller then closes the main window).
struct Installation {
    QString programFolder;
    QString beginAbnev; // BEGINABNEV of "ABNEV.INI"
    QString executable; // started without arguments by restart()
};

/// The running program's executable (the program folder's "Bilvora" when there is no
/// application object).
QString defaultExecutable();

// ---- names ---------------------------------------------------------------------------------

/// True when `name` may stand bare in a statement as a database, table, index or column name:
/// 1 to 64 ASCII letters, digits and "_", not digits only.
bool isPlainName(const QString& name);
/// Empty when BEGINABNEV is usable as the prefix of database names, else the message to show.
QString prefixProblem(const QString& beginAbnev);
/// Empty when `database` may be created, dropped or copied from, else the message to show
/// (not a plain name, or one of the server's own databases).
QString databaseNameProblem(const QString& database);
/// The company folder of a database: the program folder's sub-folder of that name, matched in
/// any capitalisation (the path to create when there is none). Empty when the name is not a
/// plain name, so that no path outside the program folder can come of it.
QString companyFolder(const QString& programFolder, const QString& database);

// ---- company list, switching, deleting -------------------------------------------------------

/// "show databases" on `server` (connected): the names beginning with the prefix (compared
/// without regard to case, as a server with lower_case_table_names=1 lists them in lower case),
/// without the prefix, each cut to 100 characters, in the server's order.
QStringList companyList(TUniSQLDatabase& server, const QString& beginAbnev);

/// Writes [INI] ABNEV = `database` into "ABNEV.INI" of the program folder (update overlays
/// applied first). False, with `error`, when the file cannot be written.
bool writeCurrentCompany(const QString& programFolder, const QString& database, QString* error = nullptr);

/// Starts the program again (launcher, no arguments); false when it could not be started.
bool restart(const Installation& inst);

/// "&Választás": makes BEGINABNEV + `entry` the current company and starts the program again.
/// True when the caller is to close the main window.
bool switchCompany(const Installation& inst, const QString& entry);

/// "&Törlés" of list[index]: refuses with "Legalább egy adatbázisnak lennie kell!" when the list
/// has fewer than 2 entries, asks before dropping, flushes `company` (connecting it when needed)
/// and disconnects it, drops the database on `server` (connected to "mysql" with its own
/// settings), removes the company folder, makes the first other entry current and restarts.
/// True when the caller is to close the main window. A refused statement throws EDatabaseError.
bool deleteCompany(const Installation& inst, const QStringList& list, int index, TUniSQLDatabase& server,
                   TUniSQLDatabase& company);

/// Deletes the files directly in the company folder of `database` and removes the folder. Does
/// nothing for an empty name, a name beginning with ".", a name that is not plain, or a folder that
/// is not directly under the program folder (a link leading elsewhere included). True when the
/// folder is gone.
bool removeCompanyFolder(const QString& programFolder, const QString& database);

// ---- creating a company database --------------------------------------------------------------

/// Runs a schema script (kCreateScript or kIndexScript) of the program folder on `db`. Throws
/// EDatabaseError when the script is missing or a statement is refused.
void runScript(TUniSQLDatabase& db, const QString& programFolder, const char* script);

/// Inserts the default rows of FIZMOD, SZLAKAT, SZORZO and CIKKJEL.
void insertDefaultRows(TUniSQLDatabase& db);

/// The tables create.sql of the program folder creates, in its order. Throws EDatabaseError
/// when the script is missing.
QStringList scriptTables(const QString& programFolder);

/// Completes a company database that may have been left half-made (the program killed while it
/// was created): every table of create.sql that the database lacks is created by its statement
/// of the script, and each of FIZMOD, SZLAKAT, SZORZO and CIKKJEL that is empty gets its default
/// rows. Returns what was repaired (the names of the tables created, then of the code tables
/// filled); empty when the database was whole. Tables are compared without regard to case.
/// Throws EDatabaseError when the script is missing or a statement is refused.
QStringList completeSchema(TUniSQLDatabase& db, const QString& programFolder);

/// Creates the company database `company.Databasename` (start-up, when it cannot be connected):
/// `server` takes the company connection's host, port, user and password and connects to
/// "mysql"; "create database :PUJAB;"; then on the new database create.sql, the default rows and
/// (after a reconnect) indexel.sql; `server` is left disconnected and `company` connected.
/// Throws EDatabaseError (also for a database name that may not stand in SQL).
void createCompanyDatabase(TUniSQLDatabase& server, TUniSQLDatabase& company, const QString& programFolder);

// ---- schema -------------------------------------------------------------------------------------

/// "CREATE TABLE  IF NOT EXISTS ETIKET ..." on `db`.
void createLabelTable(TUniSQLDatabase& db);

/// The schema upgrade of a company database, every step in order and each only when needed, so
/// that running it again changes nothing. `vatColumns` are the SZLAFEJ column names of the VAT
/// keys (the VAT key register's union, or standardVatColumns()); missing ones are added as
/// numeric(14,2) and set to 0, ignoring errors. Errors of the other steps throw EDatabaseError.
void upgradeSchema(TUniSQLDatabase& db, const QStringList& vatColumns = standardVatColumns());

/// "&Ujraszervezés": flush, repair every table and drop its indexes (errors ignored, the
/// connection reconnected after each repair), then indexel.sql (errors throw EDatabaseError).
void reorganise(TUniSQLDatabase& company, const QString& programFolder);

/// When the program folder has a sub-folder "ALL_DB": copies each of its files (names not
/// beginning with ".") into the company folder of every listed company (created when missing),
/// replacing what is there; a file is deleted from "ALL_DB" once every copy of it succeeded, and
/// "ALL_DB" is removed when it is empty then. Returns the number of files distributed.
int distributeSharedFiles(const QString& programFolder, const QString& beginAbnev,
                          const QStringList& companies);

// ---- opening a new year -------------------------------------------------------------------------

/// A row of the grid of first invoice numbers: payment method, first number, method code (the
/// method's position as text, or "DEFAULT" for the row of every other method).
struct FirstNumberRow {
    QString method;
    QString number;
    QString code;
};

/// The values of the new-database panel.
struct NewYearPlan {
    QString sourceEntry; // suffix of the source company ("Kiinduló adatbázis: ")
    QString newSuffix;   // "Új adatbázis megnevezése:", as typed
    QString bookYear;    // "Könyvelési év (feladáshoz):"
    QList<FirstNumberRow> rows;
    int bizszamw = 7; // digits an invoice number may have (BIZSZAMW of the source)
};

/// The proposed suffix: the source suffix without its leading digits (at most four of them)
/// behind the proposal year, which is the year of `today`, or the next one from October on.
QString proposeSuffix(const QString& sourceSuffix, const QDate& today);
/// The leading digits of the suffix (at most four): the book year taken when the suffix field is
/// left. Empty when the suffix does not begin with a digit.
QString bookYearFromSuffix(const QString& suffix);

/// The MEGN of every FIZMOD row of `db`, in the table's order (row n is payment method n).
QStringList paymentMethodNames(TUniSQLDatabase& db);

/// The panel's starting values for `sourceEntry`: the proposed suffix (clock_::today()), its
/// book year, BIZSZAMW and the first-number rows read from the source's "BLV.INI" (its company
/// folder's, else the program folder's); `paymentMethods` are the FIZMOD names in order.
NewYearPlan proposeNewYear(const Installation& inst, const QString& sourceEntry,
                           const QStringList& paymentMethods);

/// The refusal of "&Megnyitás" for the plan (empty suffix, a first number with too many
/// characters), or empty when it may be confirmed.
QString validateNewYear(const NewYearPlan& plan);
/// The confirmation question of "&Megnyitás".
QString confirmationText(const NewYearPlan& plan);
/// "&Megnyitás": shows the refusal (caption "Hibás kitöltés") or asks the confirmation
/// (caption "FIGYELEM!", No preselected). True when the user answered Yes.
bool confirmNewYear(const NewYearPlan& plan);

/// The suffix as it goes into the database name: trimmed, upper-cased, only 0-9, A-Z and "_" kept.
QString cleanSuffix(const QString& suffix);

/// Opens the new year of a confirmed plan. Does nothing (false) when the cleaned suffix is
/// empty; refuses (message, false) a prefix or name that may not stand in SQL. Otherwise on
/// `server` (its host, port, user and password set): creates the database, runs create.sql,
/// creates ETIKET, upgrades the schema with `vatColumns`, copies the master tables from the
/// source database, runs indexel.sql; then creates the company folder and copies "BLV.INI", the
/// "*.frm" files and the language files (`languages`, each name + ".ini") from the source folder;
/// writes the numbering keys of "feladas.ini" and the first numbers into "BLV.INI"; makes the new
/// database current, shows the closing notice and starts the program again. True when the caller
/// is to close the main window. A refused statement throws EDatabaseError (the steps done stay
/// done; the half-made database can be deleted).
bool openNewYear(const Installation& inst, const NewYearPlan& plan, TUniSQLDatabase& server,
                 const QStringList& languages, const QStringList& vatColumns = standardVatColumns());

/// The master tables copied into a new year, in order.
const QStringList& copiedTables();

} // namespace companydb
