/*
 * Checks the layout reader, writer and standard-layout installer against inline documents,
 * temporary files and the shipped data files. Test texts are written as UTF-8 in the source and
 * turned into Windows-1250 bytes before parsing. Written output is checked byte for byte, then
 * parsed back and compared as a model. The reader is driven through parse for bytes in memory and
 * load for files, each with a FontScale that maps file font sizes to internal ones. Many checks
 * rely on each section's element list holding the last element of the file at index 0.
 */
#include "Layout.h"
#include "LayoutReader.h"
#include "LayoutWriter.h"
#include "StandardLayouts.h"

#include "CodePage.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>

using namespace layout;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Accented letters reach parse as single Windows-1250 bytes, the encoding the reader takes, rather
// than as UTF-8 pairs.
QByteArray cp(const QString& s) { return codepage::toCp1250(s); }

// The layout is returned even when parse refuses the text. The refusal only records a test failure
// carrying the reader's message, so callers' later assertions still run on whatever was read.
Layout parsed(const QString& text, const FontScale& scale = {}) {
    Layout l;
    QString error;
    // Every helper call uses the document name T.FRM, which is the name the canonical and designer
    // samples declare.
    EXPECT_TRUE(parse(cp(text), QStringLiteral("T.FRM"), scale, l, &error)) << error.toStdString();
    return l;
}

// One section of every kind, in the canonical form.
const char* kCanonical = R"(<?xml version="1.0"?>
<!DOCTYPE DOCU SYSTEM "layout.dtd">
<DOCU name="T.FRM" sections="1">
<SECTION name="Fejléc">
  <TXT left="100" top="200" right="900" bottom="260">
    <font name="Arial" size="21"><b><ul>
      Számla   összesen:
      őrző ŰŐ
    </ul></b></font>
  </TXT>
  <FIELD left="110" top="300" right="800" bottom="350">
    <font name="Times New Roman" size="16"><i>
    <DATA name="SZBRUTTO" mask="{TXT}Fizetendő: {MEZO} Ft{FMT}$"></DATA>
    </i></font>
  </FIELD>
  <LINE left="100" top="400" right="1900" bottom="400" size="5">  </LINE>
</SECTION>
<SECTION name="Tétel">
  <BORDER left="10" top="20" right="30" bottom="40" size="3" round="7">  </BORDER>
  <BMP left="1" top="2" right="3" bottom="4" source="C:\KEPEK\logo_a_cegnek_hosszu.bmp" round="2">  </BMP>
</SECTION>
</DOCU>
)";

// The same document as the layout designer writes it.
const char* kDesigner = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<DOCU name="T.FRM" sections="3">
<SECTION name="Fejléc">
<TXT top="200" left=100 bottom="260" right="900">
<font size="21" name="Arial"><ul><b>
Számla   összesen:
őrző ŰŐ
</b></ul></font>
</TXT>
<FIELD bottom="350" right="800" left="110" top="300">
<font size=16 name="Times New Roman"><i>
<DATA mask="{TXT}Fizetendő: {MEZO} Ft{FMT}$" name="SZBRUTTO"></DATA>
</i></font>
</FIELD>
<LINE size="5" left="100" top="400" bottom="400" right="1900" unknown="x"></LINE>
</SECTION>
<SECTION name="Tétel">
<BORDER round="7" size="3" left="10" top="20" right="30" bottom="40"></BORDER>
<BMP source="C:\KEPEK\logo_a_cegnek_hosszu.bmp" round="2" left="1" top="2" right="3" bottom="4"></BMP>
<UNKNOWN a="1"></UNKNOWN>
</SECTION>
</DOCU>
)";

} // namespace

// kCanonical declares sections="1" but holds two SECTION elements, so sectionCount keeps the
// attribute while sections holds what was actually read.
TEST(LayoutReader, ReadsTheCanonicalForm) {
    const Layout l = parsed(QString::fromUtf8(kCanonical));
    EXPECT_EQ(l.documentName, "T.FRM");
    EXPECT_EQ(l.sectionCount, 1);
    ASSERT_EQ(l.sections.size(), 2u);
    EXPECT_EQ(l.sections[0].name, "Fejléc");
    EXPECT_EQ(l.sections[1].name, "Tétel");
    const auto& head = l.sections[0].elements;
    ASSERT_EQ(head.size(), 3u);
    // Each element goes first in its list: the list is in reverse file order.
    EXPECT_EQ(head[0].kind, Kind::Line);
    EXPECT_EQ(head[1].kind, Kind::Field);
    EXPECT_EQ(head[2].kind, Kind::Text);

    const Element& txt = head[2];
    EXPECT_EQ((std::vector<int>{txt.left, txt.top, txt.right, txt.bottom}), (std::vector<int>{100, 200, 900, 260}));
    EXPECT_EQ(txt.fontName, "Arial");
    // FontSizeAndCuts gets the same 10 from FontScale{2, 0}, so the default scale halves the file
    // size here. Likewise the field's 16 becomes 8.
    EXPECT_EQ(txt.fontSize, 10) << "size 21 reads as (21 + 0) div 2";
    EXPECT_EQ(txt.style, Bold | Underline);
    // Words keep their blanks; the second line joins without one.
    EXPECT_EQ(txt.text, "Számla   összesen:őrző ŰŐ");

    const Element& field = head[1];
    EXPECT_EQ(field.name, "SZBRUTTO");
    EXPECT_EQ(field.text, "{TXT}Fizetendő: {MEZO} Ft{FMT}$");
    EXPECT_EQ(field.fontName, "Times New Roman");
    EXPECT_EQ(field.fontSize, 8);
    EXPECT_EQ(field.style, Italic);

    EXPECT_EQ(head[0].size, 5);
    EXPECT_EQ(head[0].right, 1900);

    const auto& items = l.sections[1].elements;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].kind, Kind::Border);
    EXPECT_EQ(items[1].size, 3);
    EXPECT_EQ(items[1].round, 7);
    EXPECT_EQ(items[0].kind, Kind::Bitmap);
    EXPECT_EQ(items[0].text, "C:\\KEPEK\\logo_a_cegnek_hosszu.bmp");
    // "C:\KEPEK\" is 9 characters and "logo_a_cegn" is 11, which makes the expected name exactly
    // the first 20 characters of the source.
    EXPECT_EQ(items[0].name, "C:\\KEPEK\\logo_a_cegn") << "the picture's name is its file name cut to 20";
    EXPECT_EQ(items[0].round, 2);

    // Asking for a section past the end gives an empty section rather than failing, both just past
    // the two read and far beyond them.
    EXPECT_TRUE(l.section(2).elements.empty());
    EXPECT_TRUE(l.section(50).elements.empty());
}

