// Final invoice numbers: ranges of the payment methods, first numbers, the full range, the
// renumbering of header, lines and deduction, and the table lock released on every path.
#include "DatabaseError.h"
#include "InvoicingFixture.h"
#include "Numbering.h"
#include "Settlements.h"
#include "SqlSteps.h"

#include <functional>

namespace {

using invtest::InvoicingTest;

struct Numbering : InvoicingTest {
    // The tests query this draft's lines and deduction as SZLASZAM = -1003, so that is the value
    // this gives for 3.
    static constexpr int kTemp = numbering::temporaryNumber(3);

    // Takes the final number for the draft under kTemp with payment method `method` and returns
    // it. "Fizmód N" is passed as the method's name, the name a refusal message would quote.
    int allocate(int method) {
        return numbering::allocateNumber(db(), ini, method, kTemp, QStringLiteral("Fizmód %1").arg(method));
    }
    // True when another workstation can write the invoice tables within a second.
    bool othersCanWrite() {
        // The probe needs a session of its own: the numbering's lock is held by db()'s session and
        // does not block that session's own writes.
        auto other = tdb.connect();
        // This is a MySQL session setting in seconds, so a held lock becomes an error after about
        // one second rather than a long wait.
        invsql::exec(*other, "set session lock_wait_timeout = 1");
        try {
            // The probe rows use -1099, a number no draft here uses, and are deleted again so
            // later counts of negative numbers are not disturbed.
            invsql::exec(*other, "insert into SZLAFEJ (SZLASZAM) values (-1099)");
            invsql::exec(*other, "insert into Levonas (SZLASZAM) values (-1099)");
        } catch (const EDatabaseError&) {
            // A lock wait timeout surfaces as EDatabaseError, which is read as "locked".
            return false;
        }
        invsql::exec(*other, "delete from SZLAFEJ where SZLASZAM = -1099");
        invsql::exec(*other, "delete from Levonas where SZLASZAM = -1099");
        return true;
    }
};

// In "cash from 500000", method 1 has its own start and gets 500000, then 500001. Methods 0 and 2
// keep the common start and count 1, 2, 3 in one sequence. A start of "ABC" falls back to the
// common range. Methods with equal starts share one range. A common start of 0 still begins at 1.
TEST_F(Numbering, RangesAndFirstNumbers) {
    struct Step {
        int method;
        int expected;
    };
    struct Scenario {
        const char* name;
        const char* common; // SZLASZAM0
        std::vector<std::pair<int, const char*>> firstNumbers;
        std::vector<Step> steps;
    };
    const std::vector<Scenario> scenarios = {
        {"cash from 500000", "0000001", {{1, "500000"}}, {{1, 500000}, {0, 1}, {0, 2}, {1, 500001}, {2, 3}}},
        {"start that is not a number", "0000001", {{1, "500000"}, {3, "ABC"}}, {{3, 1}, {0, 2}}},
        {"shared start", "0000001", {{0, "100"}, {1, "100"}}, {{1, 100}, {0, 101}, {2, 1}}},
        {"start below 1", "0", {{1, "500"}}, {{0, 1}, {0, 2}, {1, 500}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // All invoice tables are emptied per scenario, so each one counts from its ranges' starts.
        tdb.exec("delete from SZLAFEJ; delete from SZLATET; delete from Levonas");
        // Every method gets the common start first; then single methods are overridden by index.
        ini.firstNumbers.fill(QString::fromUtf8(s.common));
        for (const auto& [method, text] : s.firstNumbers) ini.firstNumbers[std::size_t(method)] = QString::fromUtf8(text);
        // The ranges are derived from firstNumbers, so they must be rebuilt after the edits and
        // before any allocation.
        ini.computeNumberRanges();
        for (const Step& step : s.steps) {
            // A draft header must exist under kTemp before each allocation, because allocation
            // renumbers that header; a missing header is an error.
            addInvoice(kTemp, step.method);
            EXPECT_EQ(allocate(step.method), step.expected) << "method " << step.method;
        }
    }
}

TEST_F(Numbering, HeaderLinesAndDeductionFollowTheInvoice) {
    // As the counts below show, addInvoice by default gives two lines and one "Előleg" deduction.
    addInvoice(7, 0); // an older invoice: its rows are left alone
    addInvoice(kTemp, 0, 3);
    // 8 is one above 7, the highest number already used in method 0's range.
    EXPECT_EQ(allocate(0), 8);
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = 8"), "3");
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = 7"), "2");
    EXPECT_EQ(rows("select SZLASZAM, SORSZAM, SZOVEG from Levonas order by SZLASZAM"),
              (QStringList{"7|0|Előleg", "8|0|Előleg"}));
    // The three counts are joined as text, so "000" means no table keeps a row under a negative
    // number.
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ where SZLASZAM < 0") + scalar("select count(*) from SZLATET where SZLASZAM < 0") +
                  scalar("select count(*) from Levonas where SZLASZAM < 0"),
              "000");
    // An invoice without deduction or lines is renumbered all the same.
    addInvoice(kTemp, 0, 0, false);
    // This is the next number after 8, even with nothing to move but the header.
    EXPECT_EQ(allocate(0), 9);
    EXPECT_TRUE(othersCanWrite());
}

TEST_F(Numbering, SettlementsTypedBeforeSavingFollowTheInvoice) {
    // This creates KIEGY so the call can name it as a following table whose rows carry the invoice
    // number.
    settlements::ensureTable(db());
    addInvoice(kTemp, 0, 1);
    // Two settlement rows belong to the draft and one to invoice 5; the row of invoice 5 must not
    // move.
    tdb.exec("insert into KIEGY (SZLASZAM, OSSZEG, FIZMOD) values (-1003, 400, 'B'), (-1003, 300, 'B'), (5, 10, 'B')");
    // The last list names the following tables, and their draft rows take the new number 1 as
    // well.
    EXPECT_EQ(numbering::allocateNumber(db(), ini, 0, kTemp, QStringLiteral("Átutalás"), {}, {QStringLiteral("KIEGY")}), 1);
    EXPECT_EQ(rows("select SZLASZAM, OSSZEG from KIEGY order by SORSZAM"), (QStringList{"1|400", "1|300", "5|10"}));
    tdb.exec("drop table KIEGY");
}

TEST_F(Numbering, FullRangeIsRefusedAndTheInvoiceKeepsItsTemporaryNumber) {
    // Method 1's range ends one below method 2's start, which gives 500000–500002, the range the
    // message quotes.
    setFirstNumber(1, "500000");
    setFirstNumber(2, "500003");
    // With 500002 taken, the next number would be 500003, which is outside method 1's range, so
    // the call throws ERangeFull.
    addInvoice(500002, 1);
    addInvoice(kTemp, 1);
    try {
        numbering::allocateNumber(db(), ini, 1, kTemp, QStringLiteral("Készpénz"));
        ADD_FAILURE() << "no refusal";
    } catch (const numbering::ERangeFull& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A(z) \"Készpénz\" fizetési mód számlaszám-tartománya (500000 - 500002) "
                                              "betelt, a számla ideiglenes számon marad."));
    }
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ where SZLASZAM = 500003"), "0");
    // The refusal moves nothing: both lines and the deduction stay under the temporary number.
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = -1003"), "2");
    EXPECT_EQ(scalar("select count(*) from Levonas where SZLASZAM = -1003"), "1");
    EXPECT_TRUE(othersCanWrite());
    // The next range's own method still starts at its first number.
    EXPECT_EQ(allocate(2), 500003);
}

