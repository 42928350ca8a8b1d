// The exchange-rate rules: when the step asks, the proposal from other invoices of the same
// currency and rate date, the unit/forint display and the checks of "&Rendben".
#include "CompanyDatabases.h"
#include "ExchangeRate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using exchangerate::Step;

// The cases expect Clear for an issue date before 2008, an invalid date, a forint currency, or a
// setting of "N" on a non-storno invoice. They expect Keep only for storno code "3" with a foreign
// currency from 2008 on, whatever the setting. Every other case expects Ask, codes "1" and "2"
// included.
TEST(ExchangeRateDecide, IssueDateCurrencyStornoAndSetting) {
    struct Case {
        QDate issued;
        const char* currency;
        const char* storno;
        const char* ftafakell;
        Step expected;
    };
    // " huf " is expected to clear, so the currency is compared trimmed and without regard to
    // case. "FTX" asks, so only the whole text counts as forint.
    const Case cases[] = {
        {QDate(2007, 12, 31), "EUR", "0", "I", Step::Clear}, // before 2008: no question
        {QDate(2008, 1, 1), "EUR", "0", "I", Step::Ask},
        {QDate(2010, 3, 1), " huf ", "0", "I", Step::Clear},
        {QDate(2010, 3, 1), "Ft", "0", "I", Step::Clear},
        {QDate(2010, 3, 1), "FTX", "0", "I", Step::Ask},
        {QDate(2010, 3, 1), "EUR", "3", "I", Step::Keep},   // storno invoice keeps the cancelled one's rate
        {QDate(2010, 3, 1), "EUR", "3", "N", Step::Keep},
        {QDate(2007, 12, 31), "EUR", "3", "I", Step::Clear},
        {QDate(2010, 3, 1), "HUF", "3", "I", Step::Clear},
        {QDate(2010, 3, 1), "EUR", "2", "I", Step::Ask},
        {QDate(2010, 3, 1), "EUR", "1", "I", Step::Ask},
        {QDate(2010, 3, 1), "EUR", "0", "N", Step::Clear},
        {QDate(), "EUR", "0", "I", Step::Clear},
    };
    // The streamed text names the failing case's inputs, because one loop runs every row.
    for (const Case& c : cases)
        EXPECT_EQ(exchangerate::decide(c.issued, QString::fromUtf8(c.currency), QString::fromUtf8(c.storno),
                                       QString::fromUtf8(c.ftafakell)),
                  c.expected)
            << c.issued.toString(Qt::ISODate).toStdString() << " " << c.currency << " " << c.storno << " "
            << c.ftafakell;
}

TEST(ExchangeRateDisplay, UnitsAndForints) {
    struct Case {
        double rate;
        qint64 currentUnits;
        qint64 units;
        double forints;
    };
    // A rate of zero, or one that rounds to zero at six decimals, keeps the caller's current unit
    // count (100 and 10 here) and shows 0 forints.
    const Case cases[] = {
        {270.45, 1, 1, 270.45},
        {2.5035, 1, 100, 250.35},        // JPY: 100 JPY = 250.35 HUF
        {2.50349999, 1, 100, 250.35},    // rounded to 6 decimals first
        {300, 1, 1, 300},
        {1.5, 1, 1, 1.5},
        {0.5, 1, 10, 5},                 // scaled until units × rate reaches 1
        {0.004, 1, 1000, 4},
        {123.123456789, 1, 10000, 1231234.57},
        {0, 100, 100, 0},                // no rate: the unit count stays
        {0.0000004, 10, 10, 0},          // below the 6th decimal counts as none
        {-0.25, 1, 10, -2.5},            // a negative rate still ends
    };
    for (const Case& c : cases) {
        // Only the rate's own scaling is tested here, so every case passes its current unit count
        // explicitly.
        const exchangerate::Display d = exchangerate::display(c.rate, c.currentUnits);
        EXPECT_EQ(d.units, c.units) << c.rate;
        // The forint value is compared within 0.005 because it is rounded to two decimals.
        EXPECT_NEAR(d.forints, c.forints, 0.005) << c.rate;
    }
}

// An empty message means the dialog accepts the values. The units must be a positive whole number
// and, above 1, divisible by ten; the forint value must be above zero.
TEST(ExchangeRateCheck, RefusalsOfRendben) {
    const QString wholeUnits = QStringLiteral("A darabszám csak pozitív egész szám lehet!");
    const QString tens = QStringLiteral("A darabszámnak tízzel oszthatónak kell lennie!");
    const QString forintValue = QStringLiteral("A forint érték nem lehet nulla vagy negatív!");
    struct Case {
        double units;
        double forints;
        QString message;
    };
    // 1 unit passes the tens check while 11 and 25 fail it, so a single unit is exempt from the
    // rule.
    const Case cases[] = {
        {1, 270.45, {}},
        {100, 250.35, {}},
        {10, 0.01, {}},
        {20, 5, {}},
        {25, 100, tens},
        {11, 100, tens},
        {1.5, 100, wholeUnits},
        {0, 100, wholeUnits},
        {-10, 100, wholeUnits},
        {1, 0, forintValue},
        {10, -5, forintValue},
        {25, 0, tens},           // units are checked first
    };
    // The check is called directly with doubles, so fractional and negative unit counts reach it
    // as they are.
    for (const Case& c : cases)
        EXPECT_EQ(exchangerate::check(c.units, c.forints), c.message) << c.units << " = " << c.forints;
}

