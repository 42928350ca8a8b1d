// The posting file: each derivation rule on its own, the edge cases as one table over real
// invoices, and a golden file of a small set checked byte for byte and by xmllint.
#include "PostingFixture.h"

#include "CodePage.h"
#include "Scripted.h"

#include <QProcess>

using namespace posttest;

namespace {

TEST(PostingRulesText, DerivedValues) {
    // Codes of up to six characters are zero-filled on the left to six characters and followed by
    // 00, so 123 gives 00012300 and 123456 gives 12345600. Seven characters get one leading zero,
    // and nine are cut to their first eight.
    EXPECT_EQ(posting::partnerId(QStringLiteral("123")), QStringLiteral("00012300"));
    EXPECT_EQ(posting::partnerId(QStringLiteral("1234567")), QStringLiteral("01234567"));
    EXPECT_EQ(posting::partnerId(QStringLiteral("123456789")), QStringLiteral("12345678"));
    EXPECT_EQ(posting::partnerId(QStringLiteral("123456")), QStringLiteral("12345600"));

    // A date in the year before the book-keeping year is booked into 01, one in the year after
    // into 12, and one within that year into its own month.
    EXPECT_EQ(posting::bookMonth(QDate(2023, 12, 20), QStringLiteral("2024")), QStringLiteral("01"));
    EXPECT_EQ(posting::bookMonth(QDate(2025, 1, 3), QStringLiteral("2024")), QStringLiteral("12"));
    EXPECT_EQ(posting::bookMonth(QDate(2024, 3, 3), QStringLiteral("2024")), QStringLiteral("03"));

    const std::pair<int, const char*> keys[] = {{27, "AFAKULCS=\"27\""},  {5, "AFAKULCS=\" 5\""},
                                                {0, "AFAKULCS=\"0\" "},   {-1, "AFAKULCS=\"TM\""},
                                                {-2, "AFAKULCS=\"NEMAFAS\""}, {-6, "AFAKULCS=\"NEMAFAS\""},
                                                {-3, "AFAKULCS=\"EUMENTES\""},
                                                {-4, "AFAKULCS=\"0\" JELLEG=\"IMPSZOLG\""},
                                                {-7, "AFAKULCS=\"0\" JELLEG=\"KLNB\""},
                                                {-8, "AFAKULCS=\"0\" JELLEG=\"EUEXPSZOLG\""}};
    // Keys of 0 and above are written two characters wide: 5 gets a leading blank, 0 gets a blank
    // after the closing quote, and 27 fills both. Each negative key in the table gives a fixed
    // word; -2 and -6 share one, and -4, -7 and -8 write 0 with an added JELLEG.
    for (const auto& [key, text] : keys) EXPECT_EQ(posting::vatKeyAttribute(key), QLatin1String(text)) << key;

    struct Rel { std::optional<int> relation; int key; bool eu; const char* text; };
    // Relation 2 gives EU and relation 1 gives EKLF in the cases shown. Under relation 0, key -2
    // follows the eu flag, and key 0 without the flag gives EKLF. The other cases give BELF, as
    // does a missing relation.
    const Rel relations[] = {{2, 27, false, "EU"},  {0, -2, true, "EU"},   {0, -2, false, "BELF"},
                             {0, -1, true, "BELF"}, {1, 27, false, "EKLF"}, {0, 0, false, "EKLF"},
                             {0, 27, true, "BELF"}, {std::nullopt, 0, true, "BELF"}};
    for (const Rel& r : relations)
        EXPECT_EQ(posting::relationText(r.relation, r.key, r.eu), QLatin1String(r.text)) << r.key << r.text;

    // HUF rounds half to even to whole units, so 10.5 gives 10 and 11.5 gives 12. Ft, ft and Ft
    // with a trailing blank round the same way. Other currencies keep two decimals, and 10.125,
    // which is exact in binary, goes down to 10.12 under the same half-to-even rule.
    EXPECT_EQ(posting::roundFor(QStringLiteral("HUF"), 10.5), 10.0);
    EXPECT_EQ(posting::roundFor(QStringLiteral("HUF"), 11.5), 12.0);
    EXPECT_EQ(posting::roundFor(QStringLiteral("Ft "), 11.4), 11.0);
    EXPECT_EQ(posting::roundFor(QStringLiteral("Ft"), 11.4), 11.0);
    EXPECT_EQ(posting::roundFor(QStringLiteral("ft"), 11.6), 12.0);
    EXPECT_EQ(posting::roundFor(QStringLiteral("EUR"), 10.125), 10.12);
    // Amounts take two decimals, right-aligned in twelve characters: 1234.5 becomes five blanks
    // followed by 1234.50.
    EXPECT_EQ(posting::amountText(1234.5), QStringLiteral("     1234.50"));
    // The prefix and the zero-filled number together make seven characters, so A and 15 give
    // A000015; a longer number is kept whole.
    EXPECT_EQ(posting::documentNumber(QStringLiteral("A"), QStringLiteral("15"), 7), QStringLiteral("A000015"));
    EXPECT_EQ(posting::documentNumber(QString(), QStringLiteral("12345678"), 7), QStringLiteral("12345678"));
}

/// The SZAMLA element of one invoice as text (Windows-1250 read back).
QString invoiceText(const QByteArray& file) {
    // Returns the text from the first SZAMLA opening up to, but not including, its closing tag;
    // when only one invoice was written, that is the whole invoice.
    const QString text = codepage::fromCp1250(file);
    const qsizetype from = text.indexOf(QLatin1String("  <SZAMLA"));
    return text.mid(from, text.indexOf(QLatin1String("  </SZAMLA>")) - from);
}

struct Case {
    const char* name;
    int method;
    const char* currency;
    double net, gross;
    const char* extra;             // header columns set after the insert
    QList<std::pair<double, double>> items;  // price, quantity (key 27, article C1)
    QStringList present;           // each a run of consecutive lines that must stand in the element
    QStringList absent;
};

TEST_F(PostingTest, EdgeCases) {
    addRule(QStringLiteral("C1"));
    exec(QStringLiteral("insert into AFAKONT values (27, '27%', '467')"));
    // DEV holds the amount and T and K the two accounts. VAT lines are matched by their last three
    // attributes only.
    const QString sztetel = QStringLiteral("    <SZTETEL\r\n      DEV=\"%1\"\r\n      SZOVEG=\"Tétel\"\r\n      MSZ=\"\"\r\n"
                                           "      T=\"%2\"\r\n      K=\"%3\">\r\n    </SZTETEL>\r\n");
    const QString vatLine = QStringLiteral("      SZOVEG=\"ÁFA érték\"\r\n      T=\"%1\"\r\n      K=\"%2\">\r\n");
    // The VAT line carries SZBRUTTO minus SZNETTO: 27 - 21 = 6 in the HUF rounding case, and 12.85
    // - 10.12 = 2.73 for EUR. In the 100.4 case the difference is 0.4, which HUF rounds to
    // nothing. A credit note and a negative amount each swap debit and credit; together they swap
    // only once, and the amount is written without its sign.
    const Case cases[] = {
        {"normal invoice: debit and credit as ruled", 0, "HUF", 100, 127, "", {{100, 1}},
         {sztetel.arg("      100.00", "311", "911"), vatLine.arg("311", "467")}, {}},
        {"credit note with positive amounts swaps", 0, "HUF", 100, 127, "JOVAIRAS = 'T'", {{100, 1}},
         {sztetel.arg("      100.00", "911", "311"), vatLine.arg("467", "311"), "    JELLEG=\"JOVAIRO\""}, {}},
        {"negative amount on a normal invoice swaps", 0, "HUF", -100, -127, "", {{-100, 1}},
         {sztetel.arg("      100.00", "911", "311"), vatLine.arg("467", "311")}, {}},
        {"credit note with a negative amount swaps once", 0, "HUF", -100, -127, "JOVAIRAS = 'T'", {{-100, 1}},
         {sztetel.arg("      100.00", "911", "311"), vatLine.arg("467", "311")}, {}},
        {"cash invoice uses the KP columns", 1, "HUF", 100, 127, "", {{100, 1}},
         {sztetel.arg("      100.00", "3811", "9111"), vatLine.arg("3811", "467"), "    KNAPLO=\"KP\">"}, {}},
        {"lines of 0.01 and -0.01 write nothing", 0, "EUR", 5, 5, "", {{0.01, 1}, {-0.01, 1}, {5, 1}},
         {sztetel.arg("        5.00", "311", "911")}, {"DEV=\"        0.01\"", "SZOVEG=\"ÁFA érték\""}},
        {"0.02 writes a line", 0, "EUR", 0.02, 0.02, "", {{0.02, 1}}, {sztetel.arg("        0.02", "311", "911")}, {}},
        {"HUF rounds to whole units and takes the difference on the first item", 0, "HUF", 21, 27, "",
         {{10.5, 1}, {10.5, 1}},
         // round(10.5) = 10 twice; SZNETTO 21 minus the server's round(10.51) twice (22) gives -1
         {sztetel.arg("        9.00", "311", "911") + sztetel.arg("       10.00", "311", "911"),
          "      DEV=\"        6.00\""}, {}},
        {"an invoice coded Ft rounds like HUF (the server returns the code without its blank)", 0, "Ft", 21, 27, "",
         {{10.5, 1}, {10.5, 1}},
         {sztetel.arg("        9.00", "311", "911") + sztetel.arg("       10.00", "311", "911"),
          "      DEV=\"        6.00\""}, {}},
        {"EUR keeps two decimals", 0, "EUR", 10.12, 12.85, "", {{10.125, 1}},
         {sztetel.arg("       10.12", "311", "911"), "      DEV=\"        2.73\""}, {}},
        {"a VAT difference that rounds to nothing writes no VAT line", 0, "HUF", 100, 100.4, "", {{100, 1}},
         {}, {"ÁFA érték"}},
        {"book-keeping year later than the performance year", 0, "HUF", 100, 127, "SZLATELJ = '2023-12-30'",
         {{100, 1}}, {"    KHO=\"01\""}, {}},
        {"book-keeping year earlier than the performance year", 0, "HUF", 100, 127, "SZLATELJ = '2025-01-02'",
         {{100, 1}}, {"    KHO=\"12\""}, {}},
        {"cash invoices go by the invoice date", 1, "HUF", 100, 127, "SZLATELJ = '2023-12-30'", {{100, 1}},
         {"    KHO=\"02\""}, {}},
        {"partner code of three digits", 0, "HUF", 100, 127, "", {{100, 1}}, {"      AZON=\"00012300\""}, {}},
        {"partner code of seven characters", 0, "HUF", 100, 127, "PKOD = '1234567'", {{100, 1}},
         {"      AZON=\"01234567\""}, {}},
        {"storno flag", 0, "HUF", 100, 127, "STORNO = 'T'", {{100, 1}}, {"    STORNO=\"IGEN\""}, {}},
    };
    // Each case gets its own invoice number, from 101 up, and write is given only that number.
    int number = 100;
    for (const Case& c : cases) {
        ++number;
        addInvoice(number, c.method, QString::fromLatin1(c.currency), c.net, c.gross, QString::fromLatin1(c.extra));
        int line = 0;
        for (const auto& [price, quantity] : c.items) addItem(number, ++line, QStringLiteral("C1"), price, quantity, 27);
        const QString text = invoiceText(write({number}));
        for (const QString& p : c.present) EXPECT_TRUE(text.contains(p)) << c.name << "\nmissing:\n" << p.toStdString() << "\nin:\n" << text.toStdString();
        for (const QString& a : c.absent) EXPECT_FALSE(text.contains(a)) << c.name << "\nunexpected: " << a.toStdString();
    }
}

TEST_F(PostingTest, CharacterCodes) {
    addRule(QStringLiteral("C1"));
    addInvoice(1, 0, QStringLiteral("HUF"), 100, 105);
    addItem(1, 1, QStringLiteral("C1"), 100, 1, 5, QStringLiteral("Ődöngő Ô"));
    // The same invoice is written twice, differing only in charCode.
    posting::WriterOptions o = defaults();
    const QByteArray latin = write({1}, o);
    o.charCode = posting::CharCode::Cp852;
    const QByteArray dos = write({1}, o);

    EXPECT_TRUE(latin.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"));
    // The declaration names the chosen code, and 852 is written as the bare number.
    EXPECT_TRUE(dos.startsWith("<?xml version=\"1.0\" encoding=\"852\" ?>\r\n"));
    // The quote in the name becomes a backquote; accented letters by the code.
    EXPECT_TRUE(latin.contains("PNEV1=\"\xC1rv\xEDzt\xFBr\xF5 `T\xFCk\xF6r` Kft.\"")) << latin.constData();
    EXPECT_TRUE(dos.contains("PNEV1=\"\xB5rv\xA1zt\xFBr\x8B `T\x81k\x94r` Kft.\""));
    EXPECT_TRUE(dos.contains("SZOVEG=\"\x8A" "d\x94ng\x8B \x8A\""));
    EXPECT_TRUE(dos.contains("SZOVEG=\"\xB5" "FA \x82rt\x82k\""));
    // Values that are not converted stay in Windows-1250.
    EXPECT_TRUE(dos.contains("      AFAKULCS=\" 5\"\r\n"));
    // hungarian852FromCp1250 is checked byte for byte on its own; the final bytes of the input
    // come out as they went in.
    EXPECT_EQ(codepage::hungarian852FromCp1250("\xC1\xE1\xC9\xE9\xCD\xED\xD3\xF3\xD6\xF6\xD4\xD5\xF4\xF5\xDA\xFA\xDC\xFC\xDB\xFB\xE4x"),
              QByteArray("\xB5\xA0\x90\x82\xD6\xA1\xE0\xA2\x99\x94\x8A\x8A\x8B\x8B\xE9\xA3\x9A\x81\xEB\xFB\xE4x"));
}

TEST_F(PostingTest, CreditedInvoiceMissingOrWithoutRule) {
    testsupport::ScriptedPrompts prompts;
    // Invoice 1 credits number 77, which does not exist yet.
    addInvoice(1, 0, QStringLiteral("HUF"), -100, -127, QStringLiteral("JOVAIRAS = 'T', STORNOKOD = '1', KAPCSBIZ = 77"));
    addItem(1, 1, QStringLiteral("C1"), -100, 1, 27);
    QString text = invoiceText(write({1}));
    EXPECT_FALSE(text.contains(QLatin1String("JOVAIRTSZLA")));
    // The missing related invoice is reported and JOVAIRTSZLA is left out, but the invoice itself
    // is still written.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Hiányzik a következő kapcs.biz.: \"77\"")});
    EXPECT_TRUE(text.contains(QLatin1String("<SZTETEL"))) << "the invoice is written on";

    // With 77 present, the prompt changes to the missing-rule message, since no addRule runs in
    // this test; JOVAIRTSZLA is still absent.
    addInvoice(77, 0, QStringLiteral("HUF"), 100, 127);
    prompts.asked.clear();
    text = invoiceText(write({1}));
    EXPECT_FALSE(text.contains(QLatin1String("JOVAIRTSZLA")));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Kontirozási szabály nincs megadva!")});
}

/// KONTSZAB has no key: an article may have several rows (copied twice, or differing only in case
/// or trailing blanks, which the collation takes as equal). Each item still gives one revenue
/// line, with the accounts of a complete rule.
TEST_F(PostingTest, SeveralRulesOfOneArticle) {
    exec(QStringLiteral("insert into AFAKONT values (27, '27%', '467')"));
    addInvoice(1, 0, QStringLiteral("HUF"), 300, 381);
    addItem(1, 1, QStringLiteral("C1"), 100, 1, 27);
    addItem(1, 2, QStringLiteral("C1"), 200, 1, 27);
    // A rule row with only the article filled and every account empty.
    const QString deleted = QStringLiteral("insert into KONTSZAB values ('C1', '', '', '', '', '', '', '', '', '', '', '')");
    const struct {
        const char* name;
        QStringList rows;
    } cases[] = {
        {"the same rule twice", {}},
        {"a deleted rule beside a complete one", {deleted}},
        {"a complete rule beside a deleted one", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from KONTSZAB"));
        // The first case inserts C1 and "c1 " as two rules for the same article. The other cases
        // pair "c1 " with the empty row, placed before or after it.
        if (c.rows.isEmpty()) addRule(QStringLiteral("C1"));
        for (const QString& row : c.rows) exec(row);
        addRule(QStringLiteral("c1 "));
        if (QLatin1String(c.name).startsWith(QLatin1String("a complete"))) exec(deleted);
        const QString text = invoiceText(write({1}));
        // The two revenue lines and the one VAT line make three SZTETEL, whatever the rule rows
        // are.
        EXPECT_EQ(text.count(QLatin1String("<SZTETEL")), 3) << text.toStdString();
        EXPECT_EQ(text.count(QLatin1String("DEV=\"      100.00\"")), 1) << text.toStdString();
        EXPECT_EQ(text.count(QLatin1String("DEV=\"      200.00\"")), 1) << text.toStdString();
        // The VAT line's K is 467, so exactly the two revenue lines match 311/911, which come from
        // the complete rule.
        EXPECT_EQ(text.count(QLatin1String("T=\"311\"\r\n      K=\"911\">")), 2) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("KNAPLO=\"VE\">"))) << text.toStdString();
    }
}

/// Three invoices: a transfer invoice in HUF with a rounding difference and two keys, a cash
/// invoice in EUR numbered by its cash voucher, and a credit note of the first one.
TEST_F(PostingTest, GoldenFile) {
    // Declared so that any prompt is caught; the golden output must come out without one.
    testsupport::ScriptedPrompts prompts;
    // Partner 123 has RELACIO 0 and EU1 has RELACIO 2, so invoices 15 and 16 go through different
    // relation texts.
    exec(QStringLiteral("insert into PARTNER (PKOD, PNEV1, RELACIO) values ('123', 'Árvíztűrő', 0), ('EU1', 'Gmbh', 2)"));
    addRule(QStringLiteral("C1"));
    // C2 differs from C1 in the second column, the one that addRule's kpMode fills; invoice 16
    // uses C2.
    addRule(QStringLiteral("C2"), QStringLiteral("Pénztár biz.szám/x"));
    exec(QStringLiteral("insert into AFAKONT values (27, '27%', '4671'), (5, '5%', '4672')"));
    addInvoice(15, 0, QStringLiteral("HUF"), 1101, 1348, QStringLiteral("KOZL2 = 'Átutalás & <csere>'"));
    addItem(15, 1, QStringLiteral("C1"), 333.5, 3, 27);
    addItem(15, 2, QStringLiteral("C1"), 100, 1, 5, QStringLiteral("Ötödös"));
    addItem(15, 3, QStringLiteral("C1"), 0, 1, 27, QStringLiteral("Megjegyzés sor"));
    // Invoice 16 is a cash invoice carrying PNZBSZ and PNZBSZPER; its two items at key -2, 7 and
    // -7, cancel each other out.
    addInvoice(16, 1, QStringLiteral("EUR"), 20.5, 26.04, QStringLiteral("PKOD = 'EU1', PNZBSZ = 'P0042', PNZBSZPER = '/24'"));
    addItem(16, 1, QStringLiteral("C2"), 10.25, 2, 27);
    addItem(16, 2, QStringLiteral("C2"), 7, 1, -2);
    addItem(16, 3, QStringLiteral("C2"), -7, 1, -2);
    // Invoice 17 mirrors invoice 15 with negative amounts and points to it through KAPCSBIZ 15.
    addInvoice(17, 0, QStringLiteral("HUF"), -1101, -1348,
               QStringLiteral("JOVAIRAS = 'T', STORNOKOD = '1', KAPCSBIZ = 15, STORNO = 'F'"));
    addItem(17, 1, QStringLiteral("C1"), -333.5, 3, 27);
    addItem(17, 2, QStringLiteral("C1"), -100, 1, 5, QStringLiteral("Ötödös"));

    // "852" is what the accounting program reads, though an XML name may not begin with a digit:
    // xmllint checks that file's body under the name iconv knows.
    for (const auto code : {posting::CharCode::Cp852, posting::CharCode::Iso8859}) {
        posting::WriterOptions o = defaults();
        o.charCode = code;
        // With prefix A, documentNumber pads numbers to seven characters, as in the A000015 check
        // earlier.
        o.letterPrefix = QStringLiteral("A");
        const QByteArray bytes = write({15, 16, 17}, o);
        EXPECT_TRUE(prompts.asked.isEmpty());
        const bool dos = code == posting::CharCode::Cp852;
        const QString golden = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/posting/golden_") +
                               QLatin1String(dos ? "852" : "8859") + QLatin1String(".xml");
        // Setting this environment variable rewrites the golden file from the current output
        // before the comparison.
        if (qEnvironmentVariableIsSet("BILVORA_WRITE_GOLDEN")) testsupport::writeFile(golden, bytes);
        EXPECT_EQ(bytes, testsupport::readFile(golden)) << golden.toStdString();

        QByteArray checked = bytes;
        // Only the copy handed to xmllint is renamed; the compared bytes keep 852.
        if (dos) checked.replace("encoding=\"852\"", "encoding=\"IBM852\"");
        const QString out = home.filePath(QStringLiteral("Feladas.xml"));
        testsupport::writeFile(out, checked);
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out});
        ASSERT_TRUE(xmllint.waitForFinished(30000));
        // A non-zero exit means xmllint rejected or could not read the file, and its stderr is
        // shown.
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
    }
}

} // namespace