// The designer dialect differs in several ways. It has attribute order, unquoted numbers, <ul><b>
// nesting, no indentation, an encoding declaration, an unknown attribute and an unknown element.
// The models are expected equal even though sectionCount is 3 here and 1 in the canonical form.
TEST(LayoutReader, TheDesignersFormReadsAsTheCanonicalOne) {
    const Layout canonical = parsed(QString::fromUtf8(kCanonical));
    const Layout designer = parsed(QString::fromUtf8(kDesigner));
    EXPECT_EQ(designer.sectionCount, 3);
    EXPECT_EQ(designer, canonical);
}

TEST(LayoutReader, FontSizeAndCuts) {
    // Each value is longer than its cut: 40 against 30 for the font name, 30 against 20 for the
    // name, and 300 against 250 for the mask.
    const QString longFont(40, QLatin1Char('F'));
    const QString longName(30, QLatin1Char('N'));
    const QString longText(300, QLatin1Char('t'));
    const QString text = QStringLiteral("<DOCU name=\"x\" sections=\"0\">\n<SECTION name=\"A\">\n"
                                        "<FIELD left=\"abc\" top=\"7\"><font name=\"%1\" size=\"21\">"
                                        "<DATA name=\"%2\" mask=\"%3\"></DATA></font></FIELD>\n"
                                        "</SECTION>\n</DOCU>\n")
                             .arg(longFont, longName, longText);
    // Only fontSize depends on the scale. The cuts, the non-numeric left and the top are expected
    // the same under all three scales. Under {1, 3}, 21 + 3 gives 24.
    for (const auto& [scale, expected] : {std::pair{FontScale{2, 0}, 10}, std::pair{FontScale{1, 3}, 24},
                                          std::pair{FontScale{3, 5}, 7}}) {
        const Layout l = parsed(text, scale);
        ASSERT_EQ(l.sections.size(), 1u);
        ASSERT_EQ(l.sections[0].elements.size(), 1u);
        const Element& e = l.sections[0].elements[0];
        EXPECT_EQ(e.fontSize, expected) << scale.divisor << "/" << scale.addend;
        EXPECT_EQ(e.fontName, longFont.left(30));
        EXPECT_EQ(e.name, longName.left(20));
        EXPECT_EQ(e.text, longText.left(250));
        EXPECT_EQ(e.left, 0) << "a value that is not a number reads as 0";
        EXPECT_EQ(e.top, 7);
    }
    // toFile maps back: internal 10 under {2, 0} is 20 and internal 24 under {1, 3} is 21. A file
    // size of 21 read and written under the default scale therefore comes back as 20.
    EXPECT_EQ((FontScale{2, 0}.toFile(10)), 20);
    EXPECT_EQ((FontScale{1, 3}.toFile(24)), 21);
}

TEST(LayoutReader, OnlyAFileThatIsNoLayoutIsRefused) {
    Layout l;
    l.sections.push_back(Section{QStringLiteral("old"), {Element{}}});
    QString error;
    EXPECT_FALSE(parse(QByteArray("<?xml version=\"1.0\"?>\nhello\n"), QStringLiteral("ROSSZ.FRM"), {}, l, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("A(z) \"ROSSZ.FRM\" nyomtatási kép hibás, 2. sor: "))) << error.toStdString();
    // l held an old section before the call; a refusal must empty it rather than leave it as it
    // was or half filled.
    EXPECT_TRUE(l.sections.empty()) << "a refused file leaves no half model";
}

