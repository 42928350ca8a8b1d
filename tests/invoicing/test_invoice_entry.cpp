// The rules of an invoice being entered, without windows: rows an interrupted entry left under the
// temporary number are never taken over, another workstation's entry is left alone, the storno
// cancels the deduction too and is numbered and linked in one transaction, a pasted copy is an
// ordinary draft, and the magnitudes the amount columns hold.
#include "DatabaseError.h"
#include "InvoiceCopy.h"
#include "InvoiceEntry.h"
#include "InvoicingFixture.h"
#include "Numbering.h"
#include "Settlements.h"

namespace {

using invtest::InvoicingTest;
// The workstation number whose temporary invoice number every entry in this file works under; the
// literal -1003 in the SQL below is that same number, as the leftover message and `number()` in
// the first test confirm.
constexpr int kWs = 3;
// Computed at compile time, so `temporaryNumber` must be constexpr. Workstation 4 and workstation
// 5 get different numbers, and the tests use those to stand for other workstations' entries.
constexpr int kTemp = numbering::temporaryNumber(kWs);

// Each test gets a fresh `InvoiceEntry` bound to workstation `kWs`. A second instance built with
// another workstation number acts as a separate program run or as another machine.
struct Entry : InvoicingTest {
    InvoiceEntry entry{db(), ini, kWs};
    // Returns "headers/lines/deductions" for one invoice number, counted from SZLAFEJ, SZLATET and
    // Levonas. For example, "1/2/1" is what `addInvoice(n, 0)` leaves: one header, two lines, one
    // deduction.
    QString counts(int number) {
        return scalar(QStringLiteral("select count(*) from SZLAFEJ where SZLASZAM = %1").arg(number)) + "/" +
               scalar(QStringLiteral("select count(*) from SZLATET where SZLASZAM = %1").arg(number)) + "/" +
               scalar(QStringLiteral("select count(*) from Levonas where SZLASZAM = %1").arg(number));
    }
};

// `ensureTable` creates the settlements table first, because this test inserts rows into KIEGY
// directly.
TEST_F(Entry, RowsLeftWithoutAHeaderAreRemovedOnceAndNamed) {
    // The program was killed while an invoice was typed: its lines, deduction and settlements
    // stand under the temporary number, its header was never written.
    settlements::ensureTable(db());
    addInvoice(kTemp, 0, 3);
    // Deleting only the header turns the invoice's remaining rows into orphans under the temporary
    // number.
    tdb.exec("delete from SZLAFEJ where SZLASZAM = -1003");
    // Two of these settlements belong to -1003 and must be removed. The third belongs to invoice 7
    // and must survive.
    tdb.exec("insert into KIEGY (SZLASZAM, OSSZEG, FIZMOD) values (-1003, 400, 'B'), (-1003, 5, 'B'), (7, 10, 'B')");
    addInvoice(7, 0); // another invoice's rows stay
    addInvoice(numbering::temporaryNumber(4), 0, 1); // and so do another workstation's

    // `start` deletes only rows under this workstation's temporary number that have no header, and
    // reports how many rows it removed from each table.
    const InvoiceEntry::Leftovers removed = entry.start();
    EXPECT_EQ(removed.lines, 3);
    EXPECT_EQ(removed.deductions, 1);
    // Two settlements, not three, because the KIEGY row of invoice 7 is not under the temporary
    // number.
    EXPECT_EQ(removed.settlements, 2);
    EXPECT_EQ(entry.leftoverMessage(removed),
              "Egy korábbi, be nem fejezett számlarögzítésből fejléc nélküli sorok maradtak az ideiglenes számon "
              "(-1003): 3 tételsor, 1 levonás, 2 kiegyenlítés. Ezek egyetlen számlához sem tartoznak, ezért a program "
              "törölte őket, hogy az új számlába ne kerüljenek bele.");
    // After the cleanup the new invoice reuses the same temporary number.
    EXPECT_EQ(entry.number(), kTemp);
    EXPECT_EQ(counts(kTemp), "0/0/0") << "the new invoice starts empty";
    EXPECT_EQ(scalar("select count(*) from KIEGY where SZLASZAM = -1003"), "0");
    EXPECT_EQ(counts(7), "1/2/1");
    EXPECT_EQ(scalar("select count(*) from KIEGY where SZLASZAM = 7"), "1");
    // Workstation 4's temporary invoice keeps its header, its one line and its deduction.
    EXPECT_EQ(counts(numbering::temporaryNumber(4)), "1/1/1");

    // Said once: the next start finds nothing.
    const InvoiceEntry::Leftovers again = entry.start();
    // The leftovers were deleted the first time, so a second `start` finds none. An empty report
    // produces an empty message, so nothing is shown to the user.
    EXPECT_FALSE(again.any());
    EXPECT_TRUE(entry.leftoverMessage(again).isEmpty());
}

// A header under the temporary number means an invoice was saved but not finished. `start` must
// then refuse instead of treating the rows as leftovers.
TEST_F(Entry, AnUnfinishedInvoiceUnderTheTemporaryNumberIsKeptAndNamed) {
    addInvoice(kTemp, 0, 2);
    try {
        // The test only passes if this throws `EEntryRefused`; returning normally counts as a
        // failure.
        entry.start();
        ADD_FAILURE() << "started over an unfinished invoice";
    } catch (const EEntryRefused& e) {
        // The refusal must name the temporary number so the user can find the unfinished invoice.
        EXPECT_TRUE(e.message().contains("-1003")) << e.message().toStdString();
    }
    EXPECT_EQ(counts(kTemp), "1/2/1");
    // Leaving a new invoice never deletes rows of a header that was saved under the number.
    EXPECT_FALSE(entry.leave());
    EXPECT_EQ(counts(kTemp), "1/2/1");
}

// The temporary number belongs to workstation 5. Storno, remember and reopen must each refuse it,
// and must refuse before touching any table.
TEST_F(Entry, AnotherWorkstationsEntryIsNeitherCancelledRememberedNorReopened) {
    const int foreign = numbering::temporaryNumber(5);
    addInvoice(foreign, 0, 2);
    // A snapshot of every header and line row, compared after all three refusals to prove nothing
    // was written.
    const QString before = rows("select * from SZLAFEJ").join('\n') + rows("select * from SZLATET").join('\n');
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"storno", [&] { entry.prepareStorno(*afak, foreign, "R"); }},
        {"remember", [&] { entry.remember(foreign); }},
        {"reopen", [&] { entry.reopen(foreign); }},
    };
    // Each action runs under its own trace name, so a failure reports which of the three was not
    // refused.
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        try {
            action();
            ADD_FAILURE() << "not refused";
        } catch (const EEntryRefused& e) {
            // Only the start of the message is fixed. It must name the owning workstation, 5.
            EXPECT_TRUE(e.message().startsWith("Ezt a számlát a(z) 5. gépszámú munkahely rögzíti, innen nem"))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(rows("select * from SZLAFEJ").join('\n') + rows("select * from SZLATET").join('\n'), before);
    // No table whose name starts with "wszla" may exist, so a refused action leaves no work table
    // behind.
    EXPECT_EQ(scalar("select count(*) from information_schema.tables where table_schema = database() and "
                     "table_name like 'wszla%'"),
              "0");
    // SZLAPLD must stay empty, so the refused remember wrote nothing there.
    EXPECT_EQ(scalar("select count(*) from SZLAPLD"), "0");
}

