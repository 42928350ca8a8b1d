// Rendering data files into pages: band placement and page breaks, repeated headers, values
// kept between bands, "[PageNo]", CSV mode, the stop flag, search, and damaged data files.
#include "PreviewLogic.h"
#include "ReportRenderer.h"
#include "CodePage.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace listerv;

namespace {

// Builds a text element 100 by 16 layout units at the given position. A caption starting with '['
// gets a MEZO_ name, the same prefix the template reader gives field elements; any other caption
// gets a TXT_ name.
LayoutElement text(const QString& caption, int left = 10, int top = 0) {
    LayoutElement e;
    e.name = caption.startsWith(QLatin1Char('[')) ? QStringLiteral("MEZO_0_0") : QStringLiteral("TXT_0_0");
    e.caption = caption;
    e.left = left;
    e.top = top;
    e.width = 100;
    e.height = 16;
    return e;
}

// Builds a band 700 units wide. minSpace is the free room, in millimetres, that the band asks for
// before it is placed, as the minimum-space test shows with "M".
LayoutBand band(const QString& name, int height, std::vector<LayoutElement> elements, int minSpace = 0) {
    LayoutBand b;
    b.name = name;
    b.width = 700;
    b.height = height;
    b.minSpace = minSpace;
    b.elements = std::move(elements);
    return b;
}

/// Group header "GH" (shows "Fej"), detail "D" showing its number and a field, page header "PH".
ReportLayout sampleLayout() {
    ReportLayout l;
    l.bands.push_back(band(QStringLiteral("PH"), 40, {text(QStringLiteral("Oldal")), text(QStringLiteral("[PageNo]"), 600)}));
    l.bands.push_back(band(QStringLiteral("GH"), 40, {text(QStringLiteral("Fej"))}));
    l.bands.push_back(band(QStringLiteral("D"), 40, {text(QStringLiteral("[N]")), text(QStringLiteral("[WField5]"), 200),
                                                     text(QStringLiteral("[SZLASZAM]"), 400)}));
    // "M" asks for 30 mm of free space. It is used only as the footer in
    // MinimumFreeSpaceBeginsANewPage.
    l.bands.push_back(band(QStringLiteral("M"), 40, {text(QStringLiteral("Min"))}, 30));
    return l;
}

// Writes detail blocks numbered from..to, both inclusive, with CRLF line ends. Each block is a "D"
// band of height 40, which the renderer places as 10 mm. With withField5, detail i also sets
// WField5 to "i.00", so detail 3 carries "WField5=3.00".
QByteArray details(int from, int to, bool withField5 = false) {
    QByteArray out;
    for (int i = from; i <= to; ++i) {
        out += "<DETAIL ID=\"D\" height=\"040\">\r\nN=" + QByteArray::number(i) + "\r\n";
        if (withField5) out += "WField5=" + QByteArray::number(i) + ".00\r\n";
        out += "</DETAIL>\r\n";
    }
    return out;
}

/// The texts of a page, top to bottom.
QStringList texts(const TFtPreview& doc, int page) {
    // Marked texts are kept, so a page lists the same texts before and after a search marks some
    // of them.
    QStringList out;
    for (const TElem& e : doc.pages()[size_t(page)].elements)
        if (e.kind == KindText || e.kind == KindMarked) out << e.text;
    return out;
}

// Returns the first text or marked element on the page equal to t, or nullptr. Callers that
// dereference the result rely on the text being there.
const TElem* findText(const TFtPreview& doc, int page, const QString& t) {
    for (const TElem& e : doc.pages()[size_t(page)].elements)
        if ((e.kind == KindText || e.kind == KindMarked) && e.text == t) return &e;
    return nullptr;
}

} // namespace

TEST(ReportRenderer, FirstBandIsAGroupHeaderAtTheTopOfPageOne) {
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    r.renderBytes("<REPORT>\r\n<GROUP ID=\"G\">\r\n<HEADER ID=\"GH\">\r\n</HEADER>\r\n" + details(1, 1) + "</GROUP>\r\n</REPORT>\r\n");
    ASSERT_EQ(doc.pageCount(), 1);
    const TElem* fej = findText(doc, 0, QStringLiteral("Fej"));
    ASSERT_TRUE(fej);
    EXPECT_DOUBLE_EQ(fej->y1, 0.0);
    // Left 10 layout units become 3.0 mm, so the horizontal factor is 0.3.
    EXPECT_DOUBLE_EQ(fej->x1, 3.0);
    // The group header is 40 units high, so the detail after it starts at 10 mm.
    EXPECT_DOUBLE_EQ(findText(doc, 0, QStringLiteral("1"))->y1, 10.0);
}