// Damaged layouts that the print has always taken are read as far as they go; every mend is
// told to the user with its line.
TEST(LayoutReader, DamagedFilesAreReadAsFarAsTheyGoWithWarnings) {
    // Each case is a damaged file that must still parse. Each expected warning is matched only as
    // a prefix, in the order the reader reports them.
    const struct {
        const char* what;
        const char* text;
        std::vector<QStringList> texts; // per section, the element texts in file order
        QStringList warnings;           // each a beginning of one warning
    } cases[] = {
        {"unterminated quote in a text",
         "<DOCU name=\"x\">\n<SECTION name=\"A\">\n<TXT left=\"1\">\n\"Fizetendő\n</TXT>\n<TXT left=\"2\">\nok\n</TXT>\n</SECTION>\n</DOCU>\n",
         {QStringList{"Fizetendő", "ok"}},
         {"4. sor: lezáratlan idézőjel"}},
        {"element inside an element",
         "<DOCU name=\"x\">\n<SECTION name=\"A\">\n<TXT left=\"1\">\n<LINE left=\"1\"></LINE>\n</TXT>\n</SECTION>\n</DOCU>\n",
         {QStringList{""}},
         {"3. sor: a(z) <TXT> elem nincs lezárva, kimarad", "5. sor: a(z) </TXT> záró elemhez"}},
        {"closed by another kind",
         "<DOCU name=\"x\">\n<SECTION name=\"A\">\n<TXT left=\"1\">\nabc\n</FIELD>\n</SECTION>\n</DOCU>\n",
         {QStringList{"abc"}},
         {"5. sor: a(z) <TXT> elemet a(z) </FIELD> zárja"}},
        {"element open at the end of the document",
         "<DOCU name=\"x\">\n<SECTION name=\"A\">\n<TXT left=\"1\">\nabc\n</SECTION>\n</DOCU>\n",
         {QStringList{}},
         {"3. sor: a(z) <TXT> elem nincs lezárva"}},
        {"truncated inside an element",
         "<DOCU name=\"x\">\n<SECTION name=\"A\">\n<TXT left=\"1\">\nelső\n</TXT>\n<FIELD left=\"1\">\n<font name=\"A\" size=\"8\">\n",
         {QStringList{"első"}},
         {"6. sor: a(z) <FIELD> elem nincs lezárva", "7. sor: hiányzik a </DOCU> lezárás"}},
        {"no </DOCU>", "<DOCU name=\"x\">\n<SECTION name=\"A\">\n</SECTION>\n<SECTION name=\"B\">\n", {QStringList{}, QStringList{}},
         {"4. sor: hiányzik a </DOCU> lezárás"}},
        {"tag without its >", "<DOCU name=\"x\">\n<SECTION name=\"A\">\n<LINE left=\"1\" top=\"2\"\n</LINE>\n</SECTION>\n</DOCU>\n",
         {QStringList{""}},
         {"4. sor: a(z) <LINE elem nincs \">\" jellel lezárva"}},
        {"closing tag without an element",
         "<DOCU name=\"x\">\n<SECTION name=\"A\">\n\n\n</LINE>\n</SECTION>\n</DOCU>\n",
         {QStringList{}},
         {"5. sor: a(z) </LINE> záró elemhez nem tartozik nyitó elem"}},
        {"section without a name keeps its place",
         "<DOCU name=\"x\">\n<SECTION>\n</SECTION>\n<SECTION name=\"B\">\n<TXT left=\"1\">\ntétel\n</TXT>\n</SECTION>\n</DOCU>\n",
         {QStringList{}, QStringList{"tétel"}},
         {"2. sor: a <SECTION> elemnek nincs neve"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        QString error;
        // Every case must be accepted: damage is reported through readWarnings, never through
        // parse's result.
        ASSERT_TRUE(parse(cp(QString::fromUtf8(c.text)), QStringLiteral("ROSSZ.FRM"), {}, l, &error)) << error.toStdString();
        ASSERT_EQ(l.sections.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            QStringList have;
            // Walking the list backwards turns the stored last-first order back into file order,
            // the order the cases list their texts in.
            for (auto it = l.sections[i].elements.rbegin(); it != l.sections[i].elements.rend(); ++it) have << it->text;
            EXPECT_EQ(have, c.texts[i]) << "section " << i;
        }
        ASSERT_EQ(l.readWarnings.size(), c.warnings.size()) << l.readWarnings.join('|').toStdString();
        for (int i = 0; i < c.warnings.size(); ++i)
            EXPECT_TRUE(l.readWarnings[i].startsWith(c.warnings[i])) << l.readWarnings[i].toStdString();
        // warningMessage must put the file name heading on top of any list of warnings, so the
        // user sees which layout was mended.
        const QString message = warningMessage(QStringLiteral("ROSSZ.FRM"), l.readWarnings);
        EXPECT_TRUE(message.startsWith(QStringLiteral("A(z) \"ROSSZ.FRM\" nyomtatási kép hibás"))) << message.toStdString();
    }
    EXPECT_TRUE(parsed(QString::fromUtf8(kCanonical)).readWarnings.isEmpty()) << "a sound file warns of nothing";

    // Past 51 sections the rest is skipped; the first 51 keep their elements.
    QString many = QStringLiteral("<DOCU name=\"x\">\n");
    for (int i = 0; i < 53; ++i)
        many += QStringLiteral("<SECTION name=\"S%1\">\n<TXT left=\"1\">\nt%1\n</TXT>\n</SECTION>\n").arg(i);
    many += QStringLiteral("</DOCU>\n");
    const Layout l = parsed(many);
    ASSERT_EQ(l.sections.size(), 51u);
    // The last section kept is index 50, which keeps its one text element.
    EXPECT_EQ(l.sections[50].name, "S50");
    ASSERT_EQ(l.sections[50].elements.size(), 1u);
    EXPECT_EQ(l.sections[50].elements[0].text, "t50");
    EXPECT_EQ(l.readWarnings, QStringList{QStringLiteral("257. sor: több mint 51 szakasz, a továbbiak kimaradnak")});
}

// The designer of old wrote the text and its closing tags on one line; a text may also stand
// between the element's own tags.
TEST(LayoutReader, TextEndsAtTheNextTag) {
    // Four TXT forms are covered. There is font and text on one line with the closing tags, a bare
    // text between the element's tags, text followed by closing tags on its own line, and a quoted
    // text holding angle brackets. The quoted text shows a quote shields "<" from being taken as a
    // tag.
    const Layout l = parsed(QString::fromUtf8(
        "<DOCU name=\"x\" sections=\"3\">\n<SECTION name=\"A\">\n"
        "<TXT left=\"1\"><font name=\"Arial\" size=\"16\"><b>Caption</b></font></TXT>\n"
        "<TXT left=\"2\">Hello</TXT>\n"
        "<TXT left=\"3\" top=\"4\" bottom=\"5\" right=\"6\">\n<font size=\"16\" name=\"Arial\"><i><ul>\n"
        "Két  szó = egy</ul></i></font>\n</TXT>\n"
        "<TXT left=\"4\">\"Idézett <szöveg>\"</TXT>\n"
        "</SECTION>\n</DOCU>\n"));
    ASSERT_EQ(l.sections.size(), 1u);
    const auto& e = l.sections[0].elements;
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[3].text, "Caption");
    EXPECT_EQ(e[3].style, Bold);
    EXPECT_EQ(e[3].fontSize, 8);
    EXPECT_EQ(e[2].text, "Hello");
    // The two blanks inside the text survive; only the line break around the text is dropped.
    EXPECT_EQ(e[1].text, "Két  szó = egy");
    EXPECT_EQ(e[1].style, Italic | Underline);
    EXPECT_EQ(e[0].text, "Idézett <szöveg>");
    EXPECT_TRUE(l.readWarnings.isEmpty()) << l.readWarnings.join('|').toStdString();
}

// A crafted file cannot make the print or the designer hang or overflow: counts, coordinates and
// font sizes are held within bounds, and a file over the size limit is refused.
TEST(LayoutReader, HostileValuesAreBounded) {
    // Each out-of-range value is expected to be clamped rather than wrapped. FontScale{1, 5} makes
    // the font case adding 5 to the integer maximum.
    const Layout l = parsed(QStringLiteral(
        "<DOCU name=\"x\">\n<SECTION name=\"A\">\n"
        "<BMP left=\"1\" top=\"2\" right=\"3\" bottom=\"4\" source=\"a.bmp\" round=\"2000000000\"></BMP>\n"
        "<LINE left=\"99999999999\" top=\"-2147483648\" right=\"2147483647\" bottom=\"0\" size=\"2147483647\"></LINE>\n"
        "<TXT left=\"1\"><font name=\"A\" size=\"2147483647\">x</font></TXT>\n"
        "</SECTION>\n</DOCU>\n"),
        FontScale{1, 5});
    ASSERT_EQ(l.sections.size(), 1u);
    const auto& e = l.sections[0].elements;
    ASSERT_EQ(e.size(), 3u);
    // kMaxOverprint is the bound for round, set apart from the coordinate bound used below.
    EXPECT_EQ(e[2].round, kMaxOverprint);
    EXPECT_EQ((std::vector<int>{e[1].left, e[1].top, e[1].right, e[1].bottom, e[1].size}),
              (std::vector<int>{kMaxCoordinate, -kMaxCoordinate, kMaxCoordinate, 0, kMaxCoordinate}));
    EXPECT_EQ(e[0].fontSize, 255) << "a size near the integer limit is the largest font, not an overflow";
    ASSERT_EQ(l.readWarnings.size(), 5);
    EXPECT_TRUE(l.readWarnings[0].startsWith(QStringLiteral("3. sor: a(z) round értéke (2000000000) túl nagy")))
        << l.readWarnings[0].toStdString();
    EXPECT_EQ((FontScale{1, 5}.toInternal(std::numeric_limits<int>::max())), 255);
    // The other direction must not overflow either: 255 times a divisor of the integer maximum is
    // clamped to that maximum.
    EXPECT_EQ((FontScale{std::numeric_limits<int>::max(), 0}.toFile(255)), std::numeric_limits<int>::max());

    // A file over the limit is refused with a message, before anything is read.
    QTemporaryDir dir;
    QByteArray big = "<DOCU name=\"x\">\n<SECTION name=\"A\">\n";
    // The header makes big longer than kMaxFileBytes, so both load and parse must refuse it. The
    // file is refused on size alone.
    big += QByteArray(kMaxFileBytes, ' ');
    writeFile(dir.filePath("NAGY.FRM"), big);
    Layout out;
    QString error;
    EXPECT_FALSE(load(dir.filePath("NAGY.FRM"), {}, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("túl nagy"))) << error.toStdString();
    EXPECT_FALSE(parse(big, QStringLiteral("NAGY.FRM"), {}, out, &error));
    // The refused parse leaves out with no sections.
    EXPECT_TRUE(out.sections.empty());
}

// Reading goes through the file once: a file near the size limit, full of small elements, is
// read whole and in order (a reader that moves every element it has read for each new one did
// not finish this in minutes).
TEST(LayoutReader, AFileNearTheLimitIsReadWhole) {
    QByteArray file = "<DOCU name=\"x\">\n<SECTION name=\"A\">\n";
    int count = 0;
    // Stopping 200 bytes short leaves room for one more element line and the closing tags, keeping
    // the whole file within kMaxFileBytes, as the assertion below checks.
    while (file.size() < kMaxFileBytes - 200) {
        file += "<TXT left=\"" + QByteArray::number(count) + "\" top=\"1\"><font name=\"Arial\" size=\"16\">t" +
                QByteArray::number(count) + "</font></TXT>\n";
        ++count;
    }
    file += "</SECTION>\n</DOCU>\n";
    ASSERT_LE(file.size(), kMaxFileBytes);
    Layout l;
    QString error;
    ASSERT_TRUE(parse(file, QStringLiteral("SOK.FRM"), {}, l, &error)) << error.toStdString();
    ASSERT_EQ(l.sections.size(), 1u);
    const auto& e = l.sections[0].elements;
    ASSERT_EQ(static_cast<int>(e.size()), count);
    // More than 40000 elements makes a reader that does work per element proportional to those
    // already read far too slow.
    EXPECT_GT(count, 40000);
    // The list is in drawing order: the last element of the file first.
    EXPECT_EQ(e.front().left, count - 1);
    EXPECT_EQ(e.back().text, "t0");
    // The list is the file order reversed, so index i holds the element whose left is count - 1 -
    // i. With count 5, index 2 would hold left 2.
    EXPECT_EQ(e[static_cast<size_t>(count) / 2].left, count - 1 - count / 2);
    EXPECT_TRUE(l.readWarnings.isEmpty());
}

namespace {

// Every coordinate is derived from left, so elements built with different lefts differ in place as
// well as text. fontSize and size are both 9.
Element text(int left, const QString& t, const QString& name = {}) {
    Element e;
    e.kind = Kind::Text;
    e.left = left;
    e.top = left + 1;
    e.right = left + 200;
    e.bottom = left + 40;
    e.fontName = QStringLiteral("Arial");
    e.fontSize = 9;
    e.size = 9;
    e.style = Bold | Italic;
    e.text = t;
    e.name = name;
    return e;
}

// The sample covers one section of each situation the writer must handle. These are leading
// blanks, angle brackets, runs of blanks with "=", a double quote, a named text, an empty text, a
// frame, a picture whose name is its file, an empty section and letters needing Windows-1250.
Layout sample() {
    Layout l;
    l.documentName = QStringLiteral("MINTA.frm");
    Element field = text(10, QStringLiteral("{TXT}Összesen: {MEZO} Ft{FMT}$"), QStringLiteral("SZBRUTTO"));
    field.kind = Kind::Field;
    field.style = Underline;
    Element line;
    line.kind = Kind::Line;
    line.left = 5, line.top = 6, line.right = 700, line.bottom = 6, line.size = 4;
    Element border = line;
    border.kind = Kind::Border;
    border.round = 3;
    Element bmp = line;
    bmp.kind = Kind::Bitmap;
    bmp.size = 0;
    bmp.round = 2;
    bmp.text = QStringLiteral("logó.bmp");
    bmp.name = bmp.text;
    // The Fejléc list holds text, field, line in that order, so the file must show the line first
    // and the text last.
    l.sections.push_back(Section{QStringLiteral("Fejléc"), {text(1, QStringLiteral("Vevő neve:")), field, line}});
    l.sections.push_back(Section{QStringLiteral("Tétel"),
                                 {text(2, QStringLiteral("  balra szóköz")), text(3, QStringLiteral("a < b > c")),
                                  text(4, QStringLiteral("több   szóköz = jel")), text(5, QStringLiteral("5\"-os csavar")),
                                  text(6, QStringLiteral("Átutalásnál"), QStringLiteral("@IFNOTKP")), text(7, QString()),
                                  border, bmp}});
    l.sections.push_back(Section{QStringLiteral("Záró"), {}});
    l.sections.push_back(Section{QStringLiteral("LAB"), {text(8, QStringLiteral("őŐűŰ"))}});
    return l;
}

} // namespace

TEST(LayoutWriter, WrittenLayoutsReadBackTheSame) {
    const Layout model = sample();
    QByteArray bytes;
    QString error;
    // The four-section model is written with sections="3", one less than the number of sections,
    // as with kCanonical's "1" for two. Lines end in CR LF.
    ASSERT_TRUE(write(model, QStringLiteral("MINTA.frm"), {}, bytes, &error)) << error.toStdString();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?>\r\n<!DOCTYPE DOCU SYSTEM \"layout.dtd\">\r\n"
                                 "<DOCU name=\"MINTA.frm\" sections=\"3\">\r\n<SECTION name=\"Fejl\xe9" "c\">\r\n"));
    // Internal size 9 is written as 18 under the default scale. Bold|Italic becomes <b><i>, and ő
    // is the single byte 0xF5.
    EXPECT_TRUE(bytes.contains("    <font name=\"Arial\" size=\"18\"><b><i>\r\n      Vev\xf5 neve:\r\n    </i></b></font>\r\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("    <DATA name=\"SZBRUTTO\" mask=\"{TXT}\xd6sszesen: {MEZO} Ft{FMT}$\"></DATA>\r\n    </ul></font>"));
    EXPECT_TRUE(bytes.contains("  <LINE left=\"5\" top=\"6\" right=\"700\" bottom=\"6\" size=\"4\">  </LINE>\r\n"));
    EXPECT_TRUE(bytes.contains("  <BORDER left=\"5\" top=\"6\" right=\"700\" bottom=\"6\" size=\"4\" round=\"3\">  </BORDER>\r\n"));
    // The last element of a list is the first in the file.
    EXPECT_LT(bytes.indexOf("<LINE"), bytes.indexOf("SZBRUTTO"));
    EXPECT_LT(bytes.indexOf("SZBRUTTO"), bytes.indexOf("neve:"));

    Layout back;
    ASSERT_TRUE(parse(bytes, QStringLiteral("MINTA.frm"), {}, back, &error)) << error.toStdString();
    // Parsing the written bytes must give back the model that was written, ending a full round
    // trip.
    EXPECT_EQ(back, model);
    // A second round gives the same bytes.
    QByteArray again;
    ASSERT_TRUE(write(back, QStringLiteral("MINTA.frm"), {}, again, &error));
    // Writing the read-back model again must give identical bytes, so the writer's output is a
    // fixed point.
    EXPECT_EQ(again, bytes);

    // Read, write, read: a file of the designer's dialect keeps its model.
    const Layout designer = parsed(QString::fromUtf8(kDesigner));
    // bytes is reused here; write replaces its content with the designer layout.
    ASSERT_TRUE(write(designer, QStringLiteral("T.FRM"), {}, bytes, &error)) << error.toStdString();
    EXPECT_EQ(parsed(codepage::fromCp1250(bytes)), designer);
    // Font size 21 is kept as internal 10 and written back as 20.
    EXPECT_TRUE(bytes.contains("<font name=\"Arial\" size=\"20\"><b><ul>"));
}

