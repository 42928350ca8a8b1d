#pragma once
// The daily summary "Napi_lista": one day's invoices of one payment method and currency, a group
// per workstation with its subtotal and the grand total.
// Options in, the query opened with them as parameters, the report built in code and its three
// files written into the program folder. The screens and the command line call the same code.
#include "ListRun.h"
#include "ReportCommand.h"

#include <QMap>

#include <QDate>
#include <QString>
#include <QStringList>

class TUniSQLDatabase;
class TUniSQLQuery;

namespace reports {

struct DailySummaryOptions {
    QDate date;
    /// The payment method code: its position in the FIZMOD table, counted from 0.
    int paymentMethod = 1;
    /// Its name, printed in the header.
    QString paymentName;
    QString currency;
    /// "Készült:".
    QDate madeOn = QDate::currentDate();
};

/// The names of the payment methods (FIZMOD.MEGN) in table order; the position is the code.
QStringList paymentMethodNames(TUniSQLDatabase& db);

/// The currency codes of "penzek.ini" in `folder` (found in any capitalisation), one a line.
/// A missing file is written with "HUF", "EUR", "DEM", "USD" (whole, or not at all) and those
/// are returned; `error` gets why it could not be written (the defaults are returned anyway).
QStringList dailyCurrencies(const QString& folder, QString* error = nullptr);

/// Opens the daily summary query on `query`: GEPSZAM, SZLASZAM, SZNETTO, SZBRUTTO, FIZMOD,
/// PENZNEM, SZLAKELT of the day's live invoices, old-type credit notes with negated amounts.
void openDailySummary(TUniSQLQuery& query, TUniSQLDatabase& db, const DailySummaryOptions& options);

/// Writes "Napi_lista" (.def, .frm, .xml) into `folder`; nothing when there are no rows.
ListRun writeDailySummary(TUniSQLDatabase& db, const DailySummaryOptions& options, const QString& folder);

/// "--report napi --date YYYY-MM-DD --fizmod K --currency CODE": `options` maps each key to its
/// value. Writes the daily summary into `folder`: status 0 written, 1 no rows or not written, 2
/// bad arguments; the message for stderr.
CommandResult dailySummaryCommand(const QMap<QString, QString>& options, TUniSQLDatabase& db, const QString& folder);
} // namespace reports
