// The invoice lists against the test server: which invoices each choice lists and with what
// amount (old-type credit notes negated), the orders, the files of both reports, and the empty
// result that writes nothing.
#include "CodePage.h"
#include "InvoiceLists.h"
#include "ListFixture.h"
#include "Scripted.h"
#include "TUniSQLQuery.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// Decodes the Windows-1250 report files so they can be compared with ordinary string literals.
QString cp1250(const QByteArray& bytes) { return codepage::fromCp1250(bytes); }

/// "number|amount" of every row of the query, in its order.
QStringList listed(TUniSQLQuery& q) {
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.fieldByName(QStringLiteral("SZLASZAM"))->asString() + QLatin1Char('|') +
                    QString::number(q.fieldByName(QStringLiteral("SZBRUTTO"))->asString().toDouble(), 'f', 2);
    return rows;
}

TEST(InvoiceList, KindPaymentMethodAndRangeChooseTheInvoices) {
    listfixture::Company c;
    struct Case {
        const char* what;
        qint64 from, to;
        InvoiceKind kind;
        QString payment;
        QStringList rows;
    };
    // The payment text picks a method by its leading digit: "1  Készpénz" and "0" select codes 1
    // and 0, while an empty box, "9" or a text starting with a letter lists every method. Invoice
    // 4 shows up both among final invoices and as the only cancelling one, with −200 each time; 3
    // is the only draft.
    const QList<Case> cases{
        {"final, box emptied: every payment method, the old credit note negated", 1, 99, InvoiceKind::Final, {},
         {"1|1000.00", "2|-500.00", "4|-200.00", "5|750.00", "6|200.00"}},
        {"final, cash chosen from the box", 1, 99, InvoiceKind::Final, QStringLiteral("1  Készpénz"),
         {"2|-500.00", "4|-200.00", "5|750.00", "6|200.00"}},
        {"final, bank transfer typed", 1, 99, InvoiceKind::Final, QStringLiteral("0"), {"1|1000.00"}},
        {"a box not starting with 0..8 lists all", 1, 99, InvoiceKind::Final, QStringLiteral("9"),
         {"1|1000.00", "2|-500.00", "4|-200.00", "5|750.00", "6|200.00"}},
        {"a text box lists all", 1, 99, InvoiceKind::Final, QStringLiteral("Készpénz"),
         {"1|1000.00", "2|-500.00", "4|-200.00", "5|750.00", "6|200.00"}},
        {"drafts", 1, 99, InvoiceKind::Draft, {}, {"3|300.00"}},
        {"cancelling invoices", 1, 99, InvoiceKind::Cancelled, {}, {"4|-200.00"}},
        {"the range is inclusive", 2, 4, InvoiceKind::Final, {}, {"2|-500.00", "4|-200.00"}},
        {"an empty range", 100, 200, InvoiceKind::Final, {}, {}},
    };
    for (const Case& k : cases) {
        InvoiceListOptions o;
        o.from = k.from, o.to = k.to, o.kind = k.kind, o.paymentMethod = k.payment;
        TUniSQLQuery q;
        // Each case opens the query afresh from its own options.
        openInvoiceList(q, c.db(), o);
        EXPECT_EQ(listed(q), k.rows) << k.what;
        // The columns in the order the report and the previewer expect.
        QStringList columns;
        // The columns are checked for every case, so the kind and payment filters never change the
        // result's shape.
        for (const auto& f : q.fields()) columns << f->name();
        EXPECT_EQ(columns, (QStringList{"SZLASZAM", "PNEV1", "FIZMOD", "SZLAKELT", "SZBRUTTO", "PNZBSZ", "SZLAJEL", "STORNO", "MEGN"}))
            << k.what;
    }
}

