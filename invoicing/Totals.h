#pragma once
// The totals of an invoice: net and gross per VAT key of the register's active set and in all,
// with per-line or final rounding by the articles' KEREKITES, and writing them into the header.
#include <QDate>
#include <QString>

#include <vector>

class Dataset;
class TAfak;
class TUniSQLDatabase;

namespace totals {

/// Rounds `value` for `currency`: to a whole number for the forint (currencies::isForint), else
/// to hundredths. Half to even on the binary value.
double roundAmount(double value, const QString& currency);

/// One invoice line as the totals see it.
struct Line {
    QString article;   ///< CIKKSZ
    double quantity = 0; ///< MENNYIS
    double unitPrice = 0; ///< EGYSAR
    int vatKey = 0;      ///< AFA
    /// KEREKITES of the line's article; -1 when the article does not exist or has none.
    int rounding = -1;
};

struct Result {
    double net = 0;
    double gross = 0;
};

/// ComputeTotals over `lines` (in line order). Fills the accumulators of the active entries of
/// `afak`, which the caller has activated for the supply date right before.
Result computeTotals(TAfak& afak, const QString& currency, const std::vector<Line>& lines);

/// The lines of invoice `number` ordered by TETEL, each with its article's KEREKITES (one query
/// per line, as the totals need no cache for tens of lines). Throws EDatabaseError.
std::vector<Line> readLines(TUniSQLDatabase& db, int number);

/// The supply date the register is activated for: SZLATELJ of the header, today when it cannot be
/// read.
QDate supplyDate(const Dataset& header);

/// The header screen's total step on the current row of `header` (SZLAFEJ): activates `afak` for
/// the supply date, reads the lines, computes, and while the row is being inserted or changed
/// writes SZNETTO, SZBRUTTO and the net column of every active key into it (not posted). Columns
/// of keys outside the active set keep their values.
Result totalInvoice(TUniSQLDatabase& db, TAfak& afak, Dataset& header);

} // namespace totals
