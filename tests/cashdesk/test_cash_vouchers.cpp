// Cash voucher numbers against the test server: suffixes in list order, renaming, signed amounts,
// the refusals, the guard against a second workstation, and the column upgrade of old databases.
#include "CashDeskFixture.h"

#include "CashVouchers.h"
#include "DatabaseError.h"
#include "SqlSteps.h"

using namespace cashvouchers;

namespace {

const QDate kDay(2026, 3, 2);

struct VoucherTest : cdtest::CashDeskTest {
    VoucherTest() {
        addHeader(101, 1000);
        addHeader(102, 2000);
        addHeader(103, 3000);
    }
    QList<Line> lines(std::initializer_list<std::pair<int, bool>> ticks) {
        QList<Line> out;
        for (const auto& [n, t] : ticks) out << Line{n, 2, 0, t};
        return out;
    }
};

TEST_F(VoucherTest, SuffixesFollowTheTickedLinesInListOrder) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, bool>> ticks;
        QStringList expected; // 101, 102, 103
    };
    const Case cases[] = {
        {"all three", {{101, true}, {102, true}, {103, true}}, {"P1|", "P1|/01", "P1|/02"}},
        {"middle unticked", {{101, true}, {102, false}, {103, true}}, {"P1|", "|", "P1|/01"}},
        {"first unticked", {{101, false}, {102, true}, {103, true}}, {"|", "P1|", "P1|/01"}},
    };
    for (const Case& c : cases) {
        tdb.exec(QStringLiteral("update SZLAFEJ set PNZBSZ = NULL, PNZBSZPER = NULL"));
        const Result r = save(db(), kDay, 2, QStringLiteral("P1"), {}, lines(c.ticks));
        EXPECT_EQ(r.outcome, Outcome::Saved) << c.name;
        EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103)}), c.expected) << c.name;
    }
    EXPECT_EQ(suffix(0), QString());
    EXPECT_EQ(suffix(9), QStringLiteral("/09"));
    EXPECT_EQ(suffix(99), QStringLiteral("/99"));
}

TEST_F(VoucherTest, ChangingUntickedMiddleAndRenamingMoveTheInvoices) {
    ASSERT_EQ(save(db(), kDay, 2, QStringLiteral("P1"), {}, lines({{101, true}, {102, true}, {103, true}})).outcome,
              Outcome::Saved);
    // The change list: the voucher's invoices ticked, the day's free ones unticked.
    addHeader(104, 400);
    const QList<Line> change = changeList(db(), {kDay, 2, QStringLiteral("P1")});
    ASSERT_EQ(change.size(), 4);
    EXPECT_TRUE(change[0].ticked && change[1].ticked && change[2].ticked);
    EXPECT_FALSE(change[3].ticked);

    ASSERT_EQ(save(db(), kDay, 2, QStringLiteral("P1"), QStringLiteral("P1"),
                   lines({{101, true}, {102, false}, {103, true}, {104, false}}))
                  .outcome,
              Outcome::Saved);
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103), voucherOf(104)}),
              (QStringList{"P1|", "|", "P1|/01", "|"}));

    // Renaming: the ticked ones move, the old number is gone from the day and workstation.
    ASSERT_EQ(save(db(), kDay, 2, QStringLiteral("P2"), QStringLiteral("P1"),
                   lines({{101, true}, {102, false}, {103, true}, {104, true}}))
                  .outcome,
              Outcome::Saved);
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103), voucherOf(104)}),
              (QStringList{"P2|", "|", "P2|/01", "P2|/02"}));
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ where PNZBSZ = 'P1'"), "0");
}

TEST_F(VoucherTest, ListsOnlyTheDaysCashInvoicesWithSignedAmounts) {
    addHeader(104, 500, 2, 1, "T", "1");       // credit note with positive amounts: counts negative
    addHeader(105, -700, 2, 1, "T", "3");      // storno invoice, already negative
    addHeader(106, 900, 2, 0);                 // transfer: not a cash invoice
    addHeader(107, 900, 3);                    // another workstation
    addHeader(108, 900, 2, 1, "F", "0", 0);    // draft
    addHeader(109, 900, 2, 1, "F", "0", 1, "2026-03-01");
    tdb.exec("update SZLAFEJ set PNZBSZ = '' where SZLASZAM = 102"); // empty and NULL alike are free
    const QList<Line> free = freeInvoices(db(), kDay, 2);
    QStringList got;
    double total = 0;
    for (const Line& l : free) {
        got << listLine(l);
        total += amountOfLine(listLine(l));
        EXPECT_EQ(numberOfLine(listLine(l)), l.number);
    }
    EXPECT_EQ(got, (QStringList{"101    2   |        1000.00", "102    2   |        2000.00", "103    2   |        3000.00",
                                "104    2   |        -500.00", "105    2   |        -700.00"}));
    EXPECT_DOUBLE_EQ(total, 4800);
}