TEST(InvoiceList, Orders) {
    listfixture::Company c;
    // DateNumber sorts by invoice date and then number, so 5 comes first and 1 last, whatever
    // their numbers.
    const QList<std::pair<ListOrder, QStringList>> cases{
        {ListOrder::Number, {"1|1000.00", "2|-500.00", "4|-200.00", "5|750.00", "6|200.00"}},
        {ListOrder::DateNumber, {"5|750.00", "2|-500.00", "4|-200.00", "6|200.00", "1|1000.00"}},
        // The voucher column: invoices without a voucher first (empty text).
        {ListOrder::Voucher, {"1|1000.00", "2|-500.00", "4|-200.00", "6|200.00", "5|750.00"}},
    };
    for (const auto& [order, rows] : cases) {
        InvoiceListOptions o;
        o.from = 1, o.to = 99, o.order = order;
        TUniSQLQuery q;
        openInvoiceList(q, c.db(), o);
        QStringList got = listed(q);
        // Here 1, 2 and 4 share an empty voucher, so only the first three places are sorted before
        // comparing.
        if (order == ListOrder::Voucher) {
            // Rows with equal voucher text come in any order; only where the vouchers stand counts.
            std::sort(got.begin(), got.begin() + 3);
        }
        EXPECT_EQ(got, rows) << int(order);
    }
    // The full list has no kind filter and so also holds draft 3, which makes four invoices with
    // an empty voucher ahead of 6 and 5.
    FullInvoiceListOptions f;
    f.from = 1, f.to = 99, f.order = ListOrder::Voucher;
    TUniSQLQuery q;
    openFullInvoiceList(q, c.db(), f);
    QStringList got = listed(q);
    std::sort(got.begin(), got.begin() + 4);
    EXPECT_EQ(got, (QStringList{"1|1000.00", "2|-500.00", "3|300.00", "4|-200.00", "6|200.00", "5|750.00"}));
}

TEST(InvoiceList, WritesTheSzamlaReport) {
    listfixture::Company c;
    testsupport::ScriptedPrompts prompts;
    InvoiceListOptions o;
    // Numbers 1 to 5, final, cash: 1 is a transfer and 3 a draft, which leaves 2, 4 and 5.
    o.from = 1, o.to = 5, o.kind = InvoiceKind::Final, o.paymentMethod = QStringLiteral("1  Készpénz");
    o.order = ListOrder::DateNumber, o.listDate = QDate(2026, 12, 17);
    const ListResult r = writeInvoiceList(c.db(), o, c.folder());
    ASSERT_EQ(r.status, ListResult::Status::Written) << r.message.toStdString();
    // The returned name is lower case, while the files are written as Szamla.*.
    EXPECT_EQ(r.dataFile, QStringLiteral("szamla.xml"));
    EXPECT_EQ(c.reportFiles(), (QStringList{"Szamla.def", "Szamla.frm", "Szamla.xml"}));
    EXPECT_TRUE(prompts.asked.isEmpty());  // the tree keeps the structure rules

    const QString data = cp1250(testsupport::readFile(c.folder() + QStringLiteral("/Szamla.xml")));
    // The header spells out the kind and the order in words and gives the range bounds as numbers.
    EXPECT_TRUE(data.contains(QStringLiteral("<HEADER ID=\"WHeader1\">\r\nWFSzlatol=1\r\nWFSzlaig=5\r\n"
                                             "WFTipus=Véglegesített számla\r\nWFsorrend=Számla kelte / Számla szám sorrendben\r\n"
                                             "WFkelte=2026.12.17\r\n</HEADER>")))
        << data.toStdString();
    // Invoice 2 has no voucher, so WField6 is present but empty; 017 is the height of a one-line
    // detail.
    EXPECT_TRUE(data.contains(QStringLiteral("<DETAIL ID=\"WDetail1\" height=\"017\">\r\nWField2=2026.02.10\r\nWField3=2\r\n"
                                             "WField4=Készpénz\r\nWField5=-500.00\r\nWField6=\r\nWField7=Kovács Bt.\r\n</DETAIL>")))
        << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("WField6=P000123/26\r\n")));
    EXPECT_EQ(data.count(QStringLiteral("<DETAIL ")), 3);  // 2, 4, 5
    // The report's captions in the layout, the fields in the field list.
    const QString layout = cp1250(testsupport::readFile(c.folder() + QStringLiteral("/Szamla.frm")));
    for (const char* caption : {"SZÁMLA LISTA", "Számla kelte", "Számla szám", "Fizetési mód", "Bruttó összeg",
                                "Pénztár biz.szám", "Partner ", "[PageNo]"})
        EXPECT_TRUE(layout.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(cp1250(testsupport::readFile(c.folder() + QStringLiteral("/Szamla.def")))
                    .contains(QStringLiteral("[WFSzlatol],[WFSzlaig],[WFTipus],[WFsorrend],[WFkelte],[WField2],[WField3],"
                                             "[WField4],[WField5],[WField6],[WField7],")));
}