// A layout saved unchanged prints the same: a page break named on a line, frame or picture, and
// texts with "=" at either end, come back as they were.
TEST(LayoutWriter, PageBreakNamesAndEqualSignsSurviveASave) {
    // Page-break names on a line, frame and picture, and texts starting or ending with "=", are
    // added to the Tétel section. They are then compared element by element after a write and
    // parse.
    Layout model = sample();
    auto& items = model.sections[1].elements;
    for (Kind k : {Kind::Line, Kind::Border, Kind::Bitmap}) {
        Element e;
        e.kind = k;
        e.left = 10, e.top = 20, e.right = 700, e.bottom = 20;
        e.name = QString::fromLatin1(kNewPageName);
        if (k == Kind::Bitmap) e.text = QStringLiteral("logo.bmp");
        else e.size = 2;
        items.push_back(e);
    }
    for (const char* t : {"=", "=abc", "abc=", "== Összesen ==", "a=b"}) items.push_back(text(9, QString::fromUtf8(t)));
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(write(model, QStringLiteral("MINTA.frm"), {}, bytes, &error)) << error.toStdString();
    Layout back;
    ASSERT_TRUE(parse(bytes, QStringLiteral("MINTA.frm"), {}, back, &error)) << error.toStdString();
    ASSERT_EQ(back.sections.size(), model.sections.size());
    for (size_t i = 0; i < model.sections.size(); ++i) {
        ASSERT_EQ(back.sections[i].elements.size(), model.sections[i].elements.size());
        for (size_t j = 0; j < model.sections[i].elements.size(); ++j)
            EXPECT_TRUE(back.sections[i].elements[j] == model.sections[i].elements[j])
                << i << "/" << j << ": " << back.sections[i].elements[j].name.toStdString() << " "
                << back.sections[i].elements[j].text.toStdString();
    }
    EXPECT_TRUE(back.readWarnings.isEmpty());
    // The page-break name must appear exactly on the three non-text elements, and is written as
    // "@UJLAP".
    EXPECT_EQ(bytes.count("name=\"@UJLAP\""), 3);
}

