// Reading report layouts and field lists: the report writer's form (golden files), the layout
// editor's form, scaling, missing files and damaged input.
#include "TemplateReader.h"
#include "CodePage.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace listerv;

namespace {

// Fixture files are read from the source tree, not from the build folder.
QString fixture(const char* name) {
    return QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/reports/") + QLatin1String(name);
}

// The parsers are given cp1250 bytes, and accented captions such as "Őszi szüret" come back
// intact.
QByteArray cp1250(const QString& s) { return codepage::toCp1250(s); }

} // namespace

TEST(TemplateReader, ReadsTheReportWritersFiles) {
    ReportLayout layout;
    QString error;
    // The field list is read before the layout. Reading a field list empties the bands, as the
    // next test shows, so the other order would lose the layout.
    ASSERT_TRUE(readFieldList(fixture("Proba.def"), layout, &error)) << error.toStdString();
    ASSERT_TRUE(readLayout(fixture("Proba.frm"), layout, &error)) << error.toStdString();
    EXPECT_EQ(layout.fields.size(), 9);
    EXPECT_EQ(layout.fields.front(), QStringLiteral("[WField1]"));
    EXPECT_EQ(layout.fields.back(), QStringLiteral("[WField11]"));
    // layout.portrait is true for this file.
    EXPECT_TRUE(layout.portrait);  // "380MM" sorts after "210MM"

    ASSERT_GE(layout.bands.size(), 3u);
    // Bands keep the order of the file, so the footer comes first here.
    const LayoutBand& footer = layout.bands[0];
    EXPECT_EQ(footer.name, QStringLiteral("WFooter1"));
    EXPECT_EQ(footer.width, 700);
    EXPECT_EQ(footer.height, 20);
    EXPECT_EQ(footer.borderWidth, 1);
    ASSERT_EQ(footer.elements.size(), 2u);
    EXPECT_EQ(footer.elements[0].name, QStringLiteral("TXT_0_0"));
    EXPECT_EQ(footer.elements[0].caption, QStringLiteral("Végösszesen:"));
    EXPECT_TRUE(footer.elements[0].font.bold);
    EXPECT_EQ(footer.elements[1].name, QStringLiteral("MEZO_0_1"));
    EXPECT_EQ(footer.elements[1].caption, QStringLiteral("[WField1]"));
    EXPECT_EQ(footer.elements[1].alignment, Align::Right);
    // Position and width are kept in layout units.
    EXPECT_EQ(footer.elements[1].left, 500);
    EXPECT_EQ(footer.elements[1].width, 120);

    const LayoutBand& header = layout.bands[1];
    EXPECT_EQ(header.name, QStringLiteral("WHeader2"));
    EXPECT_EQ(header.minSpace, 60);
    // The title is the fourth element of the header band.
    const LayoutElement& title = header.elements[3];
    EXPECT_EQ(title.caption, QStringLiteral("Árvíztűrő"));
    EXPECT_EQ(title.font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(title.font.size, 12);
    EXPECT_TRUE(title.font.italic && title.font.bold && title.font.underline);
    EXPECT_EQ(title.alignment, Align::Center);
    // band() looks a band up by its name.
    EXPECT_EQ(layout.band(QStringLiteral("WDetail1"))->elements[0].borderWidth, 1);
}

TEST(TemplateReader, ReadingTheFieldListEmptiesThePreviousLayout) {
    ReportLayout layout;
    parseLayout(cp1250(QStringLiteral("<block ID=\"B\" height=\"40\"><block><inline-sequence>x</inline-sequence></block></block>")), layout);
    ASSERT_EQ(layout.bands.size(), 1u);
    // The empty entry after "[B]" ends the list, so "[C]" is dropped.
    parseFieldList("<?xml version=\"1.0\"?>\r\n<MEZOK>\r\n[A],[B],,[C]\r\n</MEZOK>\r\n", layout);
    EXPECT_TRUE(layout.bands.empty());
    EXPECT_EQ(layout.fields, (QStringList{QStringLiteral("[A]"), QStringLiteral("[B]")}));
}

TEST(TemplateReader, ReadsTheLayoutEditorsForm) {
    // The page is 380 mm wide and 210 mm high, so portrait is false below.
    const QString text = testsupport::withPageSequence(QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<root>\r\n<layout-master-set>\r\n<simple-page-master\r\n"
        "  page-master-name=\"PAGE0\"\r\n  page-height=\"210MM\"\r\n  page-width=\"380MM\">\r\n"
        "</simple-page-master>\r\n</layout-master-set>\r\n<page-sequence>\r\n"
        "<@SEQ@ page-master-name=\"PAGE0\">\r\n<flow section-name=\"xsl-body\">\r\n"
        "<block ID=\"Fej\" left=\"2\" top=\"4\" height=\"40\" width=\"650\" minspace=\"30\" border-width=\"2\">\r\n"
        "<block left=\"10\" top=\"3\" height=\"16\" width=\"200\" word-wrap=\"I\" border-width=\"1\">\r\n"
        "<inline-sequence font-family=\"Courier New\" font-size=\"9\" font-style=\"italic\" font-wight=\"bold\" text-align=\"right\">\r\n"
        "Őszi szüret\r\n</inline-sequence>\r\n</block>\r\n"
        "<block left=\"300\" top=\"0\" height=\"20\" width=\"40\">\r\n<inline-graphic href=\"logo.bmp\"/>\r\n</block>\r\n"
        "<block left=\"0\" top=\"30\" height=\"2\" width=\"645\">\r\n<inline-rule length=\"645\" width=\"2\"/>\r\n</block>\r\n"
        "<block left=\"400\" top=\"3\" height=\"16\" width=\"80\" word-wrap=\"N\" border-width=\"0\">\r\n"
        "<inline-sequence font-family=\"Arial\" font-size=\"10\" text-align=\"left\">\r\n[WField5]Ft\r\n</inline-sequence>\r\n</block>\r\n"
        "</block>\r\n</flow>\r\n</@SEQ@>\r\n</page-sequence>\r\n</root>\r\n"));
    ReportLayout layout;
    parseLayout(cp1250(text), layout);
    EXPECT_FALSE(layout.portrait);
    ASSERT_EQ(layout.bands.size(), 1u);
    const LayoutBand& b = layout.bands[0];
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.top, 4);
    EXPECT_EQ(b.minSpace, 30);
    EXPECT_EQ(b.borderWidth, 2);
    ASSERT_EQ(b.elements.size(), 4u);
    EXPECT_EQ(b.elements[0].name, QStringLiteral("TXT_0_0"));
    EXPECT_EQ(b.elements[0].caption, QStringLiteral("Őszi szüret"));
    // word-wrap "I" gives true; "N" gives false, as element 3 shows.
    EXPECT_TRUE(b.elements[0].wordWrap);
    EXPECT_EQ(b.elements[0].alignment, Align::Right);
    EXPECT_EQ(b.elements[0].font.size, 9);
    // An inline-graphic becomes an IMG_ picture element whose caption is the href.
    EXPECT_EQ(b.elements[1].name, QStringLiteral("IMG_0_1"));
    EXPECT_EQ(b.elements[1].kind(), ElementKind::Picture);
    EXPECT_EQ(b.elements[1].caption, QStringLiteral("logo.bmp"));
    // An inline-rule becomes a LINE_ element.
    EXPECT_EQ(b.elements[2].name, QStringLiteral("LINE_0_2"));
    EXPECT_EQ(b.elements[2].kind(), ElementKind::Line);
    EXPECT_EQ(b.elements[2].height, 2);
    // A caption that starts with a field name counts as a field even with text after the name.
    EXPECT_EQ(b.elements[3].kind(), ElementKind::Field);
    EXPECT_EQ(b.elements[3].caption, QStringLiteral("[WField5]Ft"));
    EXPECT_FALSE(b.elements[3].wordWrap);

    // The editor shows the layout at its window and font factors.
    ReportLayout scaled;
    // The first factor scales sizes (height 40 → 60, width 200 → 300). The second scales fonts (9
    // → 18).
    parseLayout(cp1250(text), scaled, TemplateScale{1.5, 2.0});
    EXPECT_EQ(scaled.bands[0].height, 60);
    EXPECT_EQ(scaled.bands[0].elements[0].width, 300);
    EXPECT_EQ(scaled.bands[0].elements[0].font.size, 18);
    EXPECT_EQ(scaled.bands[0].minSpace, 30);  // millimetres, not scaled
}

