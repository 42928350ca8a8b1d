// The invoice totals and the line rules that need no server: rounding, per-line and final
// rounding by the articles' KEREKITES, VAT keys of the supply date, price tiers.
#include "LineRules.h"
#include "TAfak.h"
#include "Totals.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RoundAmount, HalfToEvenOnTheBinaryValueByCurrency) {
    struct Case {
        double value;
        const char* currency;
        double expected;
    } cases[] = {
        {2.5, "HUF", 2},       {3.5, "HUF", 4},       {-2.5, "HUF", -2},    {124.875, "HUF", 125},
        {0.125, "EUR", 0.12},  {0.135, "EUR", 0.14},  {2.675, "EUR", 2.68}, // 2.675 * 100 is 267.5 exactly
        {1.005, "USD", 1.00}, /* 1.005 * 100 is just below 100.5 */
        // Every spelling of the forint rounds to whole forints: the server returns CHAR(3) "Ft "
        // as "Ft", and users type the code in any case.
        {2.5, "Ft ", 2},       {3.5, "FT ", 4},       {2.5, "Ft", 2},       {33.3, "Ft", 33},
        {41.625, "ft", 42},    {2.5, "huf", 2},       {3.5, " HUF ", 4},
        {2.5, "HUFX", 2.5},    {0.5, "", 0.5},        {99.9, "HUF", 100},   {33.3, "FTX", 33.3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(totals::roundAmount(c.value, QString::fromUtf8(c.currency)), c.expected)
            << c.value << " " << c.currency;
}

// One totals case: its lines, the expected invoice net and gross, and the sums that the given VAT
// key should hold afterwards.
struct TotalsCase {
    const char* name;
    const char* currency;
    std::vector<totals::Line> lines;
    double net, gross;
    // The accumulators of one key after the run.
    int key;
    double keyNet, keyGross, keyVat;
};

// A line of article "C". In the cases below, rounding 1 rounds per line, 2 rounds the final sum,
// and -1 or 0 is treated like 1.
totals::Line line(double quantity, double price, int key, int rounding = 1) {
    totals::Line l;
    l.article = QStringLiteral("C");
    l.quantity = quantity;
    l.unitPrice = price;
    l.vatKey = key;
    l.rounding = rounding;
    return l;
}

TEST(ComputeTotals, RoundingRulesAndKeys) {
    QTemporaryDir dir;
    // No languages and an empty program folder, so the TAfak built from these settings is not
    // shaped by files in the working folder.
    VatSettings vs;
    vs.languages = {};
    vs.programFolder = dir.path();
    TAfak afak(vs);
    afak.Build();

    // HUF per line: each 33.3 rounds to a net of 33 and a VAT of 8.25 → 8, giving a gross of 41.
    // Three such lines give 99, 24 and 123. The same lines rounded at the end give 99.9 → 100 net,
    // 25 VAT and 125 gross.
    const std::vector<TotalsCase> cases = {
        {"HUF per line", "HUF", {line(1, 33.3, 25), line(1, 33.3, 25), line(1, 33.3, 25)}, 99, 123, 25, 99, 123, 24},
        {"HUF final", "HUF", {line(1, 33.3, 25, 2), line(1, 33.3, 25, 2), line(1, 33.3, 25, 2)}, 100, 125, 25, 100, 125, 25},
        {"unknown article rounds per line", "HUF", {line(1, 33.3, 25, -1), line(1, 33.3, 25, 0)}, 66, 82, 25, 66, 82, 16},
        {"one final line switches the summary on", "HUF", {line(1, 33.3, 25, 1), line(1, 33.3, 25, 2)}, 66, 83, 25, 66, 83, 17},
        {"2.5 to even", "HUF", {line(1, 2.5, 0)}, 2, 2, 0, 2, 2, 0},
        {"3.5 to even", "HUF", {line(1, 3.5, 0)}, 4, 4, 0, 4, 4, 0},
        {"EUR hundredths", "EUR", {line(1, 0.125, 0)}, 0.12, 0.12, 0, 0.12, 0.12, 0},
        {"0.5 + 0.5 per line", "HUF", {line(1, 0.5, 0), line(1, 0.5, 0)}, 0, 0, 0, 0, 0, 0},
        {"0.5 + 0.5 final", "HUF", {line(1, 0.5, 0, 2), line(1, 0.5, 0, 2)}, 1, 1, 0, 1, 1, 0},
        {"key 25", "HUF", {line(1, 100, 25)}, 100, 125, 25, 100, 125, 25},
        {"key -1 has no VAT", "HUF", {line(1, 100, -1)}, 100, 100, -1, 100, 100, 0},
        {"key -1 final: gross is the net", "EUR", {line(3, 0.335, -1, 2)}, 1.01, 1.01, -1, 1.01, 1.01, 0},
        {"key outside the period counts nowhere", "HUF", {line(1, 100, 12), line(1, 100, 25)}, 100, 125, 12, 0, 0, 0},
        {"EUR per line", "EUR", {line(3, 1.115, 25), line(1, 10, 5)}, 13.34, 14.68, 25, 3.34, 4.18, 0.84},
        {"negative quantity", "HUF", {line(-1, 100, 25), line(2, 100, 25)}, 100, 125, 25, 100, 125, 25},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Activate is called before every case. The expected key sums hold only that case's lines,
        // so nothing carries over from earlier cases.
        afak.Activate(QDate(2026, 3, 2));
        const totals::Result r = totals::computeTotals(afak, QString::fromUtf8(c.currency), c.lines);
        EXPECT_DOUBLE_EQ(r.net, c.net);
        EXPECT_DOUBLE_EQ(r.gross, c.gross);
        const TAfa* e = afak.FindActive(c.key);
        // Key 12 is not valid on 2026-03-02. FindActive finds nothing for it, and its line adds to
        // no key and to neither total.
        if (c.key == 12) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->net, c.keyNet, 1e-9);
        EXPECT_NEAR(e->gross, c.keyGross, 1e-9);
        EXPECT_NEAR(e->vat, c.keyVat, 1e-9);
    }
}

// Each tier is {from, to, price}, with both limits inclusive. The last tier that holds the
// quantity gives the price. For example, 12 falls in tiers 0 and 1 and gets 90. A quantity that no
// tier holds keeps the current price: 0.5 and 1000000 stay at 77.
TEST(PriceTiers, LaterMatchingTierWinsAndEmptyLimitsReadAsZero) {
    linerules::PriceTiers tiers{};
    tiers[0] = {1, 999999, 100};
    tiers[1] = {10, 999999, 90};
    struct Case {
        double quantity, current, expected;
    } cases[] = {
        {5, 77, 100}, {12, 77, 90}, {10, 77, 90}, {1, 77, 100}, {999999, 77, 90},
        {0, 77, 0},       // tiers 3..10 are 0 to 0 at 0: the last of them wins
        {0.5, 77, 77},    // no tier holds it: the price stays
        {1000000, 77, 77},
    };
    for (const Case& c : cases) EXPECT_EQ(linerules::tierPrice(tiers, c.quantity, c.current), c.expected) << c.quantity;

    linerules::PriceTiers overlap{};
    for (int k = 0; k < 10; ++k) overlap[std::size_t(k)] = {1, 100, double(k + 1)};
    // All ten tiers hold 50, so the tenth tier's price, 10, wins.
    EXPECT_EQ(linerules::tierPrice(overlap, 50, 0), 10);
}

} // namespace