// Each case holds a value the format cannot carry. There is a double quote in a mask or after a
// leading blank, a line break, or a letter missing from Windows-1250.
TEST(LayoutWriter, ValuesThatCannotBeWrittenAreRefused) {
    const struct {
        const char* what;
        Element element;
    } cases[] = {
        {"quote in a mask", [] { Element e = text(1, "{TXT}\"x\""); e.kind = Kind::Field; return e; }()},
        {"quote with a leading blank", text(1, " \"a\"")},
        {"line break", text(1, "két\nsor")},
        {"letter outside Windows-1250", text(1, QStringLiteral("Ж"))},
    };
    for (const auto& c : cases) {
        Layout l;
        l.sections.push_back(Section{QStringLiteral("A"), {c.element}});
        // bytes starts non-empty to show that a refused write clears the output rather than
        // leaving earlier content.
        QByteArray bytes = "old";
        QString error;
        EXPECT_FALSE(write(l, QStringLiteral("X.frm"), {}, bytes, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("A nyomtatási kép nem menthető: "))) << c.what << error.toStdString();
        EXPECT_TRUE(bytes.isEmpty());
    }
}

// save replaces whatever extension the path has with .frm and reports the path it wrote. It clears
// modified only on success and keeps the previous file as .bak, replacing any older backup.
TEST(LayoutWriter, SaveKeepsTheOldFileAsBak) {
    QTemporaryDir dir;
    Layout model = sample();
    model.modified = true;
    QString error, saved;
    // The extension is replaced; a new file has no backup.
    ASSERT_TRUE(save(model, dir.filePath("MINTA.txt"), {}, &error, &saved)) << error.toStdString();
    EXPECT_EQ(saved, dir.filePath("MINTA.frm"));
    EXPECT_FALSE(model.modified);
    EXPECT_FALSE(QFile::exists(dir.filePath("MINTA.bak")));
    const QByteArray first = readFile(saved);

    // Saving again keeps the first content as .bak, replacing an older .bak.
    writeFile(dir.filePath("MINTA.bak"), "older backup");
    model.sections[0].elements[0].text = QStringLiteral("Új szöveg");
    // A path without an extension also resolves to MINTA.frm, whose current content becomes the
    // new backup.
    ASSERT_TRUE(save(model, dir.filePath("MINTA"), {}, &error, &saved)) << error.toStdString();
    EXPECT_EQ(readFile(dir.filePath("MINTA.bak")), first);
    Layout back;
    // The file is found by load even though the path differs from the saved name in
    // capitalisation.
    ASSERT_TRUE(load(dir.filePath("minta.FRM"), {}, back, &error)) << "found in any capitalisation";
    EXPECT_EQ(back.sections[0].elements[0].text, "Új szöveg");
    // After two saves only the file and its backup remain, so nothing written on the way is left
    // in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"MINTA.bak", "MINTA.frm"}))
        << "no temporary file is left";

    // A file named in capitals is replaced in place, not doubled by a lower-case twin.
    writeFile(dir.filePath("SZLA.FRM"), "régi");
    // An existing SZLA.FRM is taken as the target for SZLA.frm. The reported path keeps the
    // capitals, and the old content goes to SZLA.bak.
    ASSERT_TRUE(save(model, dir.filePath("SZLA.frm"), {}, &error, &saved));
    EXPECT_EQ(saved, dir.filePath("SZLA.FRM"));
    EXPECT_EQ(readFile(dir.filePath("SZLA.bak")), "régi");
    EXPECT_FALSE(QFile::exists(dir.filePath("SZLA.frm")));

    // A refused layout touches neither the file nor its backup.
    const QByteArray before = readFile(dir.filePath("MINTA.frm"));
    const QByteArray bakBefore = readFile(dir.filePath("MINTA.bak"));
    // Ж is outside Windows-1250, so the write fails and save must return false with both files
    // unchanged and modified still set.
    model.sections[0].elements[0].text = QStringLiteral("Ж");
    model.modified = true;
    EXPECT_FALSE(save(model, dir.filePath("MINTA.frm"), {}, &error));
    EXPECT_EQ(readFile(dir.filePath("MINTA.frm")), before);
    EXPECT_EQ(readFile(dir.filePath("MINTA.bak")), bakBefore);
    EXPECT_TRUE(model.modified);
}

