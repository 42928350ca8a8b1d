#pragma once
// The exchange rate of a foreign-currency invoice: whether the header confirmation asks for it,
// the proposal from other invoices of the same currency and rate date, the unit/forint display
// and the checks of the stored rate.
#include <QDate>
#include <QString>

class TUniSQLDatabase;

namespace exchangerate {

enum class Step {
    Clear, ///< ARFOLYAM := 0, ARFDATUM := empty, no dialog
    Keep,  ///< a storno invoice keeps the cancelled invoice's rate
    Ask,   ///< open the dialog
};

/// Steps 1-4 of the exchange-rate step: issue date before 2008-01-01, the forint
/// (currencies::isForint) or FTAFAKELL not "I" clear; STORNOKOD "3" keeps; otherwise ask.
Step decide(const QDate& issueDate, const QString& currency, const QString& stornoCode, const QString& ftafakell);

/// The proposed rate for rate date `rateDate` ("yyyy.mm.dd") and `currency`: headers with that
/// ARFDATUM and PENZNEM in table order; the last one with |rate| >= 0.000001 and STORNOKOD not
/// "2"/"3" wins, and the row of invoice `ownNumber` ends the scan with its own rate. 0 when none.
/// The caller handles STORNOKOD "1" (the header's own rate) itself. The values travel as values.
double proposal(TUniSQLDatabase& db, const QString& rateDate, const QString& currency, int ownNumber);

struct Display {
    qint64 units = 1;
    double forints = 0;
};
/// The unit count and forint value shown for rate `rate`, rounded to 6 decimals: with f the digits
/// of its fraction, 10^(f-2) units (at least 1), times 10 while units × rate < 1; forints = rate ×
/// units. A rate of 0 shows 0 forints and keeps `currentUnits`.
Display display(double rate, qint64 currentUnits = 1);

/// The message refusing `units` / `forints` on "&Rendben", empty when they are accepted.
QString check(double units, double forints);

/// The stored rate: round(forints / units × 100 × units) / (100 × units).
double storedRate(double forints, qint64 units);

} // namespace exchangerate
