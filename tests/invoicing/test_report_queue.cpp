// The tax authority report queue as the invoice flows fill it: a finalised invoice and a storno
// are queued in the transaction that makes them, exactly once, and "Újraküldés" takes back only
// what was refused or failed for now.
#include "DatabaseError.h"
#include "InvoiceEntry.h"
#include "InvoicingFixture.h"
#include "Numbering.h"
#include "ReopenCode.h"
#include "ReportQueue.h"

namespace {

using invtest::InvoicingTest;
// Passed to InvoiceEntry as its third argument, and the value from which kTemp is derived.
constexpr int kWs = 3;
// The number a new invoice's header carries until save gives it its own. The failing save below is
// expected to leave the header under it.
constexpr int kTemp = numbering::temporaryNumber(kWs);

// Each test gets an InvoiceEntry on the fixture's database. Every number handed to the queued hook
// is collected in woken, so a test can check that the sender is woken only when a queue row was
// committed.
struct Queue : InvoicingTest {
    InvoiceEntry entry{db(), ini, kWs};
    QList<qint64> woken;
    Queue() {
        // The hook captures this. The destructor clears it again so that no later call writes into
        // the list of a fixture that is gone.
        reportqueue::setQueuedHook([this](qint64 n) { woken << n; });
    }
    ~Queue() override { reportqueue::setQueuedHook({}); }
    // One string per queue row, in insertion order by ID: number, operation, modification index,
    // state and tries, as in "50|CREATE|0|VAR|0".
    QStringList queue() { return rows("select SZLASZAM, MUVELET, MODINDEX, ALLAPOT, PROBAK from NAVSOR order by ID"); }
    // The tests read SZLAJEL 0 as a draft and 1 as finalised. The inserted invoice is forced back
    // to 0 so that finalise has something to do.
    void addDraft(int number) {
        addInvoice(number, 0);
        tdb.exec(QStringLiteral("update SZLAFEJ set SZLAJEL = 0 where SZLASZAM = %1").arg(number));
    }
    // Every insert into the queue fails, as a full disk or a lost connection would make it.
    void breakQueueInserts() {
        // SIGNAL with SQLSTATE 45000 makes every insert into NAVSOR fail at the server. The tests
        // then check that the invoice change made in the same transaction is rolled back with it.
        tdb.exec("create trigger NAVSOR_NOINSERT before insert on NAVSOR for each row "
                 "signal sqlstate '45000' set message_text = 'queue insert refused'");
    }
};

// Finalising is run three times on invoice 50 with the queue row in a different state each time:
// waiting (VAR), accepted (OK) and refused (HIBA). Only the refused row is changed by finalising
// again, and it goes back to the state a fresh row has.
TEST_F(Queue, FinalisingQueuesTheInvoiceOnceEvenWhenItIsReopenedAndFinalisedAgain) {
    addDraft(50);
    entry.finalise(50);
    EXPECT_EQ(queue(), QStringList{"50|CREATE|0|VAR|0"});
    EXPECT_EQ(scalar("select count(*) from NAVSOR where KOVETKEZO <= now()"), "1") << "due at once";
    EXPECT_EQ(woken, QList<qint64>{50}) << "the sender is woken after the commit";

    // Reopened and finalised again: the row waiting to be sent stands for it.
    reopencode::reopen(db(), 50);
    // The row still waiting in VAR stands for the second finalise, so no second row appears.
    entry.finalise(50);
    EXPECT_EQ(queue(), QStringList{"50|CREATE|0|VAR|0"});

    // Once accepted it is not reported again as a new invoice.
    tdb.exec("update NAVSOR set ALLAPOT = 'OK', PROBAK = 1");
    reopencode::reopen(db(), 50);
    entry.finalise(50);
    // An accepted row keeps its state and its try count: the reopened invoice is not reported
    // again as CREATE.
    EXPECT_EQ(queue(), QStringList{"50|CREATE|0|OK|1"});

    // A refused one goes back to the queue: the user reopened it to put it right.
    tdb.exec("update NAVSOR set ALLAPOT = 'HIBA', PROBAK = 3, TRANZAKCIO = 'T1'");
    reopencode::reopen(db(), 50);
    entry.finalise(50);
    // The refused row is reset to VAR with 0 tries, as resend would do.
    EXPECT_EQ(queue(), QStringList{"50|CREATE|0|VAR|0"});
    // The transaction id of the refused attempt is cleared as well.
    EXPECT_EQ(scalar("select ifnull(TRANZAKCIO, '-') from NAVSOR"), "-");
}

TEST_F(Queue, AnInvoiceSavedFinalisedIsQueuedUnderItsNumberADraftIsNot) {
    // Save is run once for a header in each state. The tables are emptied first so that each pass
    // sees only the rows it made.
    for (const int state : {0, 1}) {
        SCOPED_TRACE(state);
        tdb.exec("delete from SZLAFEJ; delete from SZLATET; delete from Levonas; delete from NAVSOR");
        entry.start();
        addInvoice(kTemp, 0);
        tdb.exec(QStringLiteral("update SZLAFEJ set SZLAJEL = %1").arg(state));
        // Save returns the invoice's own number, which replaces kTemp. Only in the finalised pass
        // is a row queued under that number.
        const int n = entry.save(0, QStringLiteral("Átutalás"));
        EXPECT_GT(n, 0);
        EXPECT_EQ(queue(), state == 1 ? QStringList{QString::number(n) + "|CREATE|0|VAR|0"} : QStringList{});
    }
}

// Each of the three flows that queue a row (finalise, save and storno) is run once with the queue
// insert failing. Each one must throw and leave the invoice tables as they were.
TEST_F(Queue, AFailedQueueInsertLeavesTheInvoiceUnfinalisedAndUnnumbered) {
    addDraft(50);
    // Invoice 123 is the original that the storno step at the end of this test works on.
    addInvoice(123, 0);
    breakQueueInserts();

    EXPECT_THROW(entry.finalise(50), EDatabaseError);
    EXPECT_EQ(rows("select SZLAJEL from SZLAFEJ where SZLASZAM = 50"), QStringList{"0"})
        << "a finalised invoice the authority will never hear of";

    entry.start();
    addInvoice(kTemp, 0);
    EXPECT_THROW(entry.save(0, QStringLiteral("Átutalás")), EDatabaseError);
    EXPECT_EQ(rows(QStringLiteral("select SZLAJEL from SZLAFEJ where SZLASZAM = %1").arg(kTemp)), QStringList{"1"})
        << "still under the temporary number";
    // The header left behind by the failed save is removed, so the only kTemp row checked below
    // belongs to the storno.
    tdb.exec(QStringLiteral("delete from SZLAFEJ where SZLASZAM = %1").arg(kTemp));

    entry.prepareStorno(*afak, 123, "R");
    EXPECT_THROW(entry.finishStorno(123, 0, "Átutalás"), EDatabaseError);
    // After the failed storno, the storno stays a draft under kTemp with STORNOKOD 3, and the
    // original 123 stays finalised with STORNOKOD 0.
    EXPECT_EQ(rows("select SZLASZAM, SZLAJEL, STORNOKOD from SZLAFEJ order by SZLASZAM"),
              (QStringList{QString::number(kTemp) + "|0|3", "50|0|0", "123|1|0"}))
        << "neither the storno numbered nor the original marked";
    EXPECT_EQ(queue(), QStringList{});
    EXPECT_TRUE(woken.isEmpty());
}

// The queue row carries the storno's own number and operation STORNO. Its modification index
// counts the stornos of the original: 1 for the first, 2 for the second.
TEST_F(Queue, AStornoIsQueuedWithTheNextModificationIndexOfTheOriginal) {
    addInvoice(123, 0);
    entry.start();
    entry.prepareStorno(*afak, 123, "R");
    const int first = entry.finishStorno(123, 0, "Átutalás");
    EXPECT_EQ(queue(), QStringList{QString::number(first) + "|STORNO|1|VAR|0"});
    EXPECT_EQ(woken, QList<qint64>{first});

    // The mark of the original taken back (as Ctrl+F8 and a manual repair can): a second storno
    // of the same invoice is its second modification.
    tdb.exec("update SZLAFEJ set STORNOKOD = '0' where SZLASZAM = 123");
    entry.start();
    entry.prepareStorno(*afak, 123, "R");
    const int second = entry.finishStorno(123, 0, "Átutalás");
    EXPECT_EQ(queue(), (QStringList{QString::number(first) + "|STORNO|1|VAR|0", QString::number(second) + "|STORNO|2|VAR|0"}));
}

// Resend returns true and resets the row only for HIBA and UJRA. For every other state it returns
// false and leaves the row exactly as it was.
TEST_F(Queue, ResendTakesBackOnlyWhatWasRefusedOrFailedForNow) {
    const struct {
        const char* state;
        bool taken;
    } cases[] = {{"HIBA", true}, {"UJRA", true}, {"VAR", false}, {"KULD", false}, {"FELD", false}, {"OK", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        tdb.exec("delete from NAVSOR");
        reportqueue::enqueue(db(), 77, "CREATE");
        // Every column that resend resets is given a non-default value first, so that both the
        // reset and its absence can be seen.
        tdb.exec(QStringLiteral("update NAVSOR set ALLAPOT = '%1', PROBAK = 4, TRANZAKCIO = 'T9', GEPSZAM = 2, "
                                "KOVETKEZO = now() + interval 1 hour")
                     .arg(c.state));
        const qint64 id = scalar("select ID from NAVSOR").toLongLong();
        // The whole row is taken as a snapshot, so that an untouched row can be compared column by
        // column.
        const QString before = rows("select * from NAVSOR").join('\n');
        EXPECT_EQ(reportqueue::resend(db(), id), c.taken);
        if (c.taken) {
            // A row taken back looks like a freshly queued one: VAR with 0 tries, no transaction,
            // no GEPSZAM, and due at once.
            EXPECT_EQ(rows("select ALLAPOT, PROBAK, ifnull(TRANZAKCIO, '-'), ifnull(GEPSZAM, '-'), KOVETKEZO <= now() "
                           "from NAVSOR"),
                      QStringList{"VAR|0|-|-|1"});
            const auto listed = reportqueue::list(db());
            ASSERT_EQ(listed.size(), 1);
            EXPECT_EQ(listed.first().state, reportqueue::State::Waiting);
            EXPECT_EQ(reportqueue::stateText(listed.first().state), "Küldésre vár");
        } else {
            EXPECT_EQ(rows("select * from NAVSOR").join('\n'), before);
        }
    }
    // An ID with no row returns false rather than throwing.
    EXPECT_FALSE(reportqueue::resend(db(), 999999)) << "no such entry";
}

TEST_F(Queue, TheTableIsMadeWhenMissingWithTheCompanysCollation) {
    tdb.exec("drop table NAVSOR");
    // The second call must do nothing once the table exists; calling it twice checks that.
    reportqueue::ensureTable(db());
    reportqueue::ensureTable(db());
    EXPECT_EQ(scalar("select table_collation from information_schema.tables where table_schema = database() and "
                     "table_name = 'NAVSOR'"),
              "utf8mb4_hungarian_ci");
    reportqueue::enqueue(db(), 5, "CREATE");
    reportqueue::enqueue(db(), 6, "CREATE");
    const auto listed = reportqueue::list(db());
    ASSERT_EQ(listed.size(), 2);
    // Entry 6 was queued after 5, so it has the higher ID. The listing is by ID, highest first.
    EXPECT_EQ(listed.first().invoiceNumber, 6) << "newest first";
    EXPECT_GT(listed.first().id, listed.last().id);
}

} // namespace
