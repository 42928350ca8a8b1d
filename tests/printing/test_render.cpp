/*
 * Checks that LayoutHolder paginates a layout, fills fields from its value table, draws special
 * names, pictures and line bars, and writes matching PDFs. Each page is a recorded picture, so the
 * tests replay it onto TraceDevice, whose TraceEngine logs every text item, rectangle, line and
 * image into a Trace that the assertions then search. Small builders (txt, field, line,
 * pagedLayout) make layouts whose coordinates the tests can predict. PDF output is checked by
 * scanning its bytes and, where installed, through pdftotext and pdfinfo. The last tests print the
 * shipped invoice and envelope layouts with full sample values.
 */
#include "RenderHolder.h"

#include "LayoutReader.h"
#include "TestSupport.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QPaintEngine>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextItem>

#include <gtest/gtest.h>

using namespace layout;
using render::LayoutHolder;
using render::RecordedDocument;

namespace {

// What a recorded page draws, read back by playing the page onto a tracing paint device.
struct Trace {
    // One drawn text item: its string, the point the engine received it at (the baseline start)
    // and the font, which the overlap test measures with.
    struct Text {
        QString text;
        QPointF baseline;
        QFont font;
    };
    // A drawn rectangle or a polygon's or path's bounding box; filled records whether the brush
    // was not NoBrush when it was drawn.
    struct Rect {
        QRectF rect;
        bool filled;
    };
    // Filled in drawing order, so the first match of a text is the earliest drawn.
    std::vector<Text> texts;
    std::vector<Rect> rects;
    std::vector<QLineF> lines;
    std::vector<QRectF> images;

    // Counts exact matches only, so "A" does not match "AB" and leading blanks count as part of
    // the text.
    int count(const QString& t) const {
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const Text& x) { return x.text == t; }));
    }
    // Returns a pointer into texts, valid only while this Trace lives and is not changed; null
    // when nothing matches.
    const Text* find(const QString& t) const {
        for (const auto& x : texts)
            if (x.text == t) return &x;
        return nullptr;
    }
};

// Records primitives instead of painting them; every draw call appends to the shared Trace and
// nothing is rendered.
class TraceEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter the engine handles every feature itself, so the painter hands
    // primitives over directly instead of breaking them into simpler calls.
    explicit TraceEngine(Trace& t) : QPaintEngine(QPaintEngine::AllFeatures), t_(t) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the brush is tracked: a later rectangle counts as filled when the current brush style
    // is anything but Qt::NoBrush.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & QPaintEngine::DirtyBrush) filled_ = s.brush().style() != Qt::NoBrush;
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { t_.images.push_back(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { t_.images.push_back(r); }
    // The point is where the painter places the item, which the tests treat as the baseline
    // origin.
    void drawTextItem(const QPointF& p, const QTextItem& item) override { t_.texts.push_back({item.text(), p, item.font()}); }
    void drawLines(const QLineF* l, int n) override { t_.lines.insert(t_.lines.end(), l, l + n); }
    void drawLines(const QLine* l, int n) override {
        for (int i = 0; i < n; ++i) t_.lines.emplace_back(l[i]);
    }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i) t_.rects.push_back({r[i], filled_});
    }
    void drawRects(const QRect* r, int n) override {
        for (int i = 0; i < n; ++i) t_.rects.push_back({QRectF(r[i]), filled_});
    }
    // The painter hands lines and filled rectangles over as polylines and paths.
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
        // A two-point polyline is a plain line; any other polygon is kept only as its bounding
        // box, with the current fill state.
        if (mode == PolylineMode && n == 2) t_.lines.emplace_back(p[0], p[1]);
        else t_.rects.push_back({QPolygonF(QList<QPointF>(p, p + n)).boundingRect(), filled_});
    }
    // Paths, which the painter may use for filled shapes, are also reduced to their bounding box.
    void drawPath(const QPainterPath& p) override { t_.rects.push_back({p.boundingRect(), filled_}); }
    // User marks the engine as a custom type.
    Type type() const override { return QPaintEngine::User; }

private:
    Trace& t_;
    // Starts unfilled until the first brush update arrives.
    bool filled_ = false;
};

// A paint device 2100 by 2970 units on 210 by 297 mm, so ten units a millimetre, which lets layout
// units map one to one onto the trace's coordinates.
class TraceDevice : public QPaintDevice {
public:
    explicit TraceDevice(Trace& t) : engine_(t) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // Every metric not listed, including the DPI values, returns 96.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 2100;
        case PdmHeight: return 2970;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // A ratio of 1 scaled by Qt's fixed factor, matching PdmDevicePixelRatio above.
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 96;
        }
    }

private:
    // Mutable because paintEngine() is const yet must return a non-const engine pointer.
    mutable TraceEngine engine_;
};

// The page is dereferenced into drawPicture at the origin, so a Page acts as a pointer to a
// recorded picture; ending the painter before returning makes sure every command has reached the
// engine.
Trace trace(const render::Page& page) {
    Trace t;
    TraceDevice device(t);
    QPainter p(&device);
    p.drawPicture(0, 0, *page);
    p.end();
    return t;
}

