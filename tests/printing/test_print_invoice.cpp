// The invoice print engine against invoices of a real company database: the value table and the
// rewritten masks of one printed copy, the copy counter and the address label.
#include "InvoicingFixture.h"
#include "CompanyTexts.h"
#include "Format.h"
#include "IniFile.h"
#include "LayoutWriter.h"
#include "PrintInvoice.h"

#include <gtest/gtest.h>

#include <optional>

using namespace printing;

namespace {

// Builds a Field element 800 units wide and 40 tall at `top`. `name` is the value looked up in the
// holder, and `text` carries the mask.
layout::Element field(const QString& name, const QString& mask = {}, int top = 100) {
    layout::Element e;
    e.kind = layout::Kind::Field;
    e.left = 100;
    e.top = top;
    e.right = 900;
    e.bottom = top + 40;
    e.fontName = QStringLiteral("Arial");
    e.fontSize = 4;
    e.name = name;
    e.text = mask;
    return e;
}

// `vatKey` is the key looked up among the active VAT rates. The tests use 27, 5 and -1, the exempt
// key.
struct Line {
    double price;
    double quantity;
    int vatKey;
};

// By default this is a final (SZLAJEL 1) HUF invoice with method 0, a transfer, of 100 net and 127
// gross on one line at 27%. `credit` "T" marks a credit note, and `stornoMark`/`stornoCode` mark a
// storno invoice.
struct Invoice {
    qint64 number = 1;
    int method = 0;
    QString currency = QStringLiteral("HUF");
    double rate = 0;
    QString credit = QStringLiteral("F");
    QString stornoCode = QStringLiteral("0");
    QString stornoMark = QStringLiteral("F");
    int draftMark = 1; // SZLAJEL
    double net = 100;
    double gross = 127;
    std::vector<Line> lines = {{100, 1, 27}};
};

// `ctx` wires the database, settings, VAT rates, both folders and the layout holder into the
// engine. Warnings are collected as "caption: text" so tests can count and match them.
struct PrintEngineTest : invtest::InvoicingTest {
    render::LayoutHolder holder;
    QStringList warnings;
    PrintContext ctx{db(), ini, *afak, programFolder, companyFolder, holder, {},
                     [this](const QString& c, const QString& t) { warnings << c + QStringLiteral(": ") + t; }, {}};

    // The default layout prints only the gross total.
    PrintEngineTest() { useLayout({field(QStringLiteral("SZBRUTTO"), QStringLiteral("$"))}); }

    /// The company's SZLA.FRM: one header section with `elements`.
    void useLayout(const std::vector<layout::Element>& elements) {
        // The layout always has three sections: header, items and closing. The elements go only
        // into the header. It is saved as the company's SZLA.FRM, which the engine reads from the
        // file on each print.
        layout::Layout l;
        l.sections = {layout::Section{QStringLiteral("Fejléc"), elements}, layout::Section{QStringLiteral("Tétel"), {}},
                      layout::Section{QStringLiteral("Záró"), {}}};
        QString error;
        ASSERT_TRUE(layout::save(l, companyFolder + QStringLiteral("/SZLA.FRM"), layout::FontScale{}, &error))
            << error.toStdString();
    }

