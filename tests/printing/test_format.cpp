// Value formatting of the invoice layouts (12.2 text, Format with every mask and templates) and
// the amount in Hungarian words with its split into lines.
#include "AmountWords.h"
#include "Format.h"
#include "TestSupport.h" // prints QString in failures
#include "Totals.h"

#include <QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace printing;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(Text122, RightAlignedInTwelveWithTwoDecimals) {
    struct Case {
        double amount;
        const char* expected;
    } cases[] = {
        {123, "      123.00"},
        {-1234.5, "    -1234.50"},
        {0, "        0.00"},
        {-0.004, "        0.00"}, // no "-0.00"
        {-0.005, "        0.00"}, // half to even: -0.5 cents is 0
        {0.125, "        0.12"},
        {0.135, "        0.14"},
        {999999999.99, "999999999.99"},
        {-99999999.99, "-99999999.99"},
        {1e9, "1000000000.00"}, // does not fit: longer, every digit kept
        {-123456789, "-123456789.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text122(c.amount), u(c.expected)) << c.amount;
}

TEST(Text122, ShowsAnAmountAsTheInvoiceTotalsRoundIt) {
    // The print engine enters unrounded line amounts (price × quantity) as 12.2 texts; they must
    // print as the totals rounded them, not by the binary value's digits (2.675 is 2.67499...).
    for (double v : {2.675, 1.005, 0.125, 0.135, 33.335, 124.875, -2.675, 1234.565, 0.285, 19.995}) {
        double printed = 0;
        ASSERT_TRUE(ParseNumber(Text122(v), &printed)) << v;
        EXPECT_EQ(printed, totals::roundAmount(v, QStringLiteral("EUR"))) << v;
    }
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {1234.5, 1234},
                                               {1235.5, 1236}, {0.49, 0}, {2.51, 3}, {-0.4, 0}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(ParseNumber, TakesPlainDecimalTextsOnly) {
    const std::pair<const char*, double> good[] = {{"    -1234.50", -1234.5}, {"1234.5", 1234.5}, {"+2", 2},
                                                   {"0", 0}, {".5", 0.5}, {"7.", 7}, {" 12 ", 12}};
    for (const auto& [text, expected] : good) {
        double n = -99;
        EXPECT_TRUE(ParseNumber(u(text), &n)) << text;
        EXPECT_EQ(n, expected) << text;
    }
    for (const char* text : {"", "   ", "-", ".", "1 234.00", "1,5", "1.2.3", "1e3", "inf", "nan", "12-", "{HIDE}", "---"}) {
        double n = -99;
        EXPECT_FALSE(ParseNumber(u(text), &n)) << text;
        EXPECT_EQ(n, -99) << text;
    }
}

struct FormatCase {
    const char* value;
    const char* mask;
    const char* expected;
};

void checkFormat(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(u(c.value), u(c.mask)), u(c.expected)) << "value '" << c.value << "' mask '" << c.mask << "'";
}

TEST(Format, EmptyValues) {
    checkFormat({
        {"", "$0", "          0,00"},
        {"   ", "Ft0", "          0,00"},
        {"", "***Ft***", ""},
        {"  ", "***Ft***", ""},
        {"", "$", ""},
        {"  ", "Ft", "  "},
        {"  ", "dd/mm/yyyy", "  "},
        {"", "C1,2", ""},
    });
}

TEST(Format, DatesAndPlainMasks) {
    checkFormat({
        {"2005.03.01", "dd/mm/yyyy", "01/03/2005"},
        {"2005.03.01", "mm/dd/yyyy", "03/01/2005"},
        {"2005.03.01", "", "2005.03.01"},
        {"{HIDE}", "", "{HIDE}"}, // only a template hides
        {"{HIDE}", "$", "{HIDE}"},
        {"      100.00", "$0", "      100.00"},
        {"      100.00", "Ft0", "      100.00"},
        {"      100.00", "$ ", "      100.00"}, // masks are compared exactly
        {"ABC", "xyz", "ABC"},
        {"---", "Ft", "---"}, // the engine's "no forint amount"
        {"===", "$", "==="},
        {"---", "C1,1", "---"},
    });
}

TEST(Format, AmountMasks) {
    checkFormat({
        // "$": grouped by thousands, two decimals after a comma, right-aligned in 14.
        {"1234567.89", "$", "  1.234.567,89"},
        {"1234.5", "$", "      1.234,50"},
        {"     8100.00", "$", "      8.100,00"},
        {"       27.00", "$", "         27,00"},
        {"  -123456.78", "$", "   -123.456,78"},
        {"      -12.00", "$", "        -12,00"},
        {"-0.5", "$", "         -0,50"},
        {"0", "$", "          0,00"},
        {"0.125", "$", "          0,12"},
        {"999999999.99", "$", "999.999.999,99"},
        {"-99999999.99", "$", "-99.999.999,99"},
        {"-123456789", "$", "-123.456.789,00"}, // wider than a 12.2 text: every digit kept
        {"1234567890.5", "$", "1.234.567.890,50"},
        {"ABC", "$", "ABC"},
        // "Ft": the integer part grouped, right-aligned in 11; decimals are cut.
        {"  1234567.89", "Ft", "  1.234.567"},
        {"     -123.00", "Ft", "       -123"},
        {"    -1234.00", "Ft", "     -1.234"},
        {"   -12345.00", "Ft", "    -12.345"},
        {"        0.00", "Ft", "          0"},
        {"       -0.50", "Ft", "          0"}, // not "-0"
        {"     1234.99", "Ft", "      1.234"},
        {"1234", "Ft", "      1.234"},
        {"123456789.00", "Ft", "123.456.789"},
        {"-123456789", "Ft", "-123.456.789"},
        {"A-1", "Ft", "A-1"},
        // "***Ft***": rounded to whole, ties to even, between stars.
        {"     1234.50", "***Ft***", "***1234***"},
        {"     1235.50", "***Ft***", "***1236***"},
        {"     1234.51", "***Ft***", "***1235***"},
        {"    -1234.60", "***Ft***", "***-1235***"},
        {"       -0.40", "***Ft***", "***0***"},
        {"abc", "***Ft***", "abc"},
    });
}

TEST(Format, ColumnMasks) {
    checkFormat({
        {"     1234.56", "12:2,", "     1234,56"},
        {"     1234.56", "08:0", "    1234"},
        {"     1234.56", "12:2", "     1234.56"}, // no separator given: "."
        {"     1234.56", "12:2 ", "     1234.56"},
        {"     1234.56", "10:1,", "    1234,5"}, // decimals are cut
        {"     1234.56", "14:3,", "     1234,560"}, // a 12.2 text has two: filled with "0"
        {"     1234.56", "15:2,", "     1234,56"}, // at most nine integer characters
        {"    -1234.50", "10:2,", "  -1234,50"},
        {"    -1234.50", "06:2,", "-1234,50"},      // digits and sign are never cut off
        {"123456789.00", "05:0", "123456789"},
        {"1234", "08:2,", "1234,00"},
        {"12", "(X:X)", "1:2"}, // not of the form ww:d, so the pattern mask
    });
}

TEST(Format, SubstringAndPatternMasks) {
    checkFormat({
        {"ABCDEFGH", "C3,4", "CDEF"},
        {"ABCDEFGH", "c3,4", "CDEF"},
        {"ABCDEFGH", "C7,5", "GH"},
        {"ABCDEFGH", "C9,2", ""},
        {"ABCDEFGH", "C0,4", "ABCDEFGH"},
        {"ABCDEFGH", "C3,0", "ABCDEFGH"},
        {"ABCDEFGH", "C3", "ABCDEFGH"},
        {"ABCDEFGH", "C3,x", "ABCDEFGH"},
        {"ABCDEFGH", "C-1,2", "ABCDEFGH"},
        {"12345678", "(XX-XXX-XXX)", "12-345-678"},
        {"123", "(XX-XX)", "12-3"},
        {"12345678123", "(XXXXXXXX-X-XX)", "12345678-1-23"},
        {"1234", "(XX/XX", "12/34"},         // no closing parenthesis: to the end
        {"1234", "(XX)XX", "12"},            // nothing after it
        {"1234", "(xX-X)", "x1-2"},          // only capital X takes a character
        {"ŐŰ12", "(X.X.XX)", "Ő.Ű.12"},
    });
}

TEST(Format, Templates) {
    const QMap<QString, QString> table{{QStringLiteral("ARFOLY"), QStringLiteral("(1 EUR = 300 HUF)")},
                                       {QStringLiteral("LAPSZAM"), QStringLiteral("   2")},
                                       {QStringLiteral("TRICK"), QStringLiteral("{MEZO}")}};
    const PlaceholderLookup lookup = [&](const QString& name) { return table.value(name, QStringLiteral(" ")); };
    const struct {
        const char* value;
        const char* mask;
        const char* expected;
    } cases[] = {
        {"1234.5", "{TXT}Összesen: {MEZO} Ft{FMT}$", "Összesen:       1.234,50 Ft"},
        {"1234.5", "  {TXT}Összesen: {MEZO} Ft{FMT}$", "Összesen:       1.234,50 Ft"},
        {"     8100.00", "{TXT}A számla összesített ÁFA tartalma: {MEZO}HUF {ARFOLY}{FMT}$",
         "A számla összesített ÁFA tartalma:       8.100,00HUF (1 EUR = 300 HUF)"},
        {"abc", "{TXT}[{MEZO}] [{MEZO}]", "[abc] [abc]"},
        {"abc", "{TXT}{LAPSZAM}. oldal", "   2. oldal"},
        {"abc", "{TXT}<{NINCS}>", "< >"},               // an unknown name: a single blank
        {"v", "{TXT}{TRICK}/{MEZO}", "{MEZO}/v"},        // a looked-up text is not expanded
        {"v", "{TXT}a{b {} }c", "a{b {} }c"},           // no placeholders
        {"v", "{TXT}{{MEZO}}", "{v}"},
        {"ABCD", "{TXT}<{MEZO}>{FMT}C1,2", "<AB>"},
        {"ABCD", "{TXT}<{MEZO}>{FMT}{TXT}[{MEZO}]{FMT}C2,2", "<[BC]>"},
        {"", "{TXT}Összesen: {MEZO}{FMT}$0", "Összesen:           0,00"},
        {"{HIDE}", "{TXT}Kerekítés: {MEZO}", ""},
        {"{HIDE}", "{TXT}fix", ""},
        {"x", "{TXT}", ""},
        {"v", "{TXT}<{MEZO}>{FMT}", "<v>"},           // an empty inner mask gives the value
        {"v", "{TXT}{MEZO} Ft ", "v Ft "},            // blanks after the text are kept
        {"v", "x{TXT}{MEZO}", "v"},                   // not a template: any other mask
        // The engine's rewritten foreign-currency mask: a text without {MEZO} prints as it stands.
        {"       27.00", "{TXT}         27,00 (8.100,00HUF){FMT}$", "         27,00 (8.100,00HUF)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(u(c.value), u(c.mask), lookup), u(c.expected)) << c.mask;

    // Without a lookup every placeholder reads as an empty value table.
    EXPECT_EQ(Format(QStringLiteral("7"), QStringLiteral("{TXT}{ARFOLY}|{MEZO}")), QStringLiteral(" |7"));
}

TEST(Format, ForeignCurrencyVatAsTheEngineBuildsIt) {
    // A EUR invoice at rate 300 with 27.00 VAT, a SZAFA field of mask "$": the value and the
    // forint amount, each through the field's mask, joined as the field prints them.
    const QString v = Text122(27), h = Text122(RoundHalfEven(300 * 27.0));
    EXPECT_EQ(h, QStringLiteral("     8100.00"));
    const QString printed = Format(v, QStringLiteral("$")) + QStringLiteral(" (") +
                            Format(h, QStringLiteral("$")).trimmed() + QStringLiteral("HUF)");
    EXPECT_EQ(printed, QStringLiteral("         27,00 (8.100,00HUF)"));
}

TEST(AmountInWords, HungarianWords) {
    const struct {
        double amount;
        const char* expected;
    } cases[] = {
        {123, "Egyszázhuszonhárom"},
        {2500, "Kettőezer-ötszáz"},
        {1000000, "Egymillió"},
        {100000000, "Egyszázmillió"},
        {200000, "Kettőszázezer"},
        {11, "Tizenegy"},
        {21, "Huszonegy"},
        {20, "Húsz"},
        {10, "Tíz"},
        {1, "Egy"},
        {2, "Kettő"},
        {5, "Öt"}, // accented initials are capitalised too
        {12, "Tizenkettő"},
        {22, "Huszonkettő"},
        {30, "Harminc"},
        {99, "Kilencvenkilenc"},
        {100, "Egyszáz"},
        {110, "Egyszáztíz"},
        {120, "Egyszázhúsz"},
        {1000, "Egyezer"},
        {1500, "Egyezer-ötszáz"},
        {2000, "Kettőezer"},
        {2001, "Kettőezer-egy"},
        {5000, "Ötezer"},
        {10000, "Tízezer"},
        {20000, "Húszezer"},
        {21000, "Huszonegyezer"},
        {1000001, "Egymillió-egy"},
        {1001000, "Egymillió-egyezer"},
        {10000000, "Tízmillió"},
        {100500000, "Egyszázmillió-ötszázezer"},
        {777777777, "Hétszázhetvenhétmillió-hétszázhetvenhétezer-hétszázhetvenhét"},
        {999999999, "Kilencszázkilencvenkilencmillió-kilencszázkilencvenkilencezer-kilencszázkilencvenkilenc"},
        {1e9, "Egymilliárd"},
        {1234567890, "Egymilliárd-kettőszázharmincnégymillió-ötszázhatvanhétezer-nyolcszázkilencven"},
        {999999999999.0, "Kilencszázkilencvenkilencmilliárd-kilencszázkilencvenkilencmillió-"
                         "kilencszázkilencvenkilencezer-kilencszázkilencvenkilenc"},
        // The fraction is dropped, after the amount is taken to hundredths.
        {123.99, "Egyszázhuszonhárom"},
        {2499.9999999997, "Kettőezer-ötszáz"},
        {0.999, "Egy"},
        // Nothing to write: a single blank.
        {0, " "},
        {0.4, " "},
        {-500, " "}, // storno invoices
        {1e12, " "},
        {std::numeric_limits<double>::quiet_NaN(), " "},
        {std::numeric_limits<double>::infinity(), " "},
    };
    for (const auto& c : cases) EXPECT_EQ(AmountInWords(c.amount), u(c.expected)) << c.amount;
    // The longest nine-digit amount does not fit into 80 characters and is not cut.
    EXPECT_EQ(AmountInWords(999999999).size(), 87);
}

TEST(SplitWords, CutsAtHyphenHundredOrThousand) {
    const QString longest = AmountInWords(999999999);
    const struct {
        QString words;
        int width;
        const char* first;
        const char* second;
    } cases[] = {
        {u("Kettőezer-ötszáz"), 22, "Kettőezer-ötszáz", ""},
        {u("Kettőezer-ötszáz"), 17, "Kettőezer-ötszáz", ""},
        {u("Kettőezer-ötszáz"), 16, "Kettőezer-", "ötszáz"}, // not shorter than the width
        {u("Kettőezer-ötszáz"), 10, "Kettőezer-", "ötszáz"},
        {u("Kettőezer-ötszáz"), 9, "Kettő", "ezer-ötszáz"},  // no hyphen in reach: before "ezer"
        {u("Egymillió-egyezer-egy"), 20, "Egymillió-egyezer-", "egy"}, // the last hyphen in reach
        {u("Kilencvenkilencezer-kilencszázkilencvenkilenc"), 19, "Kilencvenkilenc", "ezer-kilencszázkilencvenkilenc"},
        {u("Kilencvenkilencezer-kilencszázkilencvenkilenc"), 10, "Kilencvenk", "ilencezer-kilencszázkilencvenkilenc"},
        {u("Egyszázhuszonhárommillió-négyszázötvenhatezer-hétszáznyolcvankilenc"), 22, "Egy",
         "százhuszonhárommillió-négyszázötvenhatezer-hétszáznyolcvankilenc"},
        {u("Egyszázhuszonhárommillió-négyszázötvenhatezer-hétszáznyolcvankilenc"), 35, "Egyszázhuszonhárommillió-",
         "négyszázötvenhatezer-hétszáznyolcvankilenc"},
        {u("-egy"), 2, "-e", "gy"}, // a hyphen at the first place does not count
        {u(" "), 22, " ", ""},
        {u("Egyszáz"), 0, "Egyszáz", ""},
        // 81 characters after the cut: the second line keeps them all.
        {longest, 22, "Kilenc", "százkilencvenkilencmillió-kilencszázkilencvenkilencezer-kilencszázkilencvenkilenc"},
    };
    for (const auto& c : cases) {
        const WordLines lines = SplitWords(c.words, c.width);
        EXPECT_EQ(lines.first, u(c.first)) << c.words.toStdString() << " / " << c.width;
        EXPECT_EQ(lines.second, u(c.second)) << c.words.toStdString() << " / " << c.width;
    }
}

TEST(SplitWords, NothingIsLostAndTheFirstLineFits) {
    for (double amount = 1; amount < 1e9; amount = amount * 3 + 7) {
        const QString words = AmountInWords(amount);
        for (int width : {22, 35}) {
            const WordLines lines = SplitWords(words, width);
            EXPECT_EQ(lines.first + lines.second, words) << amount;
            EXPECT_LE(lines.first.size(), width) << amount;
        }
    }
}

} // namespace