// A missing file is not an error: load succeeds and clears the sections the layout held before.
TEST(LayoutReader, LoadOfAMissingFileGivesAnEmptyLayout) {
    QTemporaryDir dir;
    Layout l;
    l.sections.push_back(Section{});
    QString error;
    EXPECT_TRUE(load(dir.filePath("NINCS.FRM"), {}, l, &error));
    EXPECT_TRUE(l.sections.empty());
    // A file cut short reads as far as it goes, with a warning; a file that is no layout is refused.
    writeFile(dir.filePath("CSONKA.FRM"), "<DOCU name=\"x\">\n<SECTION name=\"A\">\n");
    // The file is written as CSONKA.FRM and loaded through a lower-case path. It is accepted with
    // one warning about the missing </DOCU> on its last line.
    EXPECT_TRUE(load(dir.filePath("csonka.frm"), {}, l, &error));
    EXPECT_EQ(l.sections.size(), 1u);
    EXPECT_EQ(l.readWarnings, QStringList{QStringLiteral("2. sor: hiányzik a </DOCU> lezárás")});
    writeFile(dir.filePath("ROSSZ.FRM"), "szöveg\n");
    EXPECT_FALSE(load(dir.filePath("rossz.frm"), {}, l, &error));
    // The expected error names the file as it exists on disk (ROSSZ.FRM), not as asked for, and
    // points at its first line.
    EXPECT_TRUE(error.contains(QStringLiteral("ROSSZ.FRM\" nyomtatási kép hibás, 1. sor"))) << error.toStdString();
    EXPECT_TRUE(l.sections.empty());
}