    void add(const Invoice& inv) {
        // Each `arg` fills the lowest remaining placeholder. The three-string `arg` fills %7, %8
        // and %9 with the storno mark, currency and storno code, and the rate goes last into %10.
        // The dates and partner are fixed for every invoice.
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, PNEV1, IRSZ, VAROS, CIM, FIZMOD, JOVAIRAS, "
                                "SZLAKELT, SZLAHATI, SZLATELJ, SZNETTO, SZBRUTTO, STORNO, SZKAT, PENZNEM, GEPSZAM, "
                                "STORNOKOD, KAPCSBIZ, FLAGS, ARFOLYAM) values (%1, %2, 'P1', 'Kovács és Társa Kft.', "
                                "'1111', 'Budapest', 'Fő utca 1.', %3, '%4', '2026-02-20', '2026-03-05', '2026-02-20', "
                                "%5, %6, '%7', 0, '%8', 3, '%9', 0, 'K', %10)")
                     .arg(inv.draftMark)
                     .arg(inv.number)
                     .arg(inv.method)
                     .arg(inv.credit)
                     .arg(inv.net)
                     .arg(inv.gross)
                     .arg(inv.stornoMark, inv.currency, inv.stornoCode)
                     .arg(inv.rate));
        // Items are numbered from 1, and the number is reused for the article code and text,
        // giving 'C1' and 'Cikk 1'. Item rows always carry SZLAJEL 1, whatever the header's mark.
        int t = 0;
        for (const Line& l : inv.lines)
            tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN) "
                                    "values (1, %1, %2, 'C%2', %3, %4, %5, 'Cikk %2')")
                         .arg(inv.number)
                         .arg(++t)
                         .arg(l.price)
                         .arg(l.quantity)
                         .arg(l.vatKey));
    }

    // A failed print only marks the test failed. The outcome is returned anyway so the test can go
    // on.
    PrintOutcome print(qint64 number, CopyMode mode = CopyMode::Current, const QString& pdf = {}) {
        InvoiceJob job;
        job.number = number;
        job.copyMode = mode;
        job.pdfPath = pdf;
        PrintOutcome out;
        QString error;
        EXPECT_TRUE(printInvoice(ctx, job, &out, &error)) << error.toStdString();
        return out;
    }

    // This is the raw value in the holder's table, before any mask is applied.
    QString value(const char* name) const { return holder.lookup(QString::fromLatin1(name)); }

    /// What the first FIELD named `name` of the loaded layout prints.
    QString printed(const QString& name) const {
        std::optional<QString> text;
        holder.layout().forEachElement([&](const layout::Element& e) {
            if (!text && e.kind == layout::Kind::Field && e.name == name)
                text = Format(holder.lookup(name), e.text, [this](const QString& n) { return holder.lookup(n); });
        });
        return text.value_or(QStringLiteral("<no element>"));
    }
};

TEST_F(PrintEngineTest, CreditAndStornoAmounts) {
    Invoice credit;
    credit.number = 11;
    credit.credit = QStringLiteral("T");
    credit.net = 393.7;
    credit.gross = 500;
    add(credit);
    print(11);
    // A credit note stores positive amounts, and the engine prints them negated.
    EXPECT_EQ(value("SZBRUTTO"), QStringLiteral("     -500.00"));
    EXPECT_EQ(value("SZNETTO"), QStringLiteral("     -393.70"));
    EXPECT_EQ(value("SZFIZET"), QStringLiteral("     -500.00"));
    EXPECT_EQ(value("AFA27"), QStringLiteral("      -27.00")); // computed from the line, negated
    // The words come from the stored 500, not from the negated amount.
    EXPECT_EQ(value("AZAZ"), QStringLiteral("Ötszáz"));        // the words of the amount as stored
    EXPECT_EQ(value("FOCIM"), QStringLiteral("SZÁMLA STORNO"));
    EXPECT_EQ(value("STORNO"), QStringLiteral(" "));

    // A storno invoice holds its amounts negative already: they print as stored, no words.
    Invoice storno = credit;
    storno.number = 12;
    storno.stornoCode = QStringLiteral("3");
    storno.stornoMark = QStringLiteral("T");
    storno.net = -393.7;
    storno.gross = -500;
    storno.lines = {{100, -1, 27}};
    add(storno);
    print(12);
    EXPECT_EQ(value("SZBRUTTO"), QStringLiteral("     -500.00"));
    EXPECT_EQ(value("AFA27"), QStringLiteral("      -27.00"));
    EXPECT_EQ(value("AZAZ"), QStringLiteral(" "));
    EXPECT_EQ(value("STORNO"), QStringLiteral("STORNO"));
}