TEST(ReportRenderer, TheTwentySixthBandBeginsPageTwoWithTheOpenGroupHeaders) {
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    // Page header (not in a group), then a group header and 40 details of 10 mm each.
    r.renderBytes("<REPORT>\r\n<HEADER ID=\"PH\">\r\n</HEADER>\r\n<GROUP ID=\"G\">\r\n<HEADER ID=\"GH\">\r\n</HEADER>\r\n"
                  + details(1, 40) + "</GROUP>\r\n</REPORT>\r\n");
    ASSERT_EQ(doc.pageCount(), 2);
    // Page 1: PH, GH and details 1..23 are the 25 bands of 10 mm (250 mm); detail 24 is the 26th.
    EXPECT_TRUE(findText(doc, 0, QStringLiteral("23")));
    EXPECT_FALSE(findText(doc, 0, QStringLiteral("24")));
    // Detail 23 is the 25th band, so it starts at (25 − 1) × 10 = 240 mm, and the band ends at 250
    // mm.
    EXPECT_DOUBLE_EQ(findText(doc, 0, QStringLiteral("23"))->y1, 240.0);
    // Page 2 starts with the open group header, not the page header.
    const QStringList p2 = texts(doc, 1);
    ASSERT_GE(p2.size(), 2);
    EXPECT_EQ(p2[0], QStringLiteral("Fej"));
    EXPECT_DOUBLE_EQ(findText(doc, 1, QStringLiteral("Fej"))->y1, 0.0);
    // On page 2 the repeated "Fej" takes 0 to 10 mm, so detail 24 follows at 10.
    EXPECT_DOUBLE_EQ(findText(doc, 1, QStringLiteral("24"))->y1, 10.0);
    EXPECT_FALSE(p2.contains(QStringLiteral("Oldal")));
}

TEST(ReportRenderer, MinimumFreeSpaceBeginsANewPage) {
    const ReportLayout layout = sampleLayout();
    // With 22 details the position is 220 mm and "M" still fits on page 1. With 23 it is 230 mm,
    // and the footer moves to page 2.
    for (const auto& [count, newPage] : {std::pair{22, false}, std::pair{23, true}}) {
        TFtPreview doc;
        ReportRenderer r(layout, doc);
        // count details of 10 mm put y at count × 10; "M" needs 30 mm free.
        r.renderBytes(details(1, count) + "<FOOTER ID=\"M\">\r\n</FOOTER>\r\n");
        EXPECT_EQ(doc.pageCount(), newPage ? 2 : 1) << count;
    }
}

