// Settlements: the switch by "KIEGY.EXE", the KIEGY table and the outstanding receivables.
#include "CompanyDatabases.h"
#include "Settlements.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Settlements are switched on only by a regular file named KIEGY.EXE in the given folder, in any
// letter case. A longer or shorter name, or a folder with that name, does not count.
TEST(SettlementsSwitch, KiegyExeInTheProgramFolderInAnyCase) {
    struct Case {
        const char* file; // nullptr: nothing
        bool directory;
        bool enabled;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {"KIEGY.EXE", false, true},
        {"kiegy.exe", false, true},
        {"Kiegy.Exe", false, true},
        {"KIEGY.EXE.bak", false, false},
        {"KIEGY.EX", false, false},
        {"KIEGY.EXE", true, false}, // a folder of that name is no program
    };
    for (const Case& c : cases) {
        // A fresh temporary folder for each case, so no file from an earlier case can switch
        // settlements on.
        QTemporaryDir folder;
        if (c.file && c.directory) QDir(folder.path()).mkdir(QString::fromLatin1(c.file));
        else if (c.file) testsupport::writeFile(folder.filePath(QString::fromLatin1(c.file)), QByteArray());
        EXPECT_EQ(settlements::enabled(folder.path()), c.enabled) << (c.file ? c.file : "(none)") << " " << c.directory;
    }
}

namespace {

// Each test works on its own database, "kiegy", built from the company create script, with the
// KIEGY table made on top of it.
struct SettlementsTest : ::testing::Test {
    testsupport::TestDatabase tdb{QStringLiteral("kiegy")};

    SettlementsTest() {
        companydb::runScript(tdb.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript);
        settlements::ensureTable(tdb.db());
    }
    // A finalised invoice (SZLAJEL 1) issued on 2026-02-01 that has no storno mark (STORNOKOD
    // '0').
    void invoice(int number, const char* gross, const char* due, const char* name = "Vevő Kft.") {
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, SZLAKELT, SZLAHATI, SZBRUTTO, STORNOKOD) "
                                "values (1, %1, '%2', '2026-02-01', '%3', %4, '0')")
                     .arg(number)
                     .arg(QString::fromUtf8(name), QLatin1String(due), QLatin1String(gross)));
    }
    // Every payment is dated 2026-03-01. Only the invoice number and the amount vary between
    // calls.
    void pay(int number, const char* amount) {
        tdb.exec(QStringLiteral("insert into KIEGY (SZLASZAM, DATUM, OSSZEG, FIZMOD, NAPLO, KIEGYBIZ) "
                                "values (%1, '2026-03-01', %2, 'B', '', '')")
                     .arg(number)
                     .arg(QLatin1String(amount)));
    }
    // One string per outstanding invoice: number, partner, issue date, due date, gross and settled
    // amount, with the dates in ISO form.
    QStringList listed() {
        QStringList l;
        for (const settlements::Outstanding& o : settlements::outstanding(tdb.db()))
            l << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(o.number)
                     .arg(o.partner, o.issued.toString(Qt::ISODate), o.due.toString(Qt::ISODate))
                     .arg(o.gross)
                     .arg(o.settled);
        return l;
    }
};

} // namespace

TEST_F(SettlementsTest, TableHasTheColumnsAndNumbersItsRows) {
    settlements::ensureTable(tdb.db()); // a second time changes nothing
    EXPECT_EQ(testsupport::rows(tdb.db(), QStringLiteral("select COLUMN_NAME, COLUMN_TYPE, EXTRA from "
                                                         "information_schema.COLUMNS where TABLE_SCHEMA = database() "
                                                         "and TABLE_NAME = 'KIEGY' order by ORDINAL_POSITION")),
              (QStringList{"SZLASZAM|int(11)|", "DATUM|date|", "OSSZEG|decimal(14,2)|", "FIZMOD|char(2)|",
                           "NAPLO|char(2)|", "KIEGYBIZ|char(10)|", "SORSZAM|int(11)|auto_increment"}));
    pay(1, "10");
    pay(1, "20");
    // SORSZAM is auto_increment, so the first two payments in a new table are numbered 1 and 2.
    EXPECT_EQ(testsupport::column(tdb.db(), QStringLiteral("select SORSZAM from KIEGY order by SORSZAM")),
              (QStringList{"1", "2"}));
}

// An invoice is listed while its payments add up to less than its gross: invoice 1 with 400 + 300
// = 700 of 1000 is listed. Overpaid, exactly paid and being-entered (negative) invoices are not
// listed, and a payment under number 0 counts for no invoice. The list is ordered by due date,
// then by number. The partner name is cut to its first 20 characters.
TEST_F(SettlementsTest, PartlyPaidAndUnpaidInvoicesByDueDateAndNumber) {
    invoice(1, "1000", "2026-03-10");
    invoice(2, "500", "2026-03-05");
    invoice(3, "800", "2026-03-10", "Nagyon hosszú nevű vevő és társa Kft.");
    invoice(4, "500", "2026-03-01");
    invoice(-1001, "700", "2026-03-01");  // being entered
    pay(1, "400");
    pay(1, "300");
    pay(2, "600");                          // overpaid: not listed
    pay(4, "500");                          // paid exactly: not listed
    pay(0, "50");                           // not yet assigned to an invoice
    EXPECT_EQ(listed(), (QStringList{"1|Vevő Kft.|2026-02-01|2026-03-10|1000|700",
                                     "3|Nagyon hosszú nevű v|2026-02-01|2026-03-10|800|0"}));
    pay(1, "300");
    // A third payment of 300 brings invoice 1 to 1000 of 1000, so it leaves the list.
    EXPECT_EQ(listed(), QStringList{"3|Nagyon hosszú nevű v|2026-02-01|2026-03-10|800|0"});
    invoice(5, "120.5", "2026-03-02");
    pay(5, "120.49");
    // A payment of 120.49 on 120.5 is one cent short, so invoice 5 is listed. Its due date of
    // 03-02 puts it before invoice 3.
    EXPECT_EQ(listed(), (QStringList{"5|Vevő Kft.|2026-02-01|2026-03-02|120.5|120.49",
                                     "3|Nagyon hosszú nevű v|2026-02-01|2026-03-10|800|0"}));
}