TEST_F(PrintEngineTest, CashRoundingToFiveForints) {
    struct Case {
        int method;
        QString currency;
        double gross;
        bool setting;
        QString rounding;
        QString payable;
    };
    // Rounding applies only to methods 1 and 4, a forint code in any letter case, and CIMLETKER
    // switched on. For example, 1003 gets +2 to reach 1005, and 1001 gets -1 to reach 1000.
    // Otherwise the rounding is {HIDE} and the payable amount equals the gross.
    const Case cases[] = {
        {1, QStringLiteral("HUF"), 1003, true, QStringLiteral("+2"), QStringLiteral("     1005.00")},
        {1, QStringLiteral("HUF"), 1001, true, QStringLiteral("-1"), QStringLiteral("     1000.00")},
        {4, QStringLiteral("Ft"), 1004, true, QStringLiteral("+1"), QStringLiteral("     1005.00")},
        {1, QStringLiteral("FT"), 1003, true, QStringLiteral("+2"), QStringLiteral("     1005.00")},
        {1, QStringLiteral("huf"), 1001, true, QStringLiteral("-1"), QStringLiteral("     1000.00")},
        {1, QStringLiteral("HUF"), 1005, true, QStringLiteral("0"), QStringLiteral("     1005.00")},
        {0, QStringLiteral("HUF"), 1003, true, QStringLiteral("{HIDE}"), QStringLiteral("     1003.00")}, // transfer
        {1, QStringLiteral("EUR"), 1003, true, QStringLiteral("{HIDE}"), QStringLiteral("     1003.00")},
        {1, QStringLiteral("HUF"), 1003, false, QStringLiteral("{HIDE}"), QStringLiteral("     1003.00")},
    };
    qint64 number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("method %1 %2 %3").arg(c.method).arg(c.currency).arg(c.gross).toStdString());
        Invoice inv;
        inv.number = ++number;
        inv.method = c.method;
        inv.currency = c.currency;
        inv.gross = c.gross;
        add(inv);
        // The setting is changed between prints, and each print reads it again.
        ini.CIMLETKER = c.setting;
        print(inv.number);
        EXPECT_EQ(value("CIMLETKER"), c.rounding);
        EXPECT_EQ(value("SZFIZET"), c.payable);
        // Rounding changes only SZFIZET. The gross prints as stored.
        EXPECT_EQ(value("SZBRUTTO"), Text122(c.gross));
    }
}