TEST_F(Entry, StornoCancelsTheDeductionToo) {
    // A final invoice of 125 with an advance of 40 deducted: the storno cancels 85, not 125.
    addInvoice(123, 0);
    entry.start();
    // The storno draft is built under the temporary number. The original's deduction of 40 is
    // copied as -40, so the storno's net is -(125 - 40) = -85.
    entry.prepareStorno(*afak, 123, "R");
    EXPECT_EQ(rows("select SORSZAM, SZOVEG, OSSZEG from Levonas where SZLASZAM = -1003"), QStringList{"0|Előleg|-40"});
    // The original's own deduction row is left unchanged.
    EXPECT_EQ(rows("select OSSZEG from Levonas where SZLASZAM = 123"), QStringList{"40"});
    // Finishing the storno takes the next invoice number after 123 and moves the draft, including
    // its deduction, onto it.
    const int n = entry.finishStorno(123, 0, "Átutalás");
    EXPECT_EQ(n, 124);
    EXPECT_EQ(rows("select SZLASZAM, OSSZEG from Levonas order by SZLASZAM"), (QStringList{"123|40", "124|-40"}));
    // Abandoned, the storno takes its deduction with it.
    tdb.exec("update SZLAFEJ set STORNOKOD = '0' where SZLASZAM = 123");
    entry.start();
    entry.prepareStorno(*afak, 123, "R");
    // `discard` removes the draft's header, lines and deduction together, which is why the counts
    // drop to "0/0/0".
    entry.discard();
    EXPECT_EQ(counts(kTemp), "0/0/0");
}