namespace {

// The names of one section's elements of the given kind are collected in list order, which is the
// file order reversed.
QStringList names(const Section& s, Kind kind) {
    QStringList out;
    for (const auto& e : s.elements)
        if (e.kind == kind) out << e.name;
    return out;
}

} // namespace

// Each shipped layout must parse under its own name and write back byte for byte. It must also
// hold the listed field names in the listed sections and keep every element within the page
// bounds.
TEST(DefaultLayouts, AreCanonicalAndHoldEveryFieldOfTheirBands) {
    const QString data = QStringLiteral(BILVORA_SOURCE_DIR "/data/");
    const struct {
        const char* file;
        int sections;
        std::vector<std::pair<int, QStringList>> fields; // section, names
    } cases[] = {
        {"SZLA.FRM",
         4,
         {{0, {"FOCIM", "STORNO", "PLDSTR", "SZLASZAM", "LAPSZAM", "SZNEV1", "SZNEV2", "SZNEV3", "SZNEV4", "SZNEV5",
               "EUADOSZSTR", "SZEUADOSZF", "PNEV1", "PNEV2", "IRSZ", "VAROS", "CIM", "ADOSZ", "EUADSZFULL", "PKOD",
               "FIZMOD", "SZLATELJ", "SZLAKELT", "SZLAHATI", "PENZNEM", "ARFOLY"}},
          {1, {"CIKKSZ", "MEGN", "TERMJELZ", "MENNYIS", "MEEGYS", "EGYSAR", "NETTO", "AFA", "AFAERT", "BRUTTO"}},
          {2, {"SZNETTO", "SZAFA", "SZBRUTTO", "DKAFA0", "DALAP0", "DAFA0", "DBRUTTO0", "DKAFA3", "DALAP3", "DAFA3",
               "DBRUTTO3", "DAFAJM", "CIMLETKER", "SZFIZET", "PENZNEM", "AZAZ", "AFTS_SZAFA", "MEGJ1"}},
          {3, {"SZLASZAM", "PLDSTR"}}}},
        {"BORI.FRM", 3, {{1, {"SZNEV1", "SZNEV2", "SZNEV3", "PNEV1", "PNEV2", "VAROS", "CIM", "IRSZ"}}}},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = readFile(data + c.file);
        Layout l;
        QString error;
        ASSERT_TRUE(parse(bytes, c.file, {}, l, &error)) << error.toStdString();
        EXPECT_EQ(l.documentName, c.file);
        EXPECT_EQ(static_cast<int>(l.sections.size()), c.sections) << c.file;
        QByteArray again;
        ASSERT_TRUE(write(l, c.file, {}, again, &error)) << error.toStdString();
        EXPECT_EQ(again, bytes) << c.file << " is in the canonical form";
        for (const auto& [section, wanted] : c.fields) {
            // Sections are looked up by index through section(), so a missing section gives an
            // empty name list and each wanted name fails on its own.
            const QStringList have = names(l.section(section), Kind::Field);
            for (const auto& n : wanted) EXPECT_TRUE(have.contains(n)) << c.file << " section " << section << ": " << n.toStdString();
        }
        // Everything lies on the US Letter PDF page (0.31 points a unit): nothing is cut off there.
        l.forEachElement([&](const Element& e) {
            EXPECT_LE(e.right, 1974) << c.file << " " << e.name.toStdString() << e.text.toStdString();
            EXPECT_LE(e.bottom, 2554) << c.file << " " << e.name.toStdString() << e.text.toStdString();
        });
    }
    // The invoice's transfer note is left out of cash invoices.
    Layout l;
    ASSERT_TRUE(load(data + "SZLA.FRM", {}, l));
    // Three texts in the invoice's third section carry the name @IFNOTKP.
    EXPECT_EQ(names(l.section(2), Kind::Text).count("@IFNOTKP"), 3);
}