TEST_F(Numbering, MissingHeaderIsAnErrorAndNothingIsRenumbered) {
    addInvoice(kTemp, 0);
    // Only the header is removed, so the lines and deduction remain under kTemp.
    tdb.exec("delete from SZLAFEJ");
    EXPECT_THROW(allocate(0), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = -1003"), "2");
    EXPECT_EQ(scalar("select count(*) from Levonas where SZLASZAM = -1003"), "1");
    EXPECT_TRUE(othersCanWrite());
}

TEST_F(Numbering, AFailureAfterTheHeaderWasRenumberedLeavesTheWholeInvoiceUnderItsTemporaryNumber) {
    // The header, lines and deduction are renumbered first; then a following table refuses its
    // update, or a step written in the same transaction fails. Nothing of the new number stays.
    tdb.exec("create table REFUSING (SZLASZAM integer, check (SZLASZAM < 0))");
    tdb.exec("insert into REFUSING values (-1003)");
    struct Case {
        const char* name;
        QStringList following;
        // This runs inside the numbering transaction; a throw there must undo the header, line and
        // deduction updates already made.
        std::function<void(int)> alsoInTransaction;
    };
    const Case cases[] = {
        {"following table refuses", {QStringLiteral("REFUSING")}, {}},
        {"step in the transaction fails", {}, [](int) { throw EDatabaseError(QStringLiteral("teszt hiba")); }},
    };
    // The draft is added once, and each case must leave it whole under kTemp for the next case.
    addInvoice(kTemp, 0, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(numbering::allocateNumber(db(), ini, 0, kTemp, QStringLiteral("Átutalás"), {}, c.following,
                                               c.alsoInTransaction),
                     EDatabaseError);
        // "1/2/1" means the header, both lines and the deduction are still under the temporary
        // number.
        EXPECT_EQ(scalar("select count(*) from SZLAFEJ where SZLASZAM = -1003") + "/" +
                      scalar("select count(*) from SZLATET where SZLASZAM = -1003") + "/" +
                      scalar("select count(*) from Levonas where SZLASZAM = -1003"),
                  "1/2/1");
        EXPECT_EQ(scalar("select count(*) from SZLAFEJ where SZLASZAM > 0") + "/" +
                      scalar("select count(*) from SZLATET where SZLASZAM > 0") + "/" +
                      scalar("select count(*) from Levonas where SZLASZAM > 0"),
                  "0/0/0");
        EXPECT_TRUE(othersCanWrite());
    }
    // Once nothing refuses, the same invoice takes the number.
    EXPECT_EQ(allocate(0), 1);
    tdb.exec("drop table REFUSING");
}

TEST_F(Numbering, TablesAreLockedWhileTheNumberIsTaken) {
    addInvoice(kTemp, 0);
    bool lockedOut = false;
    // The hook runs while the numbering holds its lock. The probe waits up to a second and fails
    // if the invoice tables are locked.
    numbering::setLockHeldHook([&] { lockedOut = !othersCanWrite(); });
    const int n = allocate(0);
    // The hook is cleared so later allocations do not run the probe.
    numbering::setLockHeldHook({});
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(lockedOut);
    EXPECT_TRUE(othersCanWrite());
}

TEST_F(Numbering, MethodOutsideTheTenRangesIsRefused) {
    // The ranges are indexed 0–9, so method 10 has none.
    addInvoice(kTemp, 10);
    EXPECT_THROW(allocate(10), EDatabaseError);
    EXPECT_EQ(scalar("select SZLASZAM from SZLAFEJ"), "-1003");
    EXPECT_TRUE(othersCanWrite());
}

} // namespace
