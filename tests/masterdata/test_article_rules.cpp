// The rules of the article form that need no database: the VAT key read from the VAT field, the
// rounding mode of the two boxes, the code proposals and the work number of a list text.
#include "Articles.h"
#include "CompanyTexts.h"
#include "WorkNumbers.h"

#include <gtest/gtest.h>

#include <ostream>
// A PrintTo inside Qt's namespace, where googletest finds it for QString arguments, so failed
// checks print the text in quotes instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(ArticleRules, VatKeyOfTheFieldText) {
    // parseVatText reads a leading integer after optional spaces, with an optional minus sign, and
    // stops at the first non-digit ("5-3" gives 5). Text with no digits, a lone "-", or a value
    // too large gives -9.
    const struct {
        const char* text;
        int key;
    } cases[] = {
        {"5%", 5},
        {"27%", 27},
        {"-3 Adómentes közösségi termékért.", -3},
        {"0% Exp/Imp/Nemz. köz. kapcs. szolg.", 0},
        {"12", 12},
        {" 18%", 18},
        {"abc", -9},
        {"", -9},
        {"-", -9},
        {"-x5", -9},
        {"5-3", 5},
        {"99999999999", -9},  // no key that large
    };
    for (const auto& c : cases) EXPECT_EQ(articles::parseVatText(QString::fromUtf8(c.text)), c.key) << c.text;
}

// The whole key must match. Key 2 finds neither "20%" nor "-2 …", key -2 finds index 3 but not
// "-20 x", and key 0 finds "0% Exp/Imp".
TEST(ArticleRules, VatListEntryOfAKeyIsFoundByItsKeyNotItsFirstDigits) {
    const QStringList texts{"20%", "0% Exp/Imp", "5%", "-2 Nem ÁFA-s", "-20 x"};
    EXPECT_EQ(articles::vatTextIndex(texts, 20), 0);
    EXPECT_EQ(articles::vatTextIndex(texts, 2), -1);
    EXPECT_EQ(articles::vatTextIndex(texts, -2), 3);
    EXPECT_EQ(articles::vatTextIndex(texts, 0), 1);
    EXPECT_EQ(articles::vatTextIndex(texts, 12), -1);
}

// A ticked per-line box gives mode 1 whatever the other box says; only the summary box gives 0;
// neither gives 2. Back again, the unknown mode 7 opens like mode 0.
TEST(ArticleRules, RoundingModeOfTheBoxesAndBack) {
    const struct {
        bool perLine, inSummary;
        int mode;
    } cases[] = {{true, true, 1}, {true, false, 1}, {false, true, 0}, {false, false, 2}};
    for (const auto& c : cases) EXPECT_EQ(articles::roundingFromBoxes(c.perLine, c.inSummary), c.mode);
    const struct {
        int mode;
        bool perLine, inSummary;
    } opens[] = {{1, true, true}, {0, false, true}, {2, false, false}, {7, false, true}};
    for (const auto& o : opens) {
        const articles::RoundingBoxes b = articles::boxesFromRounding(o.mode);
        EXPECT_EQ(b.perLine, o.perLine) << o.mode;
        EXPECT_EQ(b.perLineInSummary, o.inSummary) << o.mode;
    }
}

// proposeNextCode adds 1 to a numeric code, keeps its width ("0099" gives "0100"), and gives ""
// for a code that is not a number or is too long. newCodeFromLargest falls back to 1 padded to the
// code's length, so "A12" gives "001" and "" gives "1".
TEST(ArticleRules, CodeProposals) {
    const struct {
        const char* last;
        const char* next;  // proposed after the last code in code order
        const char* fromLargest;  // "&Új kódot kér" when it is the largest code
    } cases[] = {
        {"0099", "0100", "0100"},
        {"0041", "0042", "0042"},
        {"9", "10", "10"},
        {"A12", "", "001"},
        {"X-1", "", "001"},
        {"", "", "1"},
        {"-5", "-4", "-4"},
        {"99999999999999999999", "", "00000000000000000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(articles::proposeNextCode(c.last), QString(c.next)) << c.last;
        EXPECT_EQ(articles::newCodeFromLargest(c.last), QString(c.fromLargest)) << c.last;
    }
}

// The code is the text before the first space; the required entry gives "?", and text without a
// space is the code itself.
TEST(ArticleRules, WorkNumberOfAListText) {
    EXPECT_EQ(worknumbers::codeOfListText("M01  Első munka"), QString("M01"));
    EXPECT_EQ(worknumbers::codeOfListText(worknumbers::kRequiredEntry), QString("?"));
    EXPECT_EQ(worknumbers::codeOfListText(""), QString(""));
    EXPECT_EQ(worknumbers::codeOfListText("M7"), QString("M7"));
}

// The letter before the colon chooses the type, and empty text is Text. yesNoValue takes only the
// listed spellings, so a leading space or "1" counts as no. integerValue gives 0 for text that is
// not a number.
TEST(CompanyTexts, TypeAndValueOfAnEntry) {
    using companytexts::EntryType;
    EXPECT_EQ(companytexts::typeOfEntry("S:Név"), EntryType::Text);
    EXPECT_EQ(companytexts::typeOfEntry("I:Példány"), EntryType::Integer);
    EXPECT_EQ(companytexts::typeOfEntry("B:Tervezet"), EntryType::YesNo);
    EXPECT_EQ(companytexts::typeOfEntry(""), EntryType::Text);
    for (const char* yes : {"I", "igen", "Y", "yes", "y"}) EXPECT_TRUE(companytexts::yesNoValue(yes)) << yes;
    for (const char* no : {"N", "", "nem", " I", "1"}) EXPECT_FALSE(companytexts::yesNoValue(no)) << no;
    EXPECT_EQ(companytexts::integerValue("12"), 12);
    EXPECT_EQ(companytexts::integerValue("-3"), -3);
    EXPECT_EQ(companytexts::integerValue("x"), 0);
    EXPECT_EQ(companytexts::integerValue(""), 0);
}
