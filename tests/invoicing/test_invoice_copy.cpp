// Copies of invoices: storno end to end, the storno remark, paste, discarding and the archive of
// a draft's lines.
#include "DatabaseError.h"
#include "InvoiceCopy.h"
#include "InvoicingFixture.h"
#include "Numbering.h"

namespace {

using invtest::InvoicingTest;
// Workstation 3 is used throughout; the tests look for its temporary number as SZLASZAM -1003, so
// kTemp and -1003 name the same draft.
constexpr int kWs = 3;
constexpr int kTemp = numbering::temporaryNumber(kWs);

// invoiceRows snapshots one invoice's header, its lines in TETEL order and its Levonas rows as
// text, so a test can check that an operation left that invoice byte for byte unchanged.
struct InvoiceCopy : InvoicingTest {
    QString methodName(int m) { return QStringLiteral("Fizmód %1").arg(m); }
    QString invoiceRows(int number) {
        return rows(QStringLiteral("select * from SZLAFEJ where SZLASZAM = %1").arg(number)).join('\n') + '\n' +
               rows(QStringLiteral("select * from SZLATET where SZLASZAM = %1 order by TETEL").arg(number)).join('\n') +
               '\n' + rows(QStringLiteral("select * from Levonas where SZLASZAM = %1").arg(number)).join('\n');
    }
};

TEST_F(InvoiceCopy, StornoEndToEnd) {
    addInvoice(123, 0);
    // These values check the storno's field handling: SZN0 5 and SZMNT8 3 come back as -5 and -3,
    // KOZL1 'Első' moves to KOZL2, and PNZBSZ and PNZBSZPER come back empty.
    tdb.exec("update SZLAFEJ set KOZL1 = 'Első', PNZBSZ = 'P7', PNZBSZPER = 'A', SZN0 = 5, SZMNT8 = 3 where SZLASZAM = 123");
    const QString before = invoiceRows(123);

    const QString remark = invoicecopy::stornoRemark(ini, 123);
    // The number is zero-padded to the configured width of 7, so 123 becomes 0000123.
    EXPECT_EQ(remark, "0000123 számla stornója");
    const int t = invoicecopy::prepareStorno(db(), *afak, kWs, 123, remark);
    EXPECT_EQ(t, kTemp);
    // The draft storno is unfinalised (SZLAJEL 0) with negated totals (100 net becomes -100, 125
    // gross becomes -125), STORNOKOD 3, and KAPCSBIZ pointing back to invoice 123.
    EXPECT_EQ(rows("select SZLAJEL, SZNETTO, SZBRUTTO, SZN25, SZN0, SZMNT8, JOVAIRAS, STORNO, STORNOKOD, KAPCSBIZ, "
                   "PNZBSZ, PNZBSZPER, KOZL1, KOZL2, SZLAKELT, SZLAHATI, SZLATELJ, GEPSZAM, FLAGS, PKOD "
                   "from SZLAFEJ where SZLASZAM = -1003"),
              QStringList{"0|-100|-125|-100|-5|-3|T|F|3|123|||0000123 számla stornója|Első|2026.03.02|2026.03.02|"
                          "2026.02.20|3||P1"});
    // Unit prices negated, quantities keep their sign.
    EXPECT_EQ(rows("select TETEL, EGYSAR, MENNYIS from SZLATET where SZLASZAM = -1003 order by TETEL"),
              (QStringList{"1|-10|2", "2|-20|2"}));
    // prepareStorno writes only the temporary draft; the original stays as it was until
    // finishStorno.
    EXPECT_EQ(invoiceRows(123), before);

    // The header screen confirmed: finalised, numbered, both invoices linked.
    tdb.exec("update SZLAFEJ set SZLAJEL = 1 where SZLASZAM = -1003");
    // finishStorno runs only after the header screen has set SZLAJEL to 1. It gives the draft the
    // next number, 124, and cross-links the pair: the original gets STORNOKOD 2 and KAPCSBIZ 124.
    const int n = invoicecopy::finishStorno(db(), ini, t, 123, 0, methodName(0));
    EXPECT_EQ(n, 124);
    EXPECT_EQ(rows("select SZLASZAM, SZLAJEL, STORNOKOD, KAPCSBIZ from SZLAFEJ order by SZLASZAM"),
              (QStringList{"123|1|2|124", "124|1|3|123"}));
    // The draft's two lines move from -1003 to number 124.
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = 124"), "2");

    // A second storno of the same invoice must throw with this exact message.
    try {
        invoicecopy::prepareStorno(db(), *afak, kWs, 123, remark);
        ADD_FAILURE() << "second storno accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Stornózott számlát nem lehet stornózni!");
    }
    // Only 123 and 124 remain, so the refused storno left no draft header behind.
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ"), "2");
}