// The expectations fit the forint value taken to two decimals and divided by the units. For
// example 270.456 over 1 gives 270.46, and 250.35 over 100 gives 2.5035.
TEST(ExchangeRateStore, RatePerUnitRoundedToTheUnitsHundredths) {
    EXPECT_DOUBLE_EQ(exchangerate::storedRate(250.35, 100), 2.5035);
    EXPECT_DOUBLE_EQ(exchangerate::storedRate(270.45, 1), 270.45);
    EXPECT_DOUBLE_EQ(exchangerate::storedRate(270.456, 1), 270.46);
    EXPECT_DOUBLE_EQ(exchangerate::storedRate(4, 1000), 0.004);
    // The forint value 1 already has two decimals, so the quotient stays an unrounded third.
    EXPECT_DOUBLE_EQ(exchangerate::storedRate(1, 3), 100.0 / 300.0);
    // What the dialog shows for a stored rate is stored back unchanged.
    for (double rate : {270.45, 2.5035, 0.004, 0.5, 1.25, 312.17, 0.012345})
        EXPECT_DOUBLE_EQ(exchangerate::storedRate(exchangerate::display(rate).forints, exchangerate::display(rate).units),
                         rate)
            << rate;
}

namespace {

// Only the create script runs, so SZLAFEJ holds just the rows each test inserts.
struct ProposalTest : ::testing::Test {
    testsupport::TestDatabase tdb{QStringLiteral("rate")};

    ProposalTest() { companydb::runScript(tdb.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript); }

    // The rate is spliced in unquoted as a numeric literal; the currency, date and storno code are
    // spliced in as quoted text.
    void header(int number, const char* currency, const char* date, const char* rate, const char* storno) {
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PENZNEM, ARFDATUM, ARFOLYAM, STORNOKOD) "
                                "values (1, %1, '%2', '%3', %4, '%5')")
                     .arg(number)
                     .arg(QLatin1String(currency), QLatin1String(date), QLatin1String(rate), QLatin1String(storno)));
    }
    double proposal(const QString& date, const QString& currency, int own) {
        return exchangerate::proposal(tdb.db(), date, currency, own);
    }
};

} // namespace

// Only invoice 1 matches EUR on 2010.03.01 with a nonzero rate and a storno code other than "2" or
// "3".
TEST_F(ProposalTest, RateOfAnotherInvoiceOfTheSameCurrencyAndDate) {
    header(1, "EUR", "2010.03.01", "270.45", "0");
    header(2, "USD", "2010.03.01", "199.5", "0");
    header(3, "EUR", "2010.03.02", "271", "0");
    header(4, "EUR", "2010.03.01", "0", "0");        // no rate: passed over
    header(5, "EUR", "2010.03.01", "280", "2");      // cancelled: passed over
    header(6, "EUR", "2010.03.01", "290", "3");      // storno: passed over
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("EUR"), -1001), 270.45);
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("USD"), -1001), 199.5);
    // A date with no rows, or an empty date, yields 0 rather than an error.
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.03"), QStringLiteral("EUR"), -1001), 0);
    EXPECT_DOUBLE_EQ(proposal(QString(), QStringLiteral("EUR"), -1001), 0);
    // The date and the currency travel as values.
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01' or '1'='1"), QStringLiteral("EUR"), -1001), 0);
    // A quote inside the currency does not widen the match to the USD row.
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("EUR' or PENZNEM='USD"), -1001), 0);
}

// Row 8 has storno code "1" and is still usable. It is the last matching row, so it outranks rows
// 1 and 7 when the own number -1001 is absent.
TEST_F(ProposalTest, LastUsableRowWinsAndTheInvoicesOwnRowEndsTheScan) {
    header(1, "EUR", "2010.03.01", "270.45", "0");
    header(7, "EUR", "2010.03.01", "268", "0");
    header(8, "EUR", "2010.03.01", "269.5", "1");
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("EUR"), -1001), 269.5);
    // The invoice's own row (met before the later ones) gives its own rate, even a storno's.
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("EUR"), 7), 268);
    header(9, "EUR", "2010.03.01", "300", "3");
    // Invoice 9 is a storno and would be skipped for others, but as its own row it gives 300.
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("EUR"), 9), 300);
    // Number 10 has no row, so the scan runs to the end: row 9 is a storno and is skipped, which
    // leaves row 8's 269.5.
    EXPECT_DOUBLE_EQ(proposal(QStringLiteral("2010.03.01"), QStringLiteral("EUR"), 10), 269.5);
}
