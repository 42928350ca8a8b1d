// UTF-8 straight to Windows-1250: the same bytes as the QString route, or a refusal that sends
// the text that way.
#include "CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, Cp1250FromUtf8GivesTheBytesOfTheQStringRouteOrRefuses) {
    const struct {
        std::string utf8;
        bool quick;  // taken on the quick path
    } cases[] = {
        {"", true},
        {"plain ASCII \t<&>\"", true},
        {"Árvíztűrő tükörfúrógép ŐŰ", true},
        {"€ – „idézet” ✓ ő", true},           // in the code page, and '?' for the check mark
        {"\xC2\xA0\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD", true},  // the smallest and largest of each length
        {"\xEF\xBF\xBF", true},                 // a non-character, no byte for it
        {"\xF0\x9F\x98\x80 emoji", false},      // beyond the basic plane
        {"\xC3", false},                        // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},                    // overlong
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},                // a surrogate
        {"a\x80 b", false},                     // a lone continuation byte
        {"\xC3\x28", false},                    // a lead byte without its continuation
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        std::string out(c.utf8.size() + 1, '\0');
        const qsizetype n = codepage::cp1250FromUtf8(c.utf8, out.data());
        if (!c.quick) {
            EXPECT_EQ(n, -1) << c.utf8;
            continue;
        }
        ASSERT_GE(n, 0) << c.utf8;
        const QByteArray expected = codepage::toCp1250(QString::fromUtf8(c.utf8.data(), qsizetype(c.utf8.size())));
        EXPECT_EQ(QByteArray(out.data(), n), expected) << c.utf8;
    }
}

} // namespace

TEST(CodePage, AUsersTextFileIsReadAsUtf8OrAsWindows1250) {
    const QString text = QStringLiteral("Decemberi zárás előtti mentés – Kovács Anna");
    EXPECT_EQ(codepage::fromUtf8OrCp1250(text.toUtf8()), text);
    EXPECT_EQ(codepage::fromUtf8OrCp1250(codepage::toCp1250(text)), text);
    EXPECT_EQ(codepage::fromUtf8OrCp1250(QByteArray()), QString());
}