// A text element 600 units wide and 40 high at (left, top), in 4-size Arial; name is empty for
// plain text and set for fields and special names.
Element txt(int left, int top, const QString& text, const QString& name = {}) {
    Element e;
    e.kind = Kind::Text;
    e.left = left;
    e.top = top;
    // The fixed box means every test element fits the same extent, so two elements with equal left
    // and top draw at the same place.
    e.right = left + 600;
    e.bottom = top + 40;
    e.fontName = QStringLiteral("Arial");
    e.fontSize = 4;
    e.text = text;
    e.name = name;
    return e;
}

// A field is a text element whose text holds the mask and whose name is the value to look up.
Element field(int left, int top, const QString& name, const QString& mask = {}) {
    Element e = txt(left, top, mask, name);
    e.kind = Kind::Field;
    return e;
}

// A line from (left, top) to (right, bottom); its width goes into size, which line bars turn into
// the bar's thickness.
Element line(int left, int top, int right, int bottom, int width = 3) {
    Element e;
    e.kind = Kind::Line;
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    // The default width 3 is what the paged layout's lines use.
    e.size = width;
    return e;
}

// Header 200 units high with the page number, item bands exactly 100 high, a closing band and a
// footer at 2700 (so page 1's items end there, later pages' at 2920).
Layout pagedLayout() {
    // With no header section the item band opens at 0 instead, as SpecialNamesAndLineBars shows.
    Layout l;
    l.sections = {
        Section{QStringLiteral("Fejléc"), {txt(100, 50, QStringLiteral("FEJ")), field(1500, 50, QStringLiteral("LAPSZAM")), line(100, 0, 1900, 200)}},
        Section{QStringLiteral("Tétel"), {field(100, 10, QStringLiteral("CIKKSZ")), line(100, 0, 100, 100)}},
        Section{QStringLiteral("Záró"), {txt(100, 20, QStringLiteral("ZÁRÓ")), line(100, 0, 1900, 60)}},
        Section{QStringLiteral("LAB"), {txt(100, 2700, QStringLiteral("LÁB")), field(100, 2800, QStringLiteral("SZNEV1"))}},
    };
    return l;
}