TEST(TemplateReader, MissingFileGivesAHungarianMessage) {
    QTemporaryDir dir;
    ReportLayout layout;
    QString error;
    EXPECT_FALSE(readLayout(dir.filePath(QStringLiteral("NINCS.FRM")), layout, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NINCS.FRM"))) << error.toStdString();
    // The error message names the file and the Hungarian reason.
    EXPECT_TRUE(error.contains(QStringLiteral("nem nyitható meg"))) << error.toStdString();
    // A missing field list fails the same way.
    EXPECT_FALSE(readFieldList(dir.filePath(QStringLiteral("NINCS.DEF")), layout, &error));
}

TEST(TemplateReader, DamagedInputNeverCrashesAndKeepsTheLimits) {
    // 30 bands of 120 elements each, more than either cap allows.
    QByteArray manyBands;
    for (int i = 0; i < 30; ++i) {
        manyBands += "<block ID=\"B" + QByteArray::number(i) + "\" height=\"40\">";
        for (int j = 0; j < 120; ++j) manyBands += "<block left=\"1\"><inline-sequence>[F]</inline-sequence></block>";
        manyBands += "</block>";
    }
    // The inputs cover empty, unterminated, oversized, stray-closing, unclosed-comment and
    // NUL-filled inputs.
    const QList<QByteArray> inputs = {
        QByteArray(),
        "<",
        "<<<<>>>>",
        "<block ID=\"x",
        "<block ID='x' height=40 width=\"zz\" border-width=\"-\">",
        "<block ID=\"x\"><block><inline-sequence font-size=\"99999999999999\">[unterminated",
        "</block></block></inline-sequence></MEZOK>",
        "<MEZOK>" + QByteArray(1 << 20, ','),
        "<!-- never closed",
        "<block ID=\"x\" height=\"40\"/><block/><block left=\"3\"></block>",
        QByteArray(200000, '<'),
        QByteArray("\0\0\0<block\0ID=\"\0\">", 19),
        manyBands,
    };
    for (const QByteArray& in : inputs) {
        ReportLayout layout;
        parseLayout(in, layout);
        // The band and element caps hold whatever the input.
        EXPECT_LE(layout.bands.size(), size_t(ReportLayout::kMaxBands));
        for (const LayoutBand& b : layout.bands) EXPECT_LE(b.elements.size(), size_t(ReportLayout::kMaxElements));
        // The field list parser is run on the same input, after the layout parser.
        parseFieldList(in, layout);
    }
    ReportLayout layout;
    parseLayout(manyBands, layout);
    // Of the 30 bands, only the first 10 are kept.
    EXPECT_EQ(layout.bands.size(), 10u);
    EXPECT_EQ(layout.bands[9].elements.size(), 80u);
    // The name comes from band index 9 and element index 79, so the first 80 elements of each band
    // are the ones kept.
    EXPECT_EQ(layout.bands[9].elements[79].name, QStringLiteral("MEZO_9_79"));
}