// The remark goes into KOZL1, and the non-empty old remarks pack behind it into KOZL2 and KOZL3.
// When all three were set, the old KOZL1 is dropped, so a|b|c becomes R|b|c.
TEST_F(InvoiceCopy, StornoRemarkMovesTheOtherRemarksDown) {
    struct Case {
        const char *k1, *k2, *k3;
        const char* expected; // KOZL1|KOZL2|KOZL3 afterwards
    } cases[] = {
        {"", "", "", "R||"},
        {"a", "", "", "R|a|"},
        {"a", "b", "", "R|a|b"},
        {"a", "b", "c", "R|b|c"},
        {"", "b", "", "R|b|"},
    };
    addInvoice(123, 0);
    for (const Case& c : cases) {
        tdb.exec(QStringLiteral("update SZLAFEJ set KOZL1 = '%1', KOZL2 = '%2', KOZL3 = '%3' where SZLASZAM = 123")
                     .arg(c.k1, c.k2, c.k3));
        invoicecopy::prepareStorno(db(), *afak, kWs, 123, "R");
        EXPECT_EQ(scalar("select concat(KOZL1,'|',KOZL2,'|',KOZL3) from SZLAFEJ where SZLASZAM = -1003"), QString(c.expected))
            << c.k1 << "," << c.k2 << "," << c.k3;
        // Each case discards its draft, because an existing invoice under the temporary number
        // makes the next prepareStorno throw.
        invoicecopy::discardInvoice(db(), kTemp);
    }
}

// BETUJEL takes the leading positions of the padded number ('A' and 123 at width 7 give A000123).
// A number wider than BIZSZAMW is not cut. The placeholder is matched regardless of case, and
// every occurrence is replaced.
TEST_F(InvoiceCopy, StornoRemarkText) {
    struct Case {
        const char* betujel;
        int width;
        const char* text;
        int number;
        const char* expected;
    } cases[] = {
        {"", 7, "[SZLASZAM] számla stornója", 123, "0000123 számla stornója"},
        {"A", 7, "[SZLASZAM] számla stornója", 123, "A000123 számla stornója"},
        {"", 3, "[SZLASZAM] számla stornója", 12345, "12345 számla stornója"},
        {"", 7, "Storno: [szlaszam], [SZLASZAM]", 5, "Storno: 0000005, 0000005"},
    };
    for (const Case& c : cases) {
        Tini t;
        t.BETUJEL = c.betujel;
        t.BIZSZAMW = c.width;
        t.STORNOZO_STR = QString::fromUtf8(c.text);
        EXPECT_EQ(invoicecopy::stornoRemark(t, c.number), QString::fromUtf8(c.expected));
    }
    // The optional formatter is applied to the padded number text before it is substituted.
    EXPECT_EQ(invoicecopy::stornoRemark(ini, 9, [](const QString& s) { return "<" + s + ">"; }),
              "<0000009> számla stornója");
}