// Counts page objects in raw PDF bytes, independent of the renderer.
int pdfPages(const QByteArray& pdf) {
    int n = 0;
    // [^s] drops the "/Type /Pages" tree nodes, so only leaf pages count; Latin-1 keeps each byte
    // one character so binary streams cannot break the scan.
    auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The ToUnicode tables of the fonts embedded in a PDF (Qt writes them uncompressed).
QList<QByteArray> toUnicodeMaps(const QByteArray& pdf) {
    QList<QByteArray> maps;
    qsizetype pos = 0;
    // Each map runs from "begincmap" up to, not including, the next "endcmap"; the search resumes
    // at that endcmap so maps never overlap.
    while ((pos = pdf.indexOf("begincmap", pos)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", pos);
        // An unterminated map is left out and ends the scan.
        if (end < 0) break;
        maps << pdf.mid(pos, end - pos);
        pos = end;
    }
    return maps;
}

} // namespace

// Checks the run's value table: unset names read as a single blank, names and values are cut to
// fixed lengths, and the table is capped in name count.
TEST(LayoutHolder, ValueTable) {
    LayoutHolder h;
    ASSERT_TRUE(h.startRun({}));
    EXPECT_EQ(h.lookup(QStringLiteral("SZLASZAM")), " ") << "an empty table gives a blank";
    h.set(QStringLiteral("SZLASZAM"), QStringLiteral("A000123"));
    h.set(QStringLiteral("SZLASZAM"), QStringLiteral("A000124"));
    EXPECT_EQ(h.lookup(QStringLiteral("SZLASZAM")), "A000124") << "a later Set replaces";
    EXPECT_EQ(h.lookup(QStringLiteral("szlaszam")), " ") << "names are case-sensitive";
    // A 26-character name is stored under its first 20 characters and a 100-character value keeps
    // its first 80, so the lookup by the 20-character prefix returns 80 x's.
    h.set(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QString(100, QLatin1Char('x')));
    EXPECT_EQ(h.lookup(QStringLiteral("ABCDEFGHIJKLMNOPQRST")), QString(80, QLatin1Char('x')));
    // Two names are already stored, so N0..N397 bring the table to 400 names and N398 is the first
    // one refused.
    for (int i = 0; i < 500; ++i) h.set(QStringLiteral("N%1").arg(i), QString::number(i));
    EXPECT_EQ(h.lookup(QStringLiteral("N397")), "397");
    EXPECT_EQ(h.lookup(QStringLiteral("N398")), " ") << "the 401st name is dropped";
    h.set(QStringLiteral("N5"), QStringLiteral("five"));
    EXPECT_EQ(h.lookup(QStringLiteral("N5")), "five") << "a full table still takes known names";
    // Before any page exists the page number reads as 0 right-aligned in four characters.
    EXPECT_EQ(h.lookup(QStringLiteral("LAPSZAM")), "   0");
    ASSERT_TRUE(h.endRun());
    // A new run does not carry values over from the previous one.
    ASSERT_TRUE(h.startRun({}));
    EXPECT_EQ(h.lookup(QStringLiteral("N5")), " ") << "a run starts with an empty table";
    ASSERT_TRUE(h.endRun());
}

TEST(LayoutHolder, PaginationAndPrinterJobs) {
    // Each case gives the item count, the expected page total and the page count of each document
    // passed to the sink; with 52 items the first document holds page 1 and the second pages 2 and
    // 3.
    const struct {
        int items;
        int pages;
        std::vector<int> jobPages; // pages of each recorder document
    } cases[] = {
        {1, 1, {1}},
        {24, 1, {1}},     // page 1 holds 24 item bands (200..2600 below a 2700 footer)
        {25, 2, {1, 1}},
        {51, 2, {1, 1}},  // page 2 holds 27 (200..2900 of 2920)
        {52, 3, {1, 2}},
    };
    for (const auto& c : cases) {
        LayoutHolder h;
        h.layout() = pagedLayout();
        std::vector<int> sunk;
        // The sink sees each finished document's number, so the expected list is {1} for one
        // document and {1, 2} for two.
        h.setDocumentSink([&](const RecordedDocument& d) { sunk.push_back(d.number); });
        // The formatter puts the mask in front of the value; every field here has an empty mask,
        // so fields print their raw value.
        h.setFormatter([](const QString& value, const QString& mask) { return mask + value; });
        ASSERT_TRUE(h.startRun({}));
        h.set(QStringLiteral("SZNEV1"), QStringLiteral("Szállító Kft."));
        for (int i = 1; i <= c.items; ++i) {
            h.set(QStringLiteral("CIKKSZ"), QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')));
            h.drawItemBand();
        }
        // Called before the closing band so the test runs the same sequence as the invoice print.
        h.ensureLines(1);
        h.drawClosingBand();
        QString error;
        ASSERT_TRUE(h.endRun(&error)) << error.toStdString();
        const std::string what = std::to_string(c.items) + " items";

        EXPECT_EQ(h.pageCount(), c.pages) << what;
        std::vector<int> jobPages;
        std::vector<render::Page> pages;
        for (const auto& d : h.documents()) {
            jobPages.push_back(static_cast<int>(d.pages.size()));
            pages.insert(pages.end(), d.pages.begin(), d.pages.end());
        }
        EXPECT_EQ(jobPages, c.jobPages) << what;
        EXPECT_EQ(sunk, (c.jobPages.size() == 1 ? std::vector<int>{1} : std::vector<int>{1, 2})) << what;

        for (size_t p = 0; p < pages.size(); ++p) {
            const Trace t = trace(pages[p]);
            const std::string where = what + ", page " + std::to_string(p + 1);
            // Footer on page 1 only, drawn once, with the values set after the run started.
            EXPECT_EQ(t.count(QStringLiteral("LÁB")), p == 0 ? 1 : 0) << where;
            EXPECT_EQ(t.count(QStringLiteral("Szállító Kft.")), p == 0 ? 1 : 0) << where;
            EXPECT_EQ(t.count(QStringLiteral("FEJ")), 1) << where;
            // Page numbers print right-aligned in four characters, e.g. page 2 as "   2".
            EXPECT_EQ(t.count(QStringLiteral("%1").arg(p + 1, 4)), 1) << where << ": LAPSZAM";
            EXPECT_EQ(t.count(QStringLiteral("Folytatás a köv. lapon")), p + 1 < pages.size() ? 1 : 0) << where;
            EXPECT_EQ(t.count(QStringLiteral("ZÁRÓ")), p + 1 == pages.size() ? 1 : 0) << where;
        }
        // Items 1-24 on page 1, 25-51 on page 2, the rest on page 3; each at its band's place.
        for (int i = 1; i <= c.items; ++i) {
            // The same split as the cases: item 25 is band 0 on page 2 and item 52 is band 0 on
            // page 3.
            const int page = i <= 24 ? 0 : i <= 51 ? 1 : 2;
            const int band = i <= 24 ? i - 1 : i <= 51 ? i - 25 : i - 52;
            const Trace t = trace(pages[static_cast<size_t>(page)]);
            const auto* item = t.find(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')));
            ASSERT_NE(item, nullptr) << what << ": item " << i;
            // The item field sits at left 100 of its band, so its baseline starts at x 100 on
            // every page.
            EXPECT_EQ(item->baseline.x(), 100);
            const auto* head = t.find(QStringLiteral("FEJ"));
            ASSERT_NE(head, nullptr);
            // Same font, so the item's baseline lies (band top + 10) where the header's lies at 50.
            EXPECT_EQ(item->baseline.y() - head->baseline.y(), 200 + band * 100 + 10 - 50) << what << ": item " << i;
        }
    }
}

// Runs each item count with and without a PDF target, so the page breaks of the PDF can be
// compared with the paper run.
TEST(LayoutHolder, ThePdfHoldsThePagesAsPrinted) {
    // The footer of the paged layout lies at 2700, below a US Letter page at 0.31 points a unit.
    QTemporaryDir dir;
    for (const int items : {24, 52}) {
        std::vector<int> pageCounts;
        for (const bool withPdf : {false, true}) {
            LayoutHolder h;
            h.layout() = pagedLayout();
            // An empty path means no PDF; the named file is written only when withPdf is true.
            const QString pdf = withPdf ? dir.filePath(QStringLiteral("p%1.pdf").arg(items)) : QString();
            ASSERT_TRUE(h.startRun(pdf));
            for (int i = 1; i <= items; ++i) {
                h.set(QStringLiteral("CIKKSZ"), QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')));
                h.drawItemBand();
            }
            h.drawClosingBand();
            QString error;
            ASSERT_TRUE(h.endRun(&error)) << error.toStdString();
            // Collected for both runs so the final check can compare them.
            pageCounts.push_back(h.pageCount());
            if (!withPdf) continue;
            const QByteArray bytes = testsupport::readFile(pdf);
            // The PDF's page objects must equal the holder's own page count, 1 for 24 items and 3
            // for 52.
            EXPECT_EQ(pdfPages(bytes), h.pageCount()) << items;
            QProcess text;
            // The PDF text extraction proves the footer and every item are real text on the page
            // and not only shapes.
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            ASSERT_TRUE(text.waitForFinished(30000));
            const QString shown = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(shown.contains(QStringLiteral("LÁB"))) << "the footer is on the PDF page";
            for (int i = 1; i <= items; ++i)
                EXPECT_TRUE(shown.contains(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
            // The A4 paper at 0.31 points a unit.
            EXPECT_TRUE(QString::fromLatin1(bytes).contains(
                QRegularExpression(QStringLiteral("/MediaBox \\[0 0 651(\\.0*)? 921(\\.0*)?\\]"))));
        }
        // Ticking "PDF" does not move the page breaks of the paper copy.
        EXPECT_EQ(pageCounts, (std::vector<int>{items == 24 ? 1 : 3, items == 24 ? 1 : 3})) << items;
    }
}

// Runs every combination of payment method 1 or 2 and line bars off or on over a two-band layout
// that uses the @UJLAP and @IFNOTKP special names.
TEST(LayoutHolder, SpecialNamesAndLineBars) {
    for (const int method : {1, 2}) {
        for (const bool bars : {false, true}) {
            LayoutHolder h;
            render::RenderSettings s;
            s.lineBars = bars;
            h.setSettings(s);
            // Drawing order: A relative to the band, then @UJLAP, then B at its absolute place.
            h.layout().sections = {
                Section{QStringLiteral("F"), {}},
                Section{QStringLiteral("T"),
                        {txt(100, 10, QStringLiteral("A")), txt(0, 0, QString(), QStringLiteral("@UJLAP")), txt(100, 20, QStringLiteral("B")),
                         txt(100, 30, QStringLiteral("Csak átutalásnál"), QStringLiteral("@IFNOTKP")), line(100, 200, 900, 200, 5),
                         line(50, 300, 51, 700, 4)}},
            };
            // Set before startRun, so both bands see the same method.
            h.setPaymentMethod(method);
            ASSERT_TRUE(h.startRun({}));
            h.drawItemBand(); // opens page 1 at 0 (no header)
            h.drawItemBand();
            ASSERT_TRUE(h.endRun());
            ASSERT_EQ(h.documents().size(), 1u);
            const Trace t = trace(h.documents()[0].pages.at(0));
            // A draws once per band in both combinations, as does B; ASSERT stops the combination
            // before the position checks if either is missing.
            ASSERT_EQ(t.count(QStringLiteral("A")), 2);
            ASSERT_EQ(t.count(QStringLiteral("B")), 2);
            // Compares each B with the first B's baseline to half a unit, so two matches mean both
            // bands drew B at one absolute height.
            const auto as = std::count_if(t.texts.begin(), t.texts.end(), [&](const auto& x) {
                return x.text == QLatin1String("B") && std::abs(x.baseline.y() - t.find(QStringLiteral("B"))->baseline.y()) < 0.5;
            });
            EXPECT_EQ(as, 2) << "after @UJLAP both bands draw B at the same absolute place";
            EXPECT_EQ(t.count(QStringLiteral("Csak átutalásnál")), method == 1 ? 0 : 2) << method;
            if (bars) {
                // The level line of width 5 at (100, 200)-(900, 200) is the bar (100, 200)-(900, 205),
                // relative to the band base (0 after @UJLAP).
                const auto bar = std::find_if(t.rects.begin(), t.rects.end(), [](const auto& r) { return r.filled && r.rect.left() == 100; });
                ASSERT_NE(bar, t.rects.end());
                // A width-5 line becomes a filled bar five units thick below its line: from (100,
                // 200) to (900, 205).
                EXPECT_EQ(bar->rect.toRect(), QRect(QPoint(100, 200), QPoint(900, 205)));
                EXPECT_TRUE(std::any_of(t.rects.begin(), t.rects.end(), [](const auto& r) {
                    return r.filled && r.rect.toRect() == QRect(QPoint(50, 300), QPoint(55, 700));
                })) << "an upright line grows to the right";
                // With bars on, no line primitive is left at all, the upright line included.
                EXPECT_TRUE(t.lines.empty());
            } else {
                // Without bars the level line is drawn as the exact line from its element, and
                // nothing filled appears.
                EXPECT_TRUE(std::any_of(t.lines.begin(), t.lines.end(), [](const QLineF& l) { return l == QLineF(100, 200, 900, 200); }));
                EXPECT_TRUE(std::none_of(t.rects.begin(), t.rects.end(), [](const auto& r) { return r.filled; }));
            }
        }
    }
}

// Bands without elements must not advance the page, and a layout without sections still yields one
// page.
TEST(LayoutHolder, EmptyBandsAndLayouts) {
    LayoutHolder h;
    h.layout().sections = {Section{QStringLiteral("F"), {}}, Section{QStringLiteral("T"), {}},
                           Section{QStringLiteral("Z"), {txt(100, 0, QStringLiteral("Vége"))}}};
    ASSERT_TRUE(h.startRun({}));
    // A hundred bands of height zero would overflow a page if each took any room.
    for (int i = 0; i < 100; ++i) h.drawItemBand();
    h.drawClosingBand();
    ASSERT_TRUE(h.endRun());
    EXPECT_EQ(h.pageCount(), 1) << "empty item bands take no room";
    EXPECT_EQ(trace(h.documents().at(0).pages.at(0)).count(QStringLiteral("Vége")), 1);

    // No section at all: one blank page, one job.
    LayoutHolder empty;
    // No section at all, yet startRun and endRun still succeed.
    ASSERT_TRUE(empty.startRun({}));
    ASSERT_TRUE(empty.endRun());
    ASSERT_EQ(empty.documents().size(), 1u);
    EXPECT_EQ(empty.documents()[0].pages.size(), 1u);
}

// Runs once with the picture in the picture folder and once with a missing picture, checking both
// the drawing and the cleanup after a failed run.
TEST(LayoutHolder, PicturesAndAMissingPictureFile) {
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // Saved in upper case while the element below names it in lower case behind a Windows path, so
    // the successful run shows the file is found in pictureFolder by its name alone.
    ASSERT_TRUE(logo.save(dir.filePath("LOGO.BMP")));
    for (const bool present : {true, false}) {
        LayoutHolder h;
        render::RenderSettings s;
        s.pictureFolder = dir.path();
        h.setSettings(s);
        Element bmp;
        bmp.kind = Kind::Bitmap;
        // round is the overprint count: the picture is drawn that many times.
        bmp.left = 100, bmp.top = 100, bmp.right = 500, bmp.bottom = 300, bmp.round = 3;
        // The missing case names a file that is not in the folder.
        bmp.text = present ? QStringLiteral("C:\\KEPEK\\logo.bmp") : QStringLiteral("nincs.bmp");
        h.layout().sections = {Section{QStringLiteral("F"), {bmp}}};
        const QString pdf = dir.filePath("kep.pdf");
        ASSERT_TRUE(h.startRun(pdf));
        h.drawItemBand();
        QString error;
        EXPECT_EQ(h.endRun(&error), present) << error.toStdString();
        if (present) {
            ASSERT_EQ(h.documents().size(), 1u);
            const Trace t = trace(h.documents()[0].pages[0]);
            // Three overprints give three image draws over the 400 by 200 box.
            ASSERT_EQ(t.images.size(), 3u) << "drawn `round` times";
            // Each overprint is shifted one unit right and down, so the third starts at (100 + 2,
            // 100 + 2).
            EXPECT_EQ(t.images[2].topLeft(), QPointF(102, 102));
            EXPECT_TRUE(QFile::exists(pdf));
            // Removed here so the missing-picture run, which comes second, can prove it wrote no
            // PDF of its own.
            QFile::remove(pdf);
        } else {
            EXPECT_EQ(error, "A(z) \"nincs.bmp\" kép nem olvasható be, a nyomtatás megszakadt.");
            EXPECT_FALSE(QFile::exists(pdf)) << "a broken run leaves no PDF";
            // Only the saved logo is left, hidden files included, so a failed run removed whatever
            // it wrote.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"LOGO.BMP"}) << "nor a temporary file";
        }
    }
}

// An overprint count set in memory (the designer, an import) is bounded as the file's is: a
// picture is never drawn more than kMaxOverprint times, on paper and on the designer's screen.
TEST(LayoutHolder, OverprintsAreBounded) {
    // The picture is passed directly to paintElement, so no file or holder is involved.
    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(Qt::red);
    Element bmp;
    bmp.kind = Kind::Bitmap;
    // A count far above kMaxOverprint, to show the bound applies to the element itself.
    bmp.left = 100, bmp.top = 100, bmp.right = 500, bmp.bottom = 300, bmp.round = 100000;
    Trace t;
    TraceDevice device(t);
    QPainter p(&device);
    render::paintElement(p, bmp, QString(), 1.0, false, &logo);
    p.end();
    // One image per overprint, so the count of recorded images is the number of draws.
    EXPECT_EQ(static_cast<int>(t.images.size()), layout::kMaxOverprint);
}

// Prints Hungarian accented letters in the three base families and checks that the PDF embeds each
// font and maps every glyph back to its character.
TEST(LayoutHolder, PdfEmbedsFontsWithEveryHungarianLetter) {
    QTemporaryDir dir;
    const QString accents = QStringLiteral("Árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP őŐűŰ");
    LayoutHolder h;
    Element times = txt(100, 100, accents);
    times.fontName = QStringLiteral("Times New Roman");
    Element helvetica = txt(100, 200, accents);
    helvetica.fontName = QStringLiteral("Helvetica");
    helvetica.style = Bold;
    Element courier = field(100, 300, QStringLiteral("PNEV1"));
    courier.fontName = QStringLiteral("Courier New");
    courier.style = Underline;
    // The header holds two accent lines and the underlined Courier field; the item band prints
    // MEGN, so 110 bands spread over three pages.
    h.layout().sections = {Section{QStringLiteral("F"), {times, helvetica, courier}}, Section{QStringLiteral("T"), {field(100, 0, QStringLiteral("MEGN"))}}};
    const QString pdf = dir.filePath("ekezet.pdf");
    ASSERT_TRUE(h.startRun(pdf));
    h.set(QStringLiteral("PNEV1"), QStringLiteral("Őrző Űrhajó Kft."));
    // Each item's text carries ő and ű, so the item font's map must hold them too.
    for (int i = 0; i < 110; ++i) {
        h.set(QStringLiteral("MEGN"), QStringLiteral("tétel %1 ő ű").arg(i));
        h.drawItemBand();
    }
    h.drawClosingBand();
    QString error;
    ASSERT_TRUE(h.endRun(&error)) << error.toStdString();

    const QByteArray bytes = testsupport::readFile(pdf);
    // Setting KEEP_PDF to a path keeps a copy of the PDF for inspection.
    if (qEnvironmentVariableIsSet("KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("KEEP_PDF"));
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    // 110 item bands take three pages in this layout.
    EXPECT_EQ(pdfPages(bytes), 3);
    EXPECT_TRUE(QString::fromLatin1(bytes).contains(QRegularExpression(QStringLiteral("/MediaBox \\[0 0 651(\\.0*)? 921(\\.0*)?\\]"))))
        << "the A4 paper at 0.31 points a unit";
    // The three base fonts are embedded TrueType families installed here.
    EXPECT_GE(bytes.count("/FontFile2"), 3);
    // PDF font names carry no spaces, so the family is searched with its spaces removed.
    for (const auto base : {render::BaseFont::Times, render::BaseFont::Helvetica, render::BaseFont::Courier})
        EXPECT_TRUE(bytes.contains(render::familyOf(base).remove(QLatin1Char(' ')).toLatin1())) << render::familyOf(base).toStdString();
    // Every Hungarian letter drawn maps back to its character in the font that drew it.
    const auto maps = toUnicodeMaps(bytes);
    // Exactly three embedded fonts carry a ToUnicode map.
    ASSERT_EQ(maps.size(), 3);
    for (const auto& map : maps)
        for (const char* code : {"<0151>", "<0150>", "<0170>", "<00F3>"}) EXPECT_TRUE(map.contains(code)) << code << map.constData();
    // The Courier field prints only the buyer's name, which has Ő, Ű, ő and ó but no ű, so only
    // the two accent-line fonts map ű.
    EXPECT_EQ(std::count_if(maps.begin(), maps.end(), [](const QByteArray& m) { return m.contains("<0171>"); }), 2)
        << "ű is drawn in the two accent lines, not in the buyer's name";

    // The external checks run only when pdftotext or pdfinfo can be found on the path.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(accents)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Őrző Űrhajó Kft."))) << text.toStdString();
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
    }
}

namespace {

// Stands in for the print engine's Format: templates with {MEZO} and {NAME} placeholders; other
// masks print the value (the test enters amounts already in their printed 14-character form).
QString sampleFormat(const LayoutHolder& h, const QString& value, const QString& mask) {
    // Masks that do not start with {TXT} after trimming pass the value through unchanged, which is
    // how the amounts print as given.
    if (!mask.trimmed().startsWith(QLatin1String("{TXT}"))) return value;
    // A value of {HIDE} blanks the whole template, as CIMLETKER does in the sample invoice.
    if (value == QLatin1String("{HIDE}")) return {};
    // mid(5) drops the five characters of the {TXT} prefix.
    QString text = mask.trimmed().mid(5);
    // Everything from {FMT} on is cut off, so it never reaches the printed text.
    const qsizetype fmt = text.indexOf(QLatin1String("{FMT}"));
    if (fmt >= 0) text = text.left(fmt);
    // Placeholders are upper-case letters, digits and underscores in braces; e.g. "{TXT}Total
    // {MEZO} {PENZNEM}{FMT}x" with value "10" and PENZNEM "EUR" prints "Total 10 EUR".
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Z0-9_]+)\\}"));
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // MEZO stands for the field's own value; any other name is read from the holder's table,
        // so an unset name prints a single blank.
        out += m.captured(1) == QLatin1String("MEZO") ? value : h.lookup(m.captured(1));
        last = m.capturedEnd();
    }
    // Text after the last placeholder is appended unchanged.
    return out + text.mid(last);
}

// Formats an amount in the 14-character form the invoice expects: decimal comma, dot thousands
// separators, right-aligned.
QString amount(double v) {
    // The sign is handled at the end, so separators are placed in the digits only.
    QString s = QString::number(std::abs(v), 'f', 2);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    // Walks left from the comma in steps of three: 123456,78 gets a dot at index 3, giving
    // 123.456,78, and the loop stops before inserting at index 0.
    for (qsizetype i = s.indexOf(QLatin1Char(',')) - 3; i > 0; i -= 3) s.insert(i, QLatin1Char('.'));
    // -500 becomes "-500,00" padded to 14; longer results are not cut, and 125432098.77 fills
    // exactly 14 characters.
    return ((v < 0 ? QStringLiteral("-") : QString()) + s).rightJustified(14, QLatin1Char(' '));
}

// Draws the shipped invoice layout with a full set of values, as the print engine fills them.
void printSampleInvoice(LayoutHolder& h, int lines, int paymentMethod, const QString& pdf) {
    // Shared by load, startRun and endRun; each ASSERT reports it and ends this helper.
    QString error;
    // Loads the layout from the source tree, so the test checks the layout file as it is kept with
    // the sources.
    ASSERT_TRUE(h.load(QStringLiteral(BILVORA_SOURCE_DIR "/data/SZLA.FRM"), {}, &error)) << error.toStdString();
    // Captures h by reference, so placeholders look up the values set at the time each field is
    // drawn.
    h.setFormatter([&h](const QString& v, const QString& m) { return sampleFormat(h, v, m); });
    h.setPaymentMethod(paymentMethod);
    ASSERT_TRUE(h.startRun(pdf, &error)) << error.toStdString();
    const std::vector<std::pair<const char*, QString>> head = {
        {"FOCIM", QStringLiteral("SZÁMLA")}, {"STORNO", QStringLiteral(" ")},
        {"PLDSTR", QStringLiteral("ELSŐ, EREDETI PÉLDÁNY")}, {"SZLASZAM", QStringLiteral("A000123")},
        {"SZNEV1", QStringLiteral("Őrségi Űrtechnika Kereskedelmi Kft.")}, {"SZNEV2", QStringLiteral("9941 Őriszentpéter, Városszer utca 112.")},
        {"SZNEV3", QStringLiteral("Tel.: +36 94 555 123, info@orsegi-urtechnika.hu")},
        {"SZNEV4", QStringLiteral("OTP Bank 11747006-20123456-00000000")}, {"SZNEV5", QStringLiteral("12345678-2-18")},
        {"EUADOSZSTR", QStringLiteral("Közösségi adószám:")}, {"SZEUADOSZF", QStringLiteral("HU12345678")},
        {"PNEV1", QStringLiteral("Kiss Árvíztűrő és Tükörfúrógép Bt.")}, {"PNEV2", QStringLiteral("Ügyintéző: Nagy Ödön")},
        {"IRSZ", QStringLiteral("1117")}, {"VAROS", QStringLiteral("Budapest")}, {"CIM", QStringLiteral("Október huszonharmadika utca 18. II/4.")},
        {"ADOSZ", QStringLiteral("87654321-2-43")}, {"EUADSZFULL", QStringLiteral("Közösségi adószám: HU87654321")},
        {"PKOD", QStringLiteral("V-0042")}, {"FIZMOD", QStringLiteral("Átutalás")}, {"SZLATELJ", QStringLiteral("2026.12.14")},
        {"SZLAKELT", QStringLiteral("2026.12.16")}, {"SZLAHATI", QStringLiteral("2026.12.31")}, {"PENZNEM", QStringLiteral("EUR")},
        {"ARFOLY", QStringLiteral("(1 EUR = 389.12 HUF)")}, {"SZNETTO", amount(123456.78)}, {"SZAFA", amount(33333.33)},
        {"SZBRUTTO", amount(156790.11)}, {"SZFIZET", amount(156790.11)}, {"CIMLETKER", QStringLiteral("{HIDE}")},
        {"DKAFA0", QStringLiteral("27%")}, {"DALAP0", amount(100000)}, {"DAFA0", amount(27000)}, {"DBRUTTO0", amount(127000)},
        {"DKAFA1", QStringLiteral("5%")}, {"DALAP1", amount(20000)}, {"DAFA1", amount(1000)}, {"DBRUTTO1", amount(21000)},
        {"DKAFA2", QStringLiteral("Tárgyi adómentes")}, {"DALAP2", amount(3456.78)}, {"DAFA2", amount(0)}, {"DBRUTTO2", amount(3456.78)},
        {"DAFAJM", QStringLiteral("Tárgyi adómentes")}, {"MEGJ1", QStringLiteral("Szállítás: 2026.12.14, saját gépkocsival")},
        {"AZAZ", QStringLiteral("Egyszázötvenhatezer-hétszázkilencven")},
        {"AFTS_SZAFA", QStringLiteral("  12.970.833,00")},
    };
    // Header values are set after startRun and before any band is drawn.
    for (const auto& [name, value] : head) h.set(QString::fromLatin1(name), value);
    for (int i = 1; i <= lines; ++i) {
        h.set(QStringLiteral("CIKKSZ"), QStringLiteral("ŐR-%1").arg(10000 + i));
        // The item text is cut to 38 characters.
        h.set(QStringLiteral("MEGN"), QStringLiteral("Űrhajócsavar M8×40 horganyzott, tűzőgép %1").arg(i).left(38));
        h.set(QStringLiteral("TERMJELZ"), QStringLiteral("7318.15"));
        h.set(QStringLiteral("MENNYIS"), QStringLiteral("12345,00"));
        h.set(QStringLiteral("MEEGYS"), QStringLiteral("doboz"));
        h.set(QStringLiteral("EGYSAR"), amount(1234567.89));
        h.set(QStringLiteral("NETTO"), amount(98765432.10));
        h.set(QStringLiteral("AFA"), QStringLiteral("27"));
        h.set(QStringLiteral("AFAERT"), amount(26666666.67));
        h.set(QStringLiteral("BRUTTO"), amount(125432098.77));
        h.drawItemBand();
    }
    // Called before the closing band, as in the paging test.
    h.ensureLines(1);
    h.drawClosingBand();
    ASSERT_TRUE(h.endRun(&error)) << error.toStdString();
}

} // namespace

// Prints the sample invoice with 3 and 100 lines and checks that no two texts on a page overlap,
// nothing leaves the page, and the transfer note prints only on the last page.
TEST(DefaultInvoiceLayout, NothingOverlapsAndAHundredLinesTakeThreePages) {
    QTemporaryDir dir;
    for (const int lines : {3, 100}) {
        LayoutHolder h;
        const QString pdf = dir.filePath(QStringLiteral("szla%1.pdf").arg(lines));
        printSampleInvoice(h, lines, 2, pdf);
        // Three lines fit one page; a hundred take three.
        EXPECT_EQ(h.pageCount(), lines == 3 ? 1 : 3) << lines;
        EXPECT_EQ(pdfPages(testsupport::readFile(pdf)), h.pageCount());
        int page = 0;
        for (const auto& d : h.documents())
            for (const auto& p : d.pages) {
                ++page;
                const Trace t = trace(p);
                // Renders each page at half size into a 1050 by 1485 image, half the 2100 by 2970
                // device.
                if (qEnvironmentVariableIsSet("KEEP_PNG")) { // to look at the pages: KEEP_PNG=<folder>
                    QImage image(1050, 1485, QImage::Format_RGB32);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.scale(0.5, 0.5);
                    painter.drawPicture(0, 0, *p);
                    painter.end();
                    image.save(qEnvironmentVariable("KEEP_PNG") + QStringLiteral("/szla%1-%2.png").arg(lines).arg(page));
                }
                std::vector<std::pair<QString, QRectF>> boxes;
                for (const auto& x : t.texts) {
                    if (x.text.trimmed().isEmpty()) continue;
                    // Measured with the font the engine recorded, so each box follows the text's
                    // real size.
                    const QFontMetricsF fm(x.font);
                    // Leading blanks of right-aligned amounts are room, not ink.
                    const qsizetype blanks = x.text.size() - QString(x.text).remove(QRegularExpression(QStringLiteral("^ +"))).size();
                    const double left = x.baseline.x() + fm.horizontalAdvance(x.text.left(blanks));
                    // The box runs from ascent above to descent below the baseline, trimmed one
                    // unit at top and bottom, so lines that only touch do not count as
                    // overlapping.
                    const QRectF box(left, x.baseline.y() - fm.ascent() + 1, fm.horizontalAdvance(x.text.trimmed()), fm.ascent() + fm.descent() - 2);
                    // Each text is compared with every earlier text on the same page.
                    for (const auto& [other, b] : boxes)
                        EXPECT_FALSE(box.intersects(b)) << lines << " lines, page " << page << ": \"" << x.text.toStdString()
                                                        << "\" overlaps \"" << other.toStdString() << "\"";
                    // The right edge may not pass 1974 nor the bottom 2970 units.
                    EXPECT_LE(box.right(), 1974) << x.text.toStdString() << " runs off the PDF page";
                    EXPECT_LE(box.bottom(), 2970) << x.text.toStdString();
                    boxes.emplace_back(x.text, box);
                }
                // The note appears once, on the last page only.
                EXPECT_EQ(t.count(QStringLiteral("Kérjük, a fizetendő összeget a fenti bankszámlára")), page == h.pageCount() ? 1 : 0);
            }
    }
    // A cash invoice leaves the transfer note out.
    LayoutHolder cash;
    // Payment method 1 with no PDF path.
    printSampleInvoice(cash, 3, 1, {});
    // The note's closing word is missing from the cash invoice's single page.
    EXPECT_EQ(trace(cash.documents().at(0).pages.at(0)).count(QStringLiteral("feltüntetve.")), 0);
}

// Prints the shipped envelope layout with one item band and checks the address order, its place
// and the sender lines.
TEST(DefaultEnvelopeLayout, OneItemBandAddressesTheEnvelope) {
    LayoutHolder h;
    QString error;
    // Loaded from the source tree like the invoice layout.
    ASSERT_TRUE(h.load(QStringLiteral(BILVORA_SOURCE_DIR "/data/BORI.FRM"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(h.startRun({}));
    // The order in which the address lines must read from top to bottom, with values at the same
    // positions.
    const QStringList order = {"PNEV1", "PNEV2", "VAROS", "CIM", "IRSZ"};
    const QStringList values = {"Kiss Árvíztűrő és Tükörfúrógép Bt.", "Ügyintéző: Nagy Ödön", "Budapest", "Október huszonharmadika utca 18.", "1117"};
    for (int i = 0; i < order.size(); ++i) h.set(order[i], values[i]);
    for (int i = 1; i <= 3; ++i) h.set(QStringLiteral("SZNEV%1").arg(i), QStringLiteral("Szállító sor %1 ŐŰ").arg(i));
    h.drawItemBand();
    ASSERT_TRUE(h.endRun(&error)) << error.toStdString();
    ASSERT_EQ(h.documents().size(), 1u);
    ASSERT_EQ(h.documents()[0].pages.size(), 1u);
    const auto& page = h.documents()[0].pages[0];
    if (qEnvironmentVariableIsSet("KEEP_PNG")) {
        // A 1100 by 600 image at half scale shows the top-left 2200 by 1200 units of the page.
        QImage image(1100, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.5, 0.5);
        painter.drawPicture(0, 0, *page);
        painter.end();
        image.save(qEnvironmentVariable("KEEP_PNG") + QStringLiteral("/bori.png"));
    }
    const Trace t = trace(page);
    // Each value must lie lower than the previous, starting from the top of the page.
    double lastY = 0;
    for (const auto& v : values) {
        const auto* x = t.find(v);
        ASSERT_NE(x, nullptr) << v.toStdString();
        EXPECT_GT(x->baseline.y(), lastY) << "the address reads top down: name, town, street, postcode";
        // Every address line starts at x 1000 or further right.
        EXPECT_GE(x->baseline.x(), 1000) << "the address stands in the right half";
        lastY = x->baseline.y();
    }
    // Each of the three sender lines prints exactly once.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.count(QStringLiteral("Szállító sor %1 ŐŰ").arg(i)), 1);
}