TEST(ReportRenderer, ValuesPersistUnknownFieldsStayAndPageNumbersAreRightAligned) {
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    QByteArray data = "<REPORT>\r\n<HEADER ID=\"PH\">\r\n</HEADER>\r\n";
    // The data writes the upper-case name WFIELD5 while the layout says [WField5]. Names match
    // regardless of case, as the lower-case value("wfield5") call below also shows.
    data += "<DETAIL ID=\"D\">\r\nN=1\r\nWFIELD5=12 345.00\r\n</DETAIL>\r\n";
    data += "<DETAIL ID=\"D\">\r\nN=2\r\nWField5=0.00\r\n</DETAIL>\r\n";
    // Page 1 holds the page header and details 1 to 24; pages 2 and 3 hold 25 details each. So
    // page 3 is made only of details that set no WField5.
    data += details(3, 80);  // no WField5 lines: the last value stays
    data += "</REPORT>\r\n";
    r.renderBytes(data);
    ASSERT_GE(doc.pageCount(), 3);
    EXPECT_TRUE(findText(doc, 0, QStringLiteral("12 345.00")));
    const QStringList p3 = texts(doc, 2);
    // Every detail on page 3 still prints "0.00", the value set by detail 2.
    EXPECT_TRUE(p3.contains(QStringLiteral("0.00")));
    EXPECT_FALSE(p3.contains(QStringLiteral("12 345.00")));
    // No data line sets SZLASZAM, so its caption is printed as written.
    EXPECT_TRUE(p3.contains(QStringLiteral("[SZLASZAM]")));
    // A field caption with a format after the name is printed as it stands.
    ReportLayout formatted = layout;
    formatted.bands[2].elements.push_back(text(QStringLiteral("[WField5]Ft"), 500));
    TFtPreview docF;
    ReportRenderer rF(formatted, docF);
    rF.renderBytes(details(1, 1, true));
    EXPECT_TRUE(findText(docF, 0, QStringLiteral("[WField5]Ft")));
    // The last value set during rendering can still be read after renderBytes returns.
    EXPECT_EQ(r.value(QStringLiteral("wfield5")), QStringLiteral("0.00"));
    // The page header repeats only on the first page; its page number there is "   1".
    EXPECT_TRUE(findText(doc, 0, QStringLiteral("   1")));

    // "[PageNo]" in a band that stands on page 3.
    ReportLayout numbered = layout;
    numbered.bands[2].elements.push_back(text(QStringLiteral("[PageNo]"), 600));
    TFtPreview doc3;
    ReportRenderer r3(numbered, doc3);
    r3.renderBytes(details(1, 60));
    // 60 details at 25 per page give 25, 25 and 10, which makes three pages.
    ASSERT_EQ(doc3.pageCount(), 3);
    // The page number is right-justified to four characters.
    EXPECT_TRUE(findText(doc3, 2, QStringLiteral("   3")));
    EXPECT_FALSE(findText(doc3, 2, QStringLiteral("   2")));
}

TEST(ReportRenderer, BordersLinesAndElementOrder) {
    ReportLayout layout;
    LayoutBand b = band(QStringLiteral("D"), 40, {});
    // Band left 20 becomes 6 mm, the x of the band border below.
    b.left = 20;
    b.borderWidth = 2;
    LayoutElement right = text(QStringLiteral("jobb"), 300, 20);
    LayoutElement left = text(QStringLiteral("bal"), 10, 20);
    left.borderWidth = 3;
    LayoutElement line;
    line.name = QStringLiteral("LINE_0_2");
    // The LINE_ prefix makes this a line. Its top of 4 units becomes 1 mm, so the vertical factor
    // is 0.25. Its width of 645 units becomes 193.5 mm.
    line.left = 0, line.top = 4, line.width = 645, line.height = 2;
    // The right text is listed before the left one, so the expected order below shows the renderer
    // sorting the elements.
    b.elements = {right, left, line};
    layout.bands.push_back(b);
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    r.renderBytes(details(1, 2));
    const auto& els = doc.pages()[0].elements;
    // Sorted by top, then left: border of band 1 (y 0), line (y 1), bordered text box, texts.
    ASSERT_EQ(els.size(), 2u * 5u);
    EXPECT_EQ(els[0].kind, KindRectangle);
    EXPECT_EQ(els[0].size, 2);
    EXPECT_DOUBLE_EQ(els[0].x1, 6.0);  // y − 2 is not above 0: no margin
    EXPECT_EQ(els[1].kind, KindLine);
    EXPECT_EQ(els[1].size, 2);
    EXPECT_DOUBLE_EQ(els[1].y1, 1.0);
    EXPECT_DOUBLE_EQ(els[1].x2, 645 * 0.3);
    EXPECT_EQ(els[2].kind, KindRectangle);
    EXPECT_EQ(els[2].size, 3);
    EXPECT_DOUBLE_EQ(els[2].x1, 1.0);  // x − 2 and top − 2 above 0: 2 mm around
    EXPECT_EQ(els[3].text, QStringLiteral("bal"));
    EXPECT_EQ(els[4].text, QStringLiteral("jobb"));
    // The second band's border has room above it.
    EXPECT_DOUBLE_EQ(els[5].y1, 8.0);
    // The second band starts at 10 mm. Its border therefore sits 2 mm higher, at 8, and 2 mm left
    // of 6, at 4.
    EXPECT_DOUBLE_EQ(els[5].x1, 4.0);
}

