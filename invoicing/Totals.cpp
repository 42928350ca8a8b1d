/*
 * Computes invoice totals. readLines fetches an invoice's lines together with their articles'
 * rounding flags. computeTotals adds each line's net and gross into the VAT register's active
 * entry for the line's key, and sums those entries. totalInvoice first activates the register for
 * the header's supply date, then runs the other two, and writes the results into the header row
 * while that row is being edited.
 */
#include "Totals.h"

#include "Clock.h"
#include "Currencies.h"
#include "DatabaseError.h"
#include "Dataset.h"
#include "SqlSteps.h"
#include "TAfak.h"
#include "TUniSQLQuery.h"

#include <cmath>

namespace totals {

// For the forint, 20.5 rounds to 20 and 21.5 to 22 (ties to even). Other currencies are scaled by
// 100 first: 20.125 EUR becomes exactly 2012.5, which rounds to 2012 and gives 20.12.
double roundAmount(double value, const QString& currency) {
    // nearbyint follows the current rounding mode, to nearest with ties to even, on the binary
    // value: stored totals were computed this way (1.005 EUR times 100 lies below 100.5: 1.00).
    if (currencies::isForint(currency)) return std::nearbyint(value);
    return std::nearbyint(value * 100.0) / 100.0;
}

Result computeTotals(TAfak& afak, const QString& currency, const std::vector<Line>& lines) {
    Result r;
    bool finalRounding = false;
    const QList<TAfa*>& active = afak.Active();
    for (const Line& line : lines) {
        // A rounding of 2 defers rounding to the end. Any other value, including -1 for an article
        // without KEREKITES, rounds each line's net and gross. A single line with 2 switches the
        // whole invoice to final rounding, and then every active entry is rounded after the loop
        // as well.
        const bool perLine = line.rounding != 2;
        if (!perLine) finalRounding = true;
        double net = line.quantity * line.unitPrice;
        if (perLine) net = roundAmount(net, currency);
        TAfa* entry = nullptr;
        for (TAfa* a : active) {
            if (a->key == line.vatKey) {
                entry = a;
                break;
            }
        }
        if (!entry) continue; // a key outside the supply date's set counts nowhere
        // Keys below 1 carry no VAT, so their gross equals their net. Per-line forint example with
        // key 27: 2 × 10.25 gives 20.5, which rounds to 20; the gross is 20 + 5.4 = 25.4, which
        // rounds to 25.
        const double rate = entry->key >= 1 ? entry->key / 100.0 : 0.0;
        // The entries' accumulators are only added to, never cleared here, so whatever they held
        // before the call is part of the totals.
        entry->net += net;
        double gross = net + net * rate;
        if (perLine) gross = roundAmount(gross, currency);
        entry->gross += gross;
    }
    for (TAfa* a : active) {
        if (finalRounding) {
            a->net = roundAmount(a->net, currency);
            // For a key below 1 the gross is set to the rounded net, so the two stay equal.
            a->gross = a->key >= 1 ? roundAmount(a->gross, currency) : a->net;
        }
        r.net += a->net;
        r.gross += a->gross;
        // VAT is taken as the difference after any final rounding, not rounded on its own.
        a->vat = a->key >= 1 ? a->gross - a->net : 0.0;
    }
    return r;
}

std::vector<Line> readLines(TUniSQLDatabase& db, int number) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select CIKKSZ, MENNYIS, EGYSAR, AFA from SZLATET where SZLASZAM = :PSZLASZAM order by SZLASZAM, TETEL"));
    q.SetParam(QStringLiteral("PSZLASZAM"), number);
    q.open();
    std::vector<Line> lines;
    for (q.first(); !q.eof(); q.next()) {
        Line l;
        l.article = q.field(0)->asString();
        l.quantity = q.field(1)->asFloat();
        l.unitPrice = q.field(2)->asFloat();
        l.vatKey = q.field(3)->asInteger();
        lines.push_back(l);
    }
    q.close();

    TUniSQLQuery a;
    a.setDatabase(&db);
    a.setSQL(QStringLiteral("select CIKKSZ, KEREKITES from CIKK where CIKKSZ = ':PCIKKSZ' and KEREKITES is not null"));
    // One query per line. A line whose article has no row, or has a null KEREKITES, keeps rounding
    // -1 and is therefore rounded per line.
    for (Line& l : lines) {
        a.SetParam(QStringLiteral("PCIKKSZ"), l.article);
        a.open();
        if (!a.isEmpty()) l.rounding = a.field(1)->asInteger();
        a.close();
    }
    return lines;
}

QDate supplyDate(const Dataset& header) {
    const Field* f = header.findField(QStringLiteral("SZLATELJ"));
    QDate d;
    if (f && header.active()) {
        try {
            d = f->asDate();
        } catch (const EDatabaseError&) {
            d = QDate();
        }
    }
    // A missing field, an inactive header, or a date that cannot be read all fall back to today.
    return d.isValid() ? d : clock_::today();
}

Result totalInvoice(TUniSQLDatabase& db, TAfak& afak, Dataset& header) {
    afak.Activate(supplyDate(header));
    const int number = header.fieldByName(QStringLiteral("SZLASZAM"))->asInteger();
    const QString currency = header.fieldByName(QStringLiteral("PENZNEM"))->asString();
    const Result r = computeTotals(afak, currency, readLines(db, number));
    // Outside Insert and Edit the header is left untouched and only the result is returned.
    if (header.state() == DatasetState::Insert || header.state() == DatasetState::Edit) {
        header.fieldByName(QStringLiteral("SZNETTO"))->setAsFloat(r.net);
        header.fieldByName(QStringLiteral("SZBRUTTO"))->setAsFloat(r.gross);
        // Each active entry names its own net column in the header.
        for (const TAfa* a : afak.Active()) header.fieldByName(a->column)->setAsFloat(a->net);
    }
    return r;
}

} // namespace totals