TEST(InvoiceList, FullListMarksEachInvoice) {
    listfixture::Company c;
    FullInvoiceListOptions o;
    o.from = 1, o.to = 6, o.listDate = QDate(2026, 12, 17);
    // The default extra field: the performance date, the partner on a second line.
    ListResult r = writeFullInvoiceList(c.db(), o, c.folder());
    ASSERT_EQ(r.status, ListResult::Status::Written) << r.message.toStdString();
    EXPECT_EQ(r.dataFile, QStringLiteral("teljszamla.xml"));
    EXPECT_EQ(c.reportFiles(), (QStringList{"TeljSzamla.def", "TeljSzamla.frm", "TeljSzamla.xml"}));
    QString data = cp1250(testsupport::readFile(c.folder() + QStringLiteral("/TeljSzamla.xml")));
    EXPECT_EQ(data.count(QStringLiteral("<DETAIL ID=\"WDetail2\" height=\"033\">")), 6);
    EXPECT_TRUE(data.contains(QStringLiteral("WField14=2026.02.10\r\nWField15=2\r\nWField16=Készpénz\r\nWField17=-500.00\r\n"
                                             "WField19=Kovács Bt.\r\nWField20=Számla\r\nWField21=\r\nWField22=I\r\n"
                                             "WField23=2026.02.10\r\n")))
        << data.toStdString();
    // The draft is marked Tervezet in the kind column.
    EXPECT_TRUE(data.contains(QStringLiteral("WField15=3\r\nWField16=Készpénz\r\nWField17=300.00\r\nWField19=Tervező Zrt.\r\n"
                                             "WField20=Tervezet\r\nWField21=\r\nWField22=N\r\n")));
    // A cancelled invoice carries Stornó in the Storno column.
    EXPECT_TRUE(data.contains(QStringLiteral("WField19=Szép Bt.\r\nWField20=Számla\r\nWField21=Stornó\r\nWField22=N\r\n")));
    const QString layout = cp1250(testsupport::readFile(c.folder() + QStringLiteral("/TeljSzamla.frm")));
    for (const char* caption : {"Jelleg", "Storno", "Jóváírás", "Teljesítés kelte"})
        EXPECT_TRUE(layout.contains(QString::fromUtf8(caption))) << caption;

    // The voucher variant: the same report name, the voucher number in the detail.
    o.extra = ExtraField::Voucher;
    // Writes over the first run's files, since both variants use the TeljSzamla name.
    r = writeFullInvoiceList(c.db(), o, c.folder());
    ASSERT_EQ(r.status, ListResult::Status::Written) << r.message.toStdString();
    data = cp1250(testsupport::readFile(c.folder() + QStringLiteral("/TeljSzamla.xml")));
    // Back to one-line details of height 017, one per invoice.
    EXPECT_EQ(data.count(QStringLiteral("<DETAIL ID=\"WDetail1\" height=\"017\">")), 6);
    // The voucher stands in WField6, followed by the partner, the kind in WField1, the storno and
    // the credit columns.
    EXPECT_TRUE(data.contains(QStringLiteral("WField6=P000123/26\r\nWField7=Őszi Kft.\r\nWField1=Számla\r\nWField8=\r\nWField9=N\r\n")))
        << data.toStdString();
}

TEST(InvoiceList, NoRowsWritesNothing) {
    listfixture::Company c;
    // A report of the same name from before stays as it was.
    testsupport::writeFile(c.folder() + QStringLiteral("/Szamla.xml"), "old");
    InvoiceListOptions o;
    o.from = 1, o.to = 99, o.kind = InvoiceKind::Draft, o.paymentMethod = QStringLiteral("0");  // no draft by transfer
    ListResult r = writeInvoiceList(c.db(), o, c.folder());
    EXPECT_EQ(r.status, ListResult::Status::NoRows);
    EXPECT_EQ(r.message, QStringLiteral("Nincs listázandó adat!"));
    // The old file is neither replaced nor joined by a layout or field list.
    EXPECT_EQ(c.reportFiles(), QStringList{"Szamla.xml"});
    EXPECT_EQ(testsupport::readFile(c.folder() + QStringLiteral("/Szamla.xml")), QByteArray("old"));

    FullInvoiceListOptions f;
    // The full list over a range without invoices ends the same way.
    f.from = 100, f.to = 200;
    r = writeFullInvoiceList(c.db(), f, c.folder());
    EXPECT_EQ(r.status, ListResult::Status::NoRows);
    EXPECT_EQ(r.message, QStringLiteral("Nincs listázandó adat!"));
    EXPECT_EQ(c.reportFiles(), QStringList{"Szamla.xml"});
}

TEST(InvoiceList, PaymentMethodLines) {
    listfixture::Company c;
    // Each line is the code, two spaces and the name, in code order: the form the payment combo
    // shows and whose leading digit picks the method.
    EXPECT_EQ(paymentMethodLines(c.db()), (QStringList{"0  Átutalás", "1  Készpénz", "2  Utánvét"}));
}

} // namespace