TEST(ReportRenderer, CsvModeHandsOverBandsWithoutPages) {
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    // In CSV mode each band goes to csvSink as its name and element texts, and no page is created.
    ReportRenderer r(layout, doc, RenderMode::Csv);
    QStringList got;
    r.csvSink = [&](const QString& band, const QStringList& t) { got << band + QLatin1Char(':') + t.join(QLatin1Char('|')); };
    r.renderBytes("<HEADER ID=\"PH\">\r\n</HEADER>\r\n" + details(1, 100));
    EXPECT_EQ(doc.pageCount(), 0);
    // One page header plus 100 details gives 101 calls.
    ASSERT_EQ(got.size(), 101);
    // In CSV mode "[PageNo]" is passed on as written.
    EXPECT_EQ(got[0], QStringLiteral("PH:Oldal|[PageNo]"));
    // details(1, 100) sets no WField5, so that caption stays literal too.
    EXPECT_EQ(got[100], QStringLiteral("D:100|[WField5]|[SZLASZAM]"));
}

TEST(ReportRenderer, StopEndsTheReadingAndTheFirstPageComesEarly) {
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    // showEarly lets a page be shown before reading ends. The showPage hook records the element
    // count at its first call.
    doc.showEarly = true;
    int shown = -1, shownAtElements = 0, calls = 0;
    doc.events.showPage = [&](int p) {
        if (shown < 0) shownAtElements = int(doc.elementCount());
        shown = p;
    };
    doc.events.processEvents = [&] {
        // Setting stop on the 200th processEvents call ends the reading. The test then expects
        // exactly 200 elements.
        if (++calls == 200) doc.stop = true;
    };
    ReportRenderer r(layout, doc);
    r.renderBytes(details(1, 5000));
    EXPECT_EQ(shown, 0);
    // Each detail has three texts, so page 1's 25 details make 75 elements, which is fewer than
    // 100.
    EXPECT_LT(shownAtElements, 100);  // shown when the second page began, not at the end
    EXPECT_EQ(doc.elementCount(), 200);
    // 200 elements are about 67 details, or three pages at 25 per page. The bound leaves room for
    // a fourth.
    EXPECT_LE(doc.pageCount(), 4);
}

TEST(ReportRenderer, MissingDataFileRendersNothing) {
    QTemporaryDir dir;
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    EXPECT_FALSE(r.renderFile(dir.filePath(QStringLiteral("nincs.xml"))));
    EXPECT_EQ(doc.pageCount(), 0);
    // Nothing was rendered, so no page is selected.
    EXPECT_EQ(doc.currentPage, -1);
}

TEST(ReportRenderer, DamagedDataFilesNeverCrashOrLoop) {
    const ReportLayout layout = sampleLayout();
    QByteArray deepGroups;
    // 20000 groups are opened and never closed, each with a header. This builds a very deep stack
    // of open groups.
    for (int i = 0; i < 20000; ++i) deepGroups += "<GROUP ID=\"g\">\n<HEADER ID=\"GH\">\n</HEADER>\n";
    deepGroups += details(1, 300);
    QByteArray manyNames;
    // 100000 distinct names, each set once.
    for (int i = 0; i < 100000; ++i) manyNames += "N" + QByteArray::number(i) + "=x\n";
    QByteArray tallBand = "<DETAIL ID=\"T\">\n</DETAIL>\n";
    // 50 "T" bands. The layout below makes "T" 4000 units high, which is 1000 mm at 0.25 mm per
    // unit, taller than a page.
    tallBand = tallBand.repeated(50);
    const QList<QByteArray> inputs = {
        QByteArray(),
        QByteArray(3 * 1024 * 1024, 'x'),                         // one huge line without '='
        "N=" + QByteArray(3 * 1024 * 1024, 'y') + "\n</DETAIL>", // a huge value
        "<DETAIL\n</DETAIL>\n<HEADER\n</HEADER>\n<GROUP\n</GROUP>\n</GROUP>\n</GROUP>\n",
        "<DETAIL ID=\"D\n</DETAIL>\n",
        QByteArray("</GROUP>\n").repeated(1000) + details(1, 3),
        deepGroups,
        manyNames,
        tallBand,
        QByteArray("\0\r\n\r\r\n<\n=\n==\n", 14),
    };
    ReportLayout withTall = layout;
    withTall.bands.push_back(band(QStringLiteral("T"), 4000, {text(QStringLiteral("magas"))}));
    for (const QByteArray& in : inputs) {
        TFtPreview doc;
        ReportRenderer r(withTall, doc);
        QElapsedTimer t;
        t.start();
        r.renderBytes(in);
        // Each damaged input must finish within 20 seconds, produce at most 200000 elements and
        // keep any value within kMaxValue.
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_LE(doc.elementCount(), 200000);
        EXPECT_LE(r.value(QStringLiteral("N")).size(), ReportRenderer::kMaxValue);
    }
    // The same through a file without any line end.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rossz.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A 5 MiB value with no line end at all.
    f.write("N=" + QByteArray(5 * 1024 * 1024, 'z'));
    f.close();
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    EXPECT_TRUE(r.renderFile(path));
    // The value is cut to exactly kMaxValue, and renderFile still reports success.
    EXPECT_EQ(r.value(QStringLiteral("n")).size(), ReportRenderer::kMaxValue);
}