// If the original changes between preparing and finishing a storno, no number may be issued and
// nothing may be linked. The whole step must fail as one transaction.
TEST_F(Entry, StornoIsNumberedAndLinkedTogetherOrNotAtAll) {
    struct Case {
        const char* name;
        // SQL run against the original after `prepareStorno`, simulating another workstation.
        const char* meanwhile; // what happens to the original while the storno's screen is open
        // Compared with `max(SZLASZAM)`. When 123 is deleted the largest number falls to 100,
        // which is why invoice 100 is created.
        const char* largest;   // the largest number afterwards: no storno number issued
    } cases[] = {
        {"original cancelled by another workstation", "update SZLAFEJ set STORNOKOD = '2', KAPCSBIZ = 555 where SZLASZAM = 123",
         "123"},
        {"original gone", "delete from SZLAFEJ where SZLASZAM = 123", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the tables so each case starts from the same two invoices.
        tdb.exec("delete from SZLAFEJ; delete from SZLATET; delete from Levonas");
        addInvoice(100, 0, 1, false);
        addInvoice(123, 0);
        entry.start();
        entry.prepareStorno(*afak, 123, "R");
        tdb.exec(c.meanwhile);
        const QString changed = rows("select * from SZLAFEJ where SZLASZAM = 123").join('\n');
        // Finishing must fail with a database error instead of storno-ing an original that was
        // changed or removed.
        EXPECT_THROW(entry.finishStorno(123, 0, "Átutalás"), EDatabaseError);
        EXPECT_EQ(scalar("select max(SZLASZAM) from SZLAFEJ"), c.largest) << "no storno number was issued";
        // SZLAJEL is still 0 on the copy, so it was never numbered.
        EXPECT_EQ(rows("select SZLAJEL from SZLAFEJ where SZLASZAM = -1003"), QStringList{"0"})
            << "the copy is still the unnumbered draft";
        EXPECT_EQ(counts(kTemp), "1/2/1");
        // The original keeps exactly what the other workstation wrote. The failed storno did not
        // overwrite it.
        EXPECT_EQ(rows("select * from SZLAFEJ where SZLASZAM = 123").join('\n'), changed);
        // Discarding frees the temporary number for the next case.
        entry.discard();
    }
}

TEST_F(Entry, AStornoLeftUnderTheTemporaryNumberIsSavedAsAStorno) {
    // The program stopped after the storno's header screen wrote the copy, before its number.
    addInvoice(123, 0);
    entry.start();
    entry.prepareStorno(*afak, 123, "R");
    // A new instance stands for the next program run finding the copy left behind.
    InvoiceEntry later(db(), ini, kWs); // the next run, F4 on the unfinished invoice
    // `save` recognizes the draft as a storno of 123 and numbers it as the next invoice.
    EXPECT_EQ(later.save(0, "Átutalás"), 124);
    EXPECT_EQ(rows("select SZLASZAM, SZLAJEL, STORNOKOD, KAPCSBIZ from SZLAFEJ order by SZLASZAM"),
              (QStringList{"123|1|2|124", "124|1|3|123"}));
    // After saving, no rows remain under the temporary number.
    EXPECT_EQ(counts(kTemp), "0/0/0");
}

TEST_F(Entry, APastedCopyOfACancelledInvoiceIsAnOrdinaryDraft) {
    addInvoice(123, 0);
    // Marks 123 as a cancelled invoice with a storno link and PNZBSZ fields, so the test can check
    // that a paste drops them.
    tdb.exec("update SZLAFEJ set STORNO = 'T', STORNOKOD = '2', KAPCSBIZ = 124, PNZBSZ = 'P7', PNZBSZPER = 'A', "
             "KOZL1 = 'Szállítás', PNEV2 = 'Második' where SZLASZAM = 123");
    // `remember` marks invoice 123 as the source for the next `paste`.
    entry.remember(123);
    // The callback supplies the payment-mode text for the pasted invoice. `paste` returns the
    // number the copy was saved under.
    const int n = entry.paste([](int) { return QStringLiteral("Átutalás"); });
    EXPECT_EQ(n, 124);
    // The storno marks, the link and the PNZBSZ fields are reset on the copy. GEPSZAM becomes this
    // workstation (3). Partner names, notes and the gross total are copied.
    EXPECT_EQ(rows("select SZLAJEL, STORNO, STORNOKOD, KAPCSBIZ, PNZBSZ, PNZBSZPER, FLAGS, GEPSZAM, PNEV1, PNEV2, KOZL1, "
                   "SZBRUTTO from SZLAFEJ where SZLASZAM = 124"),
              QStringList{"0|F|0|0||||3|Kovács Kft.|Második|Szállítás|125"});
    // The source invoice keeps its cancellation and link.
    EXPECT_EQ(rows("select STORNOKOD, KAPCSBIZ, PNZBSZ from SZLAFEJ where SZLASZAM = 123"), QStringList{"2|124|P7"});
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = 124"), "2");
}

// A column's limit is derived from decimal(p,s) as 10^(p-s) - 10^-s. For example, (5,0) gives
// 99999 and (4,4) gives 0.9999. Type names are matched regardless of case, and non-decimal types
// give 0.
TEST_F(Entry, MagnitudesFollowTheAmountColumns) {
    struct Type {
        const char* text;
        double limit;
    } types[] = {{"decimal(14,2)", 999999999999.99}, {"NUMERIC(5,0)", 99999}, {"decimal(4,4)", 0.9999},
                 {"double", 0}, {"int(11)", 0}};
    for (const Type& t : types) EXPECT_DOUBLE_EQ(InvoiceEntry::limitOfColumnType(t.text), t.limit) << t.text;

    // `amountLimit` reads the real amount column type. The test schema uses decimal(14,2), which
    // gives 999 999 999 999.99.
    const double limit = entry.amountLimit();
    EXPECT_DOUBLE_EQ(limit, 999999999999.99);
    // The refusal compares the absolute value, so -1e12 is refused just like 1e12. The limit is
    // printed with spaces between thousands.
    EXPECT_EQ(InvoiceEntry::magnitudeRefusal("Mennyiség", 1e12, limit),
              "Mennyiség: túl nagy érték! A legnagyobb megadható érték: 999 999 999 999.99");
    EXPECT_EQ(InvoiceEntry::magnitudeRefusal("Egységár", -1e12, limit),
              "Egységár: túl nagy érték! A legnagyobb megadható érték: 999 999 999 999.99");
    // Exactly the limit is accepted.
    EXPECT_TRUE(InvoiceEntry::magnitudeRefusal("Mennyiség", 999999999999.99, limit).isEmpty());
    // A line whose net fits but whose gross does not.
    EXPECT_TRUE(entry.lineRefusal(1000, 700000000, 25).isEmpty());
    // The net is 9e11, which fits, but the gross at 25% is 1.125e12, which exceeds the limit.
    EXPECT_FALSE(entry.lineRefusal(1000, 900000000, 25).isEmpty());
    // The net alone is 1e12, already over the limit.
    EXPECT_FALSE(entry.lineRefusal(1000, 1000000000, -1).isEmpty());
}

TEST_F(Entry, LineNumbersStayWithoutGaps) {
    addInvoice(kTemp, 0, 4, false);
    addInvoice(7, 0, 3, false);
    auto lines = [this](int n) {
        return rows(QStringLiteral("select concat(TETEL, ':', CIKKSZ) from SZLATET where SZLASZAM = %1 order by TETEL").arg(n));
    };
    const QStringList other = lines(7);
    // `open` points the entry at a number. `lastLine` then reports its highest line number.
    entry.open(kTemp);
    EXPECT_EQ(entry.lastLine(), 4);
    entry.openLineGap(2);
    tdb.exec("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ) values (-1003, 2, 'UJ')");
    EXPECT_EQ(lines(kTemp), (QStringList{"1:C1", "2:UJ", "3:C2", "4:C3", "5:C4"}));
    tdb.exec("delete from SZLATET where SZLASZAM = -1003 and TETEL = 1");
    entry.closeLineGap(1);
    EXPECT_EQ(lines(kTemp), (QStringList{"1:UJ", "2:C2", "3:C3", "4:C4"}));
    // Appends three lines after the last one (4) and returns the first new number, 5. Each new
    // line's EGYSAR equals its line number.
    EXPECT_EQ(entry.appendNumberedLines(3), 5);
    EXPECT_EQ(rows("select concat(TETEL, ':', EGYSAR) from SZLATET where SZLASZAM = -1003 and TETEL > 4 order by TETEL"),
              (QStringList{"5:5", "6:6", "7:7"}));
    EXPECT_EQ(lines(7), other);
    // Workstation 6 has no rows under its temporary number, so its last line is 0.
    InvoiceEntry empty(db(), ini, 6);
    EXPECT_EQ(empty.lastLine(), 0);
}

} // namespace