TEST_F(PrintEngineTest, CopyCounterAndCaptions) {
    // With PRNPLD 2, copies 1 and 2 are originals. Copy 3 is the first to be named a copy, "1.
    // Másolat".
    ini.PRNPLD = 2;
    add(Invoice{});
    // Archiving shows the copy that would print next and counts nothing.
    print(1, CopyMode::Next);
    EXPECT_EQ(value("PLD"), QStringLiteral("  1"));
    EXPECT_EQ(value("PLDSTR"), QStringLiteral("ELSÖ, EREDETI PÉLDÁNY"));
    // Next mode shows copy 1 but stores nothing, so the next copy is still 1.
    EXPECT_EQ(nextCopyNumber(db(), 1), 1);

    const QString captions[] = {QStringLiteral("ELSÖ, EREDETI PÉLDÁNY"), QStringLiteral("2. Példány "),
                                QStringLiteral("1. Másolat")};
    EXPECT_EQ(copyCaption(ini, 0), QString()) << "never printed: no copy to name";
    for (int n = 1; n <= 3; ++n) {
        print(1, CopyMode::Count);
        EXPECT_EQ(value("PLD"), QString::number(n).rightJustified(3));
        EXPECT_EQ(value("PLDSTR"), captions[n - 1]);
        EXPECT_EQ(copyCaption(ini, n), captions[n - 1]);
    }
    // The invoice number is stored padded to ten digits, and the count is 3 after three counted
    // prints.
    EXPECT_EQ(rows(QStringLiteral("select SZMSZAM, PLD from SZLAPLD")), QStringList{QStringLiteral("0000000001|3")});
    // PDF only: the count as it stands.
    print(1, CopyMode::Current);
    EXPECT_EQ(value("PLD"), QStringLiteral("  3"));
    EXPECT_EQ(value("PLDSTR"), QStringLiteral("1. Másolat"));
    EXPECT_EQ(nextCopyNumber(db(), 1), 4);

    // A row stored with fewer leading zeros still counts; a draft resets its counter.
    tdb.exec(QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values ('2', 5)"));
    Invoice draft;
    draft.number = 2;
    draft.draftMark = 0;
    add(draft);
    print(2, CopyMode::Count);
    // A draft has no copy number or caption, and the counted print sets its stored count to 0.
    EXPECT_EQ(value("PLD"), QStringLiteral("  0"));
    EXPECT_EQ(value("PLDSTR"), QString());
    EXPECT_EQ(value("FOCIM"), QStringLiteral("SZÁMLA TERVEZET"));
    EXPECT_EQ(scalar(QStringLiteral("select PLD from SZLAPLD where SZMSZAM = 2")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SZLAPLD")), QStringLiteral("2"));

    // A run whose PDF cannot be started prints nothing and counts nothing.
    InvoiceJob job;
    job.number = 1;
    job.copyMode = CopyMode::Count;
    job.pdfPath = home.filePath(QStringLiteral("nincs/SZLA1.pdf"));
    QString error;
    EXPECT_FALSE(printInvoice(ctx, job, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    // The count stayed at 3 because the run failed before anything was counted.
    EXPECT_EQ(nextCopyNumber(db(), 1), 4);
}

TEST_F(PrintEngineTest, ForintInvoiceHasNoForintVatLine) {
    useLayout({field(QStringLiteral("SZAFA"), QStringLiteral("$")), field(QStringLiteral("AFTS_SZAFA"), {}, 200)});
    add(Invoice{});
    print(1);
    EXPECT_EQ(value("SZAFA"), QStringLiteral("       27.00"));
    // A forint invoice gets "---" for the forint VAT, hides the combined VAT line and leaves the
    // rate blank. Without a rate, the layout's lack of an ARFOLY field raises no warning.
    EXPECT_EQ(value("FT_SZAFA"), QStringLiteral("---"));
    EXPECT_EQ(value("AFTS_SZAFA"), QStringLiteral("{HIDE}"));
    // The $ mask prints 14 wide with a decimal comma.
    EXPECT_EQ(printed(QStringLiteral("SZAFA")), QStringLiteral("         27,00"));
    EXPECT_EQ(value("ARFOLY"), QStringLiteral(" "));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(PrintEngineTest, ForintCodesPrintWholeForints) {
    // 1 × 33.30 at 27 %: 33 net, 42 gross, 9 VAT in forints; 8.99 VAT in euros.
    const std::pair<const char*, const char*> cases[] = {
        {"HUF", "        9.00"}, {"Ft", "        9.00"}, {"FT", "        9.00"}, {"ft", "        9.00"},
        {"EUR", "        8.99"}};
    qint64 number = 40;
    // "ft" shows that the forint code is matched in any letter case.
    for (const auto& [code, vat] : cases) {
        Invoice inv;
        inv.number = ++number;
        inv.currency = QString::fromLatin1(code);
        inv.net = 33;
        inv.gross = 42;
        inv.lines = {{33.3, 1, 27}};
        add(inv);
        print(inv.number);
        EXPECT_EQ(value("AFA27"), QString::fromLatin1(vat)) << code;
    }
}

TEST_F(PrintEngineTest, EuroInvoiceShowsItsVatInForints) {
    useLayout({field(QStringLiteral("ARFOLY")), field(QStringLiteral("SZAFA"), QStringLiteral("$"), 200)});
    Invoice inv;
    inv.currency = QStringLiteral("EUR");
    inv.rate = 300;
    add(inv);
    print(1);
    // 27 EUR of VAT at a rate of 300 gives 8100 HUF.
    EXPECT_EQ(value("FT_SZAFA"), QStringLiteral("     8100.00"));
    EXPECT_EQ(value("PNZ_SZAFA"), QStringLiteral("       27.00"));
    EXPECT_EQ(value("ARFOLY"), QStringLiteral("(1 EUR = 300 HUF)"));
    // The SZAFA mask is rewritten in the loaded layout to append the forint amount and code in
    // parentheses.
    EXPECT_EQ(printed(QStringLiteral("SZAFA")), QStringLiteral("         27,00 (8.100,00HUF)"));
    EXPECT_TRUE(warnings.isEmpty());

    // The rewritten mask lives only in the loaded layout: the next copy starts from the file.
    print(1);
    // The text is identical on the second print, so the addition was not applied twice.
    EXPECT_EQ(printed(QStringLiteral("SZAFA")), QStringLiteral("         27,00 (8.100,00HUF)"));

    // Without a field for the rate the forint amounts are left out, with a warning.
    useLayout({field(QStringLiteral("SZAFA"), QStringLiteral("$"))});
    print(1);
    EXPECT_EQ(printed(QStringLiteral("SZAFA")), QStringLiteral("         27,00"));
    // FT_SZAFA then holds the unconverted 27.00, and a single warning names the missing field.
    EXPECT_EQ(value("FT_SZAFA"), QStringLiteral("       27.00"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("FIGYELEM!: A formátum nem tartalmaz [ARFOLY]")));
}

// When the layout has a combined VAT line, that line carries the forint total and the rate. SZAFA
// keeps its plain mask.
TEST_F(PrintEngineTest, CombinedForintVatLine) {
    useLayout({field(QStringLiteral("AFTS_SZAFA"), QStringLiteral("$")), field(QStringLiteral("SZAFA"), QStringLiteral("$"), 200)});
    Invoice inv;
    inv.currency = QStringLiteral("EUR");
    inv.rate = 300;
    add(inv);
    print(1);
    EXPECT_EQ(value("AFTS_SZAFA"), QStringLiteral("     8100.00"));
    EXPECT_EQ(value("SZAFA"), QStringLiteral("       27.00"));
    EXPECT_EQ(printed(QStringLiteral("SZAFA")), QStringLiteral("         27,00"));
    EXPECT_EQ(printed(QStringLiteral("AFTS_SZAFA")),
              QStringLiteral("A számla összesített ÁFA tartalma:       8.100,00HUF (1 EUR = 300 HUF)"));
}

TEST_F(PrintEngineTest, InvoiceNumberText) {
    struct Case {
        qint64 number;
        QString prefix;
        int width;
        QString text;
    };
    const Case cases[] = {
        {123, QStringLiteral("A"), 7, QStringLiteral("A000123")},
        {123, QString(), 7, QStringLiteral("0000123")},
        {1234567, QStringLiteral("SZ"), 7, QStringLiteral("SZ34567")},
        {12345678, QString(), 7, QStringLiteral("2345678")},
        {123, QString(), 10, QStringLiteral("0000000123")},
    };
    // The prefix and number are zero-padded to `width` in total. Digits are dropped from the left
    // when they do not fit: "SZ" leaves 5 places, so 1234567 becomes 34567.
    for (const Case& c : cases) EXPECT_EQ(invoiceNumberText(c.number, c.prefix, c.width), c.text) << c.number;

    // The settings BETUJEL and BIZSZAMW feed the printed invoice number.
    ini.BETUJEL = QStringLiteral("A");
    ini.BIZSZAMW = 7;
    Invoice inv;
    inv.number = 123;
    add(inv);
    print(123);
    EXPECT_EQ(value("SZLASZAM"), QStringLiteral("A000123"));
}

TEST_F(PrintEngineTest, VatRowsTakeTheUsedKeys) {
    // Lines at 27%, 5% and the exempt key -1: two rows go to the two rates.
    useLayout({field(QStringLiteral("DAFA0"), {}, 100), field(QStringLiteral("DAFA1"), {}, 200),
               field(QStringLiteral("DKAFA0"), {}, 300)});
    // The items are 100 at 27%, 2 × 200 at 5% (400 net, 20 VAT) and 100 exempt, giving 600 net and
    // 732 gross. The layout has only two DAFA rows, so the exempt key gets none.
    Invoice inv;
    inv.net = 600;
    inv.gross = 732;
    inv.lines = {{100, 1, 27}, {200, 2, 5}, {100, 1, -1}};
    add(inv);
    print(1);
    // The rows' order is not checked, only which rates fill them.
    const QSet<QString> rows{value("DKAFA0"), value("DKAFA1")};
    EXPECT_EQ(rows, (QSet<QString>{afak->FindActive(27)->longName, afak->FindActive(5)->longName}));
    EXPECT_EQ(value("DKAFA2"), QStringLiteral(" "));
    EXPECT_EQ(value("DAFAJM"), QString());
    const QSet<QString> vat{value("DAFA0"), value("DAFA1")};
    EXPECT_EQ(vat, (QSet<QString>{QStringLiteral("       27.00"), QStringLiteral("       20.00")}));
    EXPECT_EQ(value("ALAPTM"), QStringLiteral(" ")); // the header's SZTM is empty: no label
    EXPECT_EQ(value("SZN5"), QStringLiteral("      400.00"));
    EXPECT_EQ(value("BRUTTO-1"), QStringLiteral("      100.00"));

    // A third row takes the exempt key and names it.
    useLayout({field(QStringLiteral("DAFA0")), field(QStringLiteral("DAFA1")), field(QStringLiteral("DAFA2"))});
    print(1);
    const QString exempt = afak->FindActive(-1)->longName;
    EXPECT_EQ(value("DAFAJM"), exempt);
    const QStringList taken{value("DKAFA0"), value("DKAFA1"), value("DKAFA2")};
    EXPECT_TRUE(taken.contains(exempt)) << taken.join(QLatin1Char('|')).toStdString();
}

TEST_F(PrintEngineTest, LinesTitleAndAddressLabel) {
    Invoice inv;
    // The second item has no price, quantity or key, so it is a text-only line. MSZ-7 is set on it
    // below.
    inv.lines = {{100, 1, 27}, {0, 0, 0}};
    add(inv);
    tdb.exec(QStringLiteral("update SZLATET set MSZ = 'MSZ-7' where TETEL = 2"));
    useLayout({field(QStringLiteral("BRUTTO")), field(QStringLiteral("AZAZ"))});
    print(1);
    // The last line drawn was the text line: no amounts.
    EXPECT_EQ(value("BRUTTO"), QString());
    EXPECT_EQ(value("AFA"), QString());
    EXPECT_EQ(value("MSZ1"), QStringLiteral("MSZ-7"));
    EXPECT_EQ(value("ZARO1"), QStringLiteral("zárás"));
    // These are the words of the gross 127.
    EXPECT_EQ(value("AZAZ"), QStringLiteral("Egyszázhuszonhét"));
    EXPECT_EQ(value("FIZMOD"), QStringLiteral("Átutalás/Bank"));
    EXPECT_EQ(value("PNEV1"), QStringLiteral("Kovács és Társa Kft."));
    EXPECT_EQ(value("SZLATELJ"), QStringLiteral("2026.02.20"));
    EXPECT_EQ(value("OSSZPLD"), QStringLiteral(" 1"));
    // A transfer invoice is added to the address labels once.
    print(1);
    EXPECT_EQ(rows(QStringLiteral("select SORSZAM, PARTNER, NEV, IRSZ, VAROS, CIM, SZLASZAM from ETIKET")),
              QStringList{QStringLiteral("1|P1|Kovács és Társa Kft.|1111|Budapest|Fő utca 1.|1")});

    Invoice cash;
    cash.number = 2;
    cash.method = 1;
    add(cash);
    // A cash invoice adds no label, so the count stays at 1.
    print(2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("1"));
}

TEST_F(PrintEngineTest, TheCompanyBankAccountPrints) {
    const QString placeholder = QStringLiteral("Számla kibocsátó bankja");
    const QString account = QStringLiteral("OTP 11773016-12345678");
    const QString older = QStringLiteral("K&H 10400000-87654321");
    struct Case {
        const char* name;
        QString blvBank;      ///< BANK of the company's BLV.INI (empty: none)
        QString languageBank; ///< BANK of the company's MAGYAR.INI (empty: no file)
        QString typed;        ///< typed into "Bankszámla:" of the company data screen (empty: not used)
        QString printed;
    };
    // The account typed on the screen wins over BLV.INI. BLV.INI wins over the language file's
    // placeholder. With nothing given, the placeholder itself prints.
    const Case cases[] = {
        {"typed into the company data screen", {}, {}, account, account},
        {"typed over an account of BLV.INI", older, {}, account, account},
        {"an account of BLV.INI, the language file has the placeholder", older, placeholder, {}, older},
        {"nothing given anywhere", {}, {}, {}, placeholder},
    };
    qint64 number = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program folder as shipped: its MAGYAR.INI holds the captions of the company data screen.
        testsupport::writeFile(programFolder + QStringLiteral("/MAGYAR.INI"),
                               testsupport::readFile(QStringLiteral(BILVORA_SOURCE_DIR "/data/MAGYAR.INI")));
        // (in any capitalisation: the screen saves "MAGYAR.ini")
        for (const QString& name : QDir(companyFolder).entryList(QDir::Files))
            if (name.toUpper() == QLatin1String("BLV.INI") || name.toUpper() == QLatin1String("MAGYAR.INI"))
                QFile::remove(companyFolder + QLatin1Char('/') + name);
        if (!c.blvBank.isEmpty()) {
            IniFile blv(companyFolder + QStringLiteral("/BLV.INI"));
            blv.writeString(QStringLiteral("INI"), QStringLiteral("BANK"), c.blvBank);
            ASSERT_TRUE(blv.save());
        }
        if (!c.languageBank.isEmpty()) {
            IniFile texts(companyFolder + QStringLiteral("/MAGYAR.INI"));
            texts.writeString(QStringLiteral("INI"), QStringLiteral("BANK"), c.languageBank);
            ASSERT_TRUE(texts.save());
        }
        // The settings are reset and read again as at startup, so no value survives from the
        // previous case.
        ini = Tini();
        ini.readCompanySettings(programFolder, companyFolder); // as the program starts
        if (!c.typed.isEmpty()) {
            companytexts::TextsFile file = companytexts::load(programFolder, companyFolder, QStringLiteral("MAGYAR"));
            bool found = false;
            for (auto& section : file.sections)
                for (auto& f : section.fields)
                    if (f.key == QLatin1String("BANK")) {
                        EXPECT_EQ(f.caption, QStringLiteral("Bankszámla:"));
                        f.value = c.typed;
                        f.changed = true;
                        found = true;
                    }
            ASSERT_TRUE(found) << "the screen shows the bank account";
            QString error;
            ASSERT_TRUE(companytexts::save(file, programFolder, &error)) << error.toStdString();
        }
        Invoice inv;
        inv.number = ++number;
        add(inv);
        InvoiceJob job;
        job.number = inv.number;
        QString error;
        ASSERT_TRUE(printInvoice(ctx, job, nullptr, &error)) << error.toStdString();
        // SZNEV4 is where the bank account prints.
        EXPECT_EQ(value("SZNEV4"), c.printed);
    }
}

TEST_F(PrintEngineTest, MissingInvoiceIsRefused) {
    InvoiceJob job;
    job.number = 99;
    QString error;
    EXPECT_FALSE(printInvoice(ctx, job, nullptr, &error));
    // The refusal names the missing invoice's number.
    EXPECT_EQ(error, QStringLiteral("Nem létezik a(z) 99 számú számla."));
}

} // namespace

namespace {

TEST_F(PrintEngineTest, TestPageAndEnvelope) {
    // The test page: the company's SZLA.FRM with sample values, one item band.
    useLayout({field(QStringLiteral("FOCIM")), field(QStringLiteral("DKAFA0"), {}, 200)});
    QString error;
    ASSERT_TRUE(printTestPage(ctx, QString(), &error)) << error.toStdString();
    // The test page fills the layout with sample values under a test caption and prints a single
    // item band on one page.
    EXPECT_EQ(value("FOCIM"), QStringLiteral("PRÓBA NYOMTATÁS"));
    EXPECT_EQ(value("SZNEV2"), QStringLiteral("Szállító név 2"));
    EXPECT_EQ(value("AZAZ"), QStringLiteral("Egyszázhuszonhárom"));
    // The sample VAT row takes the last active rate's name.
    EXPECT_EQ(value("DKAFA0"), afak->Active().last()->longName);
    EXPECT_EQ(holder.pageCount(), 1);

    // The envelope: BORI_<language>.FRM before BORI.FRM, the buyer's address and the issuer.
    add(Invoice{});
    ini.SZNEV1 = QStringLiteral("Őrség Kft.");
    // The last bank entry is the one an envelope for a method-0 invoice prints.
    ini.banks[Tini::kBanks - 1] = QStringLiteral("OTP 11111111-22222222");
    layout::Layout envelope;
    envelope.sections = {layout::Section{}, layout::Section{QStringLiteral("Tétel"), {field(QStringLiteral("PNEV1"))}}};
    ASSERT_TRUE(layout::save(envelope, companyFolder + QStringLiteral("/BORI_ANGOL.FRM"), layout::FontScale{}, &error));
    ASSERT_TRUE(printEnvelope(ctx, 1, QStringLiteral("ANGOL"), &error)) << error.toStdString();
    // Only the item section of BORI_ANGOL.FRM holds an element, so this checks that the
    // language-specific file was loaded.
    EXPECT_EQ(holder.layout().section(1).elements.size(), 1u);
    EXPECT_EQ(value("PNEV1"), QStringLiteral("Kovács és Társa Kft."));
    EXPECT_EQ(value("CIM"), QStringLiteral("Fő utca 1."));
    EXPECT_EQ(value("SZNEV1"), QStringLiteral("Őrség Kft."));
    EXPECT_EQ(value("SZNEV4"), QStringLiteral("OTP 11111111-22222222")); // no bank for method 0: entry 20
    // An envelope for an invoice that does not exist is refused.
    EXPECT_FALSE(printEnvelope(ctx, 77, QStringLiteral("ANGOL"), &error));
}

} // namespace

// A damaged layout that the print has always taken still prints what it holds, and the user is
// told once what was left out.
TEST_F(PrintEngineTest, ADamagedLayoutPrintsWithAWarning) {
    testsupport::writeFile(companyFolder + QStringLiteral("/SZLA.FRM"),
                           "<DOCU name=\"SZLA.FRM\" sections=\"2\">\n<SECTION name=\"FEJ\">\n"
                           "<FIELD left=\"100\" top=\"100\" right=\"900\" bottom=\"140\"><font name=\"Arial\" size=\"16\">"
                           "<DATA name=\"SZBRUTTO\" mask=\"$\"></DATA></font></FIELD>\n"
                           "<TXT left=\"100\" top=\"200\" right=\"900\" bottom=\"240\">\nFelbehagyott\n");
    add(Invoice{});
    print(1);
    EXPECT_EQ(printed(QStringLiteral("SZBRUTTO")), QStringLiteral("        127,00"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("FIGYELEM!: A(z) \""))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("4. sor: a(z) <TXT> elem nincs lezárva"))) << warnings[0].toStdString();
}