TEST_F(VoucherTest, RefusalsWriteNothing) {
    ASSERT_EQ(save(db(), kDay, 2, QStringLiteral("P1"), {}, lines({{101, true}})).outcome, Outcome::Saved);
    EXPECT_EQ(save(db(), kDay, 2, QStringLiteral("  "), {}, lines({{102, true}})).outcome, Outcome::Empty);
    // Another voucher (any day) has the number.
    EXPECT_EQ(save(db(), kDay, 2, QStringLiteral("P1"), {}, lines({{102, true}})).outcome, Outcome::Duplicate);
    tdb.exec("update SZLAFEJ set PNZBSZ = 'P3' where SZLASZAM = 103");
    EXPECT_EQ(save(db(), kDay, 2, QStringLiteral("P3"), QStringLiteral("P1"), lines({{101, true}})).outcome,
              Outcome::Duplicate);
    // An invoice of the list that got another voucher meanwhile is not taken over (nor cleared).
    const Result changed = save(db(), kDay, 2, QStringLiteral("P4"), {}, lines({{102, true}, {103, false}}));
    EXPECT_EQ(changed.outcome, Outcome::Changed);
    EXPECT_TRUE(changed.detail.contains("103"));
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103)}), (QStringList{"P1|", "NULL|NULL", "P3|NULL"}));
}

TEST_F(VoucherTest, PostedAndRemove) {
    ASSERT_EQ(save(db(), kDay, 2, QStringLiteral("P1"), {}, lines({{101, true}, {102, true}})).outcome, Outcome::Saved);
    const Voucher v{kDay, 2, QStringLiteral("P1")};
    EXPECT_FALSE(posted(db(), v));
    tdb.exec("update SZLAFEJ set FLAGS = 'F' where SZLASZAM = 102");
    EXPECT_TRUE(posted(db(), v));
    EXPECT_EQ(remove(db(), v).outcome, Outcome::Saved);
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102)}), (QStringList{"|", "|"}));
    EXPECT_EQ(remove(db(), v).outcome, Outcome::Vanished);
}

// Two workstations giving the same number at once: while one holds the lock between its check
// and its writes, the other cannot get in; afterwards it sees the number taken.
TEST_F(VoucherTest, SecondWorkstationCannotTakeTheSameNumber) {
    addHeader(201, 100, 5);
    std::unique_ptr<TUniSQLDatabase> other = tdb.connect();
    other->setConnected(true);
    invsql::exec(*other, QStringLiteral("set session lock_wait_timeout = 1"));
    invsql::exec(*other, QStringLiteral("set session innodb_lock_wait_timeout = 1"));
    bool otherRan = false;
    Outcome otherOutcome = Outcome::Saved;
    QString otherError;
    setLockHeldHook([&] {
        setLockHeldHook({});
        otherRan = true;
        try {
            otherOutcome = save(*other, kDay, 5, QStringLiteral("P9"), {}, {Line{201, 5, 0, true}}).outcome;
        } catch (const EDatabaseError& e) {
            otherError = e.message();
        }
    });
    const Result mine = save(db(), kDay, 2, QStringLiteral("P9"), {}, lines({{101, true}}));
    setLockHeldHook({});
    ASSERT_TRUE(otherRan);
    EXPECT_EQ(mine.outcome, Outcome::Saved);
    EXPECT_FALSE(otherError.isEmpty()) << "the second workstation got in while the number was being given";
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ where PNZBSZ = 'P9'"), "1");
    // Once the first is done, the second is told the number is taken.
    EXPECT_EQ(save(*other, kDay, 5, QStringLiteral("P9"), {}, {Line{201, 5, 0, true}}).outcome, Outcome::Duplicate);
}

TEST_F(VoucherTest, UpgradeCopiesOldNumbersAndCompletesACutShortRun) {
    tdb.exec("alter table SZLAFEJ drop column PNZBSZ, drop column PNZBSZPER");
    tdb.exec("update SZLAFEJ set MEGJ1 = 'A5' where SZLASZAM in (101, 103)");
    tdb.exec("update SZLAFEJ set MEGJ1 = 'A4' where SZLASZAM = 102");
    EXPECT_TRUE(upgradeColumns(db()));
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103)}), (QStringList{"A5|", "A4|", "A5|/01"}));
    EXPECT_FALSE(upgradeColumns(db()));
    EXPECT_EQ(voucherOf(103), "A5|/01");

    // A run killed after adding the columns: the marker is there, nothing copied yet.
    tdb.exec("alter table SZLAFEJ drop column PNZBSZ, drop column PNZBSZPER");
    tdb.exec("alter table SZLAFEJ add (PNZBSZ char(10), PNZBSZPER char(3), PNZBSZUPG char(1))");
    EXPECT_TRUE(upgradeColumns(db()));
    EXPECT_EQ((QStringList{voucherOf(101), voucherOf(102), voucherOf(103)}), (QStringList{"A5|", "A4|", "A5|/01"}));
    EXPECT_FALSE(invsql::columnsOf(db(), "SZLAFEJ").contains("PNZBSZUPG", Qt::CaseInsensitive));
}

} // namespace