// A folder without the standard layouts gets the shipped ones; a layout already there, in any
// capitalisation, is never replaced, and a folder that cannot be written to is reported with
// nothing left behind.
TEST(StandardLayouts, MissingOnesArePutInPlaceExistingOnesAreKept) {
    QTemporaryDir dir;
    const QString data = QStringLiteral(BILVORA_SOURCE_DIR "/data/");
    // An empty result means nothing was reported. Every standard layout must then match its
    // shipped copy and be writable.
    EXPECT_TRUE(printing::ensureStandardLayouts(dir.path()).isEmpty());
    for (const QString& name : printing::standardLayoutNames()) {
        EXPECT_EQ(readFile(dir.filePath(name)), readFile(data + name)) << name.toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath(name)).isWritable()) << name.toStdString();
    }

    writeFile(dir.filePath("SZLA.FRM"), "a user's own layout");
    QFile::remove(dir.filePath("BORI.FRM"));
    writeFile(dir.filePath("bori.frm"), "lower-case envelope");
    // A user's SZLA.FRM and a lower-case bori.frm both count as present. Neither is overwritten,
    // and no upper-case BORI.FRM is added beside the lower-case one.
    EXPECT_TRUE(printing::ensureStandardLayouts(dir.path()).isEmpty());
    EXPECT_EQ(readFile(dir.filePath("SZLA.FRM")), QByteArray("a user's own layout"));
    EXPECT_EQ(readFile(dir.filePath("bori.frm")), QByteArray("lower-case envelope"));
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"SZLA.FRM", "bori.frm"}));

    // Under root the permission check below would not stop the write, so the rest is skipped.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir locked;
    // Owner read and execute without write means no file can be created in the folder.
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    EXPECT_FALSE(printing::ensureStandardLayout(locked.path(), "SZLA.FRM", &error));
    EXPECT_TRUE(error.contains("SZLA.FRM")) << error.toStdString();
    // Write permission is restored before listing, so the check that nothing was left behind reads
    // the folder and the temporary folder can be removed afterwards.
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