TEST(PreviewLogic, SearchFindNextGoToPageAndZoom) {
    const ReportLayout layout = sampleLayout();
    TFtPreview doc;
    ReportRenderer r(layout, doc);
    r.renderBytes(details(1, 80));
    // 80 details at 25 per page give 25, 25, 25 and 5, which makes four pages.
    ASSERT_EQ(doc.pageCount(), 4);

    EXPECT_FALSE(markMatches(doc, QStringLiteral("nincs ilyen")));
    auto hit = markMatches(doc, QStringLiteral("7"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->page, 0);
    // Detail 7 is the 7th band, so it starts at (7 − 1) × 10 = 60 mm.
    EXPECT_DOUBLE_EQ(hit->y1, 60.0);  // "7"
    int marked = 0;
    for (const TPage& p : doc.pages())
        for (const TElem& e : p.elements) marked += e.kind == KindMarked;
    EXPECT_EQ(marked, 8 + 9);  // 7, 17, ..., 77 and 70..79 ("77" once)

    // A new search unmarks the old matches; the search is case-sensitive.
    hit = markMatches(doc, QStringLiteral("szlaszam"));
    // The lower-case query does not match "[SZLASZAM]".
    EXPECT_FALSE(hit);
    hit = markMatches(doc, QStringLiteral("[SZLA"));
    ASSERT_TRUE(hit);
    // The earlier match "7" has gone back to KindText.
    for (const TElem& e : doc.pages()[0].elements) {
        if (e.text == QStringLiteral("7")) {
            EXPECT_EQ(e.kind, KindText);
        }
    }

    auto next = findNext(doc, QStringLiteral("61"), 0);
    ASSERT_TRUE(next);
    // Details 51 to 75 are on page index 2.
    EXPECT_EQ(next->page, 2);
    // Starting from page 2 finds nothing, although "61" is on that page. So the given page itself
    // is not searched.
    EXPECT_FALSE(findNext(doc, QStringLiteral("61"), 2));
    EXPECT_EQ(scrollTopFor(100, ScreenScale{4, 4}), 370);
    // A position near the top gives a scroll top of 0.
    EXPECT_EQ(scrollTopFor(2, ScreenScale{4, 4}), 0);

    // The user types a one-based page number, and the result is a zero-based index.
    EXPECT_EQ(pageFromInput(QStringLiteral("3"), 4), 2);
    // 0 and 5 fall outside 1..4; the other inputs are not whole positive numbers.
    for (const char* bad : {"0", "5", "", "x", "2.5", "-1"}) EXPECT_FALSE(pageFromInput(QLatin1String(bad), 4)) << bad;

    ScreenScale s{3.5, 3.2};
    int steps = 0;
    while (zoomIn(s)) ++steps;
    // Each zoom step adds 1 to both factors: 3.5 → 6.5 in three steps, then the zoom stops.
    EXPECT_EQ(steps, 3);
    EXPECT_DOUBLE_EQ(s.x, 6.5);
    EXPECT_DOUBLE_EQ(s.y, 6.2);
    steps = 0;
    while (zoomOut(s)) ++steps;
    // Five steps of 1 take x from 6.5 down to 1.5, where zooming out stops.
    EXPECT_EQ(steps, 5);
    EXPECT_DOUBLE_EQ(s.x, 1.5);
}
