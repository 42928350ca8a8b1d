#pragma once
// The automatic cash-desk export: a just finalised invoice of a configured payment method is
// written into the command file of the outside cash-desk program, the program is run and waited
// for, and the number of the receipt it recorded in its own database (on the same server) is
// stored in the invoice header (MEGJ1). Settings in section [PENZTAREXPORT] of "BLV.INI".
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace cashdeskexport {

inline constexpr const char* kSection = "PENZTAREXPORT";

/// The settings of the export. The last three name what the outside program fixes (its file name,
/// the command file it reads from its own folder, the name prefix of its databases); they are
/// read from the same section (PRGFAJL, PARANCSFAJL, ADATBAZISELOTAG) and never written.
struct Settings {
    bool enabled = false;                ///< BEKAPCSOLVA "I"
    QString program;                     ///< PNZPRG: full path of the cash-desk program
    QStringList methods;                 ///< FIZMODOK: payment method names, as stored
    QMap<QString, QString> databases;    ///< currency code (upper case) -> cash-desk database
    QString programFile = QStringLiteral("PENZTAR.EXE");
    QString commandFile = QStringLiteral("PARANCS.TXT");
    QString databasePrefix = QStringLiteral("penztar");
};

/// The settings file: the company's "BLV.INI", or the program folder's when the company has none.
QString settingsPath(const QString& programFolder, const QString& companyFolder);
/// Reads the settings; the currency keys of `currencies` (upper-cased) into `databases`.
Settings readSettings(const QString& path, const QStringList& currencies);
/// Writes PNZPRG, BEKAPCSOLVA, FIZMODOK and one key per currency of `databases`. False, with
/// `error`, when the file cannot be written.
bool writeSettings(const QString& path, const Settings& s, QString* error = nullptr);

/// The currency codes of "penzek.ini" of the program folder (non-empty lines, upper-cased). When
/// the file is missing the list is HUF, EUR, USD and the file is written with it.
QStringList currencyList(const QString& programFolder);

/// A cash-desk database on the server, as the settings screen offers it.
struct CashDeskDatabase {
    QString database;
    QString text;  ///< CEGNEV, a blank and PENZNEM when the table has it, then " (" + database + ")"
};
/// The databases whose name begins (in any case) with `prefix` and whose PNZBEALL yields a row.
QList<CashDeskDatabase> cashDeskDatabases(TUniSQLDatabase& db, const QString& prefix);

/// One item of an invoice.
struct Item {
    QString text;       ///< MEGN
    double unitPrice = 0;
    double vat = 0;     ///< the VAT key (percent; 0 and below: no VAT added)
    double quantity = 0;
};
struct Invoice {
    qint64 number = 0;
    QString currency;
    QDate supplyDate;   ///< SZLATELJ
    QString name1, name2;
    double gross = 0;   ///< SZBRUTTO
    QString methodName;
    QList<Item> items;
};

/// An item's gross amount: price x quantity x (1 + VAT/100) for a positive key, else price x quantity.
double itemGross(const Item& item);
/// A number with up to 15 significant digits and "." as decimal point.
QString numberText(double value);
/// True when `methodName` (trimmed, upper case) is one of the comma-separated `methods`.
bool methodSelected(const QString& methodName, const QStringList& methods);
/// The command file's lines for `invoice` into cash-desk database `database`: one "SZLA " line
/// per three items (an item with zero price and the slots after the last item left empty).
QStringList commandLines(const Invoice& invoice, const QString& database);

/// Reads invoice `number` with its items and its payment method's name; false when the query
/// fails or returns no row.
bool readInvoice(TUniSQLDatabase& db, qint64 number, Invoice* out);

/// The highest receipt number (BIZSZAM of the receipts, KIBE 'Bevétel') of a cash-desk database;
/// empty when it cannot be read.
QString lastReceipt(TUniSQLDatabase& db, const QString& database);

enum class Status {
    Off,             ///< not switched on
    NoInvoice,       ///< the invoice could not be read (message shown)
    NotSelected,     ///< payment method not exported, or no cash desk for the currency
    NoProgram,       ///< the program file does not exist (message shown)
    NotStarted,      ///< the command file could not be written or the program not started (shown)
    NoReceipt,       ///< the program recorded no new receipt: MEGJ1 left as it was
    Stored,          ///< the receipt number is in MEGJ1
};

/// The automatic cash-desk export of invoice `number` (settings as settingsPath gives them).
/// Messages leave through the prompt service (caption "FIGYELEM!"); the cash-desk program is run
/// through the launcher. Never throws: every failure ends the export, the invoice is unchanged.
Status exportInvoice(TUniSQLDatabase& db, const QString& programFolder, const QString& companyFolder, qint64 number);

} // namespace cashdeskexport