// Discarding the draft must restore all three tables exactly, lines and Levonas included.
TEST_F(InvoiceCopy, CancelledStornoLeavesNoTrace) {
    addInvoice(123, 0);
    const QString before = rows("select * from SZLAFEJ").join('\n') + rows("select * from SZLATET").join('\n') +
                           rows("select * from Levonas").join('\n');
    const int t = invoicecopy::prepareStorno(db(), *afak, kWs, 123, "R");
    invoicecopy::discardInvoice(db(), t);
    EXPECT_EQ(rows("select * from SZLAFEJ").join('\n') + rows("select * from SZLATET").join('\n') +
                  rows("select * from Levonas").join('\n'),
              before);
    // A numbered invoice is never discarded (its number would be missing from the sequence).
    EXPECT_THROW(invoicecopy::discardInvoice(db(), 123), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ where SZLASZAM = 123"), "1");
    // Once discarded, the temporary number holds no invoice, so discarding it again throws.
    EXPECT_THROW(invoicecopy::discardInvoice(db(), kTemp), EDatabaseError);
}

// An invoice already waiting under the temporary number makes the storno throw. Its two lines and
// the original's STORNOKOD 0 stay untouched.
TEST_F(InvoiceCopy, StornoRefusedWhileAnInvoiceWaitsUnderTheTemporaryNumber) {
    addInvoice(123, 0);
    addInvoice(kTemp, 0);
    EXPECT_THROW(invoicecopy::prepareStorno(db(), *afak, kWs, 123, "R"), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = -1003"), "2");
    EXPECT_EQ(scalar("select STORNOKOD from SZLAFEJ where SZLASZAM = 123"), "0");
}

TEST_F(InvoiceCopy, PasteTakesTheNextNumberOfTheRememberedMethod) {
    // Payment method 1 gets the range starting at 500000. paste takes the next number of the
    // remembered invoice's method, so an empty range yields its first number, and the next paste
    // yields 500001.
    setFirstNumber(1, "500000");
    addInvoice(5, 1);
    invoicecopy::remember(db(), kWs, 5);
    auto name = [this](int m) { return methodName(m); };
    EXPECT_EQ(invoicecopy::paste(db(), ini, kWs, name), 500000); // empty range: its first number
    EXPECT_EQ(rows("select SZLAJEL, FIZMOD, GEPSZAM, FLAGS, PNEV1 from SZLAFEJ where SZLASZAM = 500000"),
              QStringList{"0|1|3||Kovács Kft."});
    EXPECT_EQ(scalar("select count(*) from SZLATET where SZLASZAM = 500000"), "2");
    EXPECT_EQ(invoicecopy::paste(db(), ini, kWs, name), 500001);
    // The remembered source gets FLAGS K, while the copies start as drafts (SZLAJEL 0) with empty
    // FLAGS.
    EXPECT_EQ(rows("select SZLASZAM, SZLAJEL, FLAGS from SZLAFEJ order by SZLASZAM"),
              (QStringList{"5|1|K", "500000|0|", "500001|0|"}));

    // Nothing remembered (tables of another workstation): refused, nothing inserted.
    EXPECT_THROW(invoicecopy::paste(db(), ini, 4, name), EDatabaseError);
    // An invoice number that does not exist cannot be remembered.
    EXPECT_THROW(invoicecopy::remember(db(), kWs, 77), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from SZLAFEJ"), "3");
}

TEST_F(InvoiceCopy, ArchivedLinesComeBack) {
    // Invoice 8 is present so the test can show that an archive of one invoice cannot be restored
    // onto another.
    addInvoice(7, 0, 3);
    addInvoice(8, 0, 2);
    const QString before = rows("select * from SZLATET order by SZLASZAM, TETEL").join('\n');
    invoicecopy::archiveLines(db(), kWs, 7);
    // Deleting, changing and adding lines after archiving shows that restoreLines replaces the
    // invoice's whole line set, not just the rows it finds.
    tdb.exec("delete from SZLATET where SZLASZAM = 7 and TETEL = 2; update SZLATET set EGYSAR = 99 where SZLASZAM = 7; "
             "insert into SZLATET (SZLASZAM, TETEL) values (7, 9)");
    invoicecopy::restoreLines(db(), kWs, 7);
    EXPECT_EQ(rows("select * from SZLATET order by SZLASZAM, TETEL").join('\n'), before);

    // An archive of another invoice never replaces this one's lines; a missing archive neither.
    EXPECT_THROW(invoicecopy::restoreLines(db(), kWs, 8), EDatabaseError);
    // The archive is a per-workstation table named with the workstation number; dropping it makes
    // the restore fail.
    tdb.exec("drop table WSZLATETARC3");
    EXPECT_THROW(invoicecopy::restoreLines(db(), kWs, 7), EDatabaseError);
    // Neither failed restore touched SZLATET.
    EXPECT_EQ(rows("select * from SZLATET order by SZLASZAM, TETEL").join('\n'), before);
}

} // namespace
