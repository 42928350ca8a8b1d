// Printing a 100-line invoice (three pages) with the shipped layout through the layout holder, onto
// the page recorder alone and onto the recorder and the PDF together, against drawing the same
// texts, lines and frames directly with QPainter onto the same targets (QPicture pages; a US
// Letter QPdfWriter into a file) in the same run. The direct drawing gets everything worked out
// beforehand (formatted texts, fonts, positions), so the ratio is the holder's own cost.
//
//   bench_print [--smoke] [--reps=N]
//
// The output ends with the line
//   print: pages=3 recorder_ratio=R1 pdf_ratio=R2
#include "Format.h"
#include "RenderHolder.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Number of item lines each run prints; with the shipped layout they fill three pages, which main
// checks through its exit status.
constexpr int kLines = 100;

// Two decimals, padded on the left to 12 characters: 1270000 becomes "1270000.00" (10 characters)
// with two leading spaces, while 105332400 becomes "105332400.00", already 12 characters and left
// unpadded; longer results are not cut.
QString amount(double v) { return QString::number(v, 'f', 2).rightJustified(12, QLatin1Char(' ')); }

// The values the print engine enters for a EUR invoice, and its lines.
void fillHeader(render::LayoutHolder& h) {
    const std::pair<const char*, QString> head[] = {
        {"FOCIM", QStringLiteral("SZÁMLA")}, {"STORNO", QStringLiteral(" ")}, {"PLDSTR", QStringLiteral("ELSÖ, EREDETI PÉLDÁNY")},
        {"SZLASZAM", QStringLiteral("0001002")}, {"SZNEV1", QStringLiteral("Őrség Ültetvény- és Gyümölcsfeldolgozó Kft.")},
        {"SZNEV2", QStringLiteral("9941 Őriszentpéter, Űrhajós utca 12.")}, {"SZNEV3", QStringLiteral("Telefon: +36 94 428 123")},
        {"SZNEV4", QStringLiteral("OTP Bank 11747006-20123456-00000000")}, {"SZNEV5", QStringLiteral("12345678-2-18")},
        {"PNEV1", QStringLiteral("Hűtőgép- és Űrtechnikai Gyártó Zrt. Győr")}, {"PNEV2", QStringLiteral("Beszerzési osztály")},
        {"IRSZ", QStringLiteral("9700")}, {"VAROS", QStringLiteral("Szombathely")}, {"CIM", QStringLiteral("Fő utca 112.")},
        {"ADOSZ", QStringLiteral("87654321-2-18")}, {"PKOD", QStringLiteral("P00123")}, {"FIZMOD", QStringLiteral("Átutalás/Bank")},
        {"SZLATELJ", QStringLiteral("2026.02.20")}, {"SZLAKELT", QStringLiteral("2026.02.20")}, {"SZLAHATI", QStringLiteral("2026.03.05")},
        {"PENZNEM", QStringLiteral("EUR")}, {"ARFOLY", QStringLiteral("(1 EUR = 390.12 HUF)")},
        {"SZNETTO", amount(1000000)}, {"SZAFA", amount(270000)}, {"SZBRUTTO", amount(1270000)}, {"SZFIZET", amount(1270000)},
        {"CIMLETKER", QStringLiteral("{HIDE}")}, {"DKAFA0", QStringLiteral("27%")}, {"DALAP0", amount(1000000)},
        {"DAFA0", amount(270000)}, {"DBRUTTO0", amount(1270000)}, {"AFT_DAFA0", amount(105332400)},
        {"AZAZ", QStringLiteral("Egymillió-kettőszázhetvenezer")}, {"AFTS_SZAFA", amount(105332400)},
    };
    // Names are plain ASCII keys, so they are turned into QString as Latin-1.
    for (const auto& [name, value] : head) h.set(QString::fromLatin1(name), value);
}

// Only CIKKSZ and MEGN change with i; the other fields get the same values on every line, so each
// item band formats the same amounts.
void fillLine(render::LayoutHolder& h, int i) {
    h.set(QStringLiteral("CIKKSZ"), QStringLiteral("C%1").arg(i));
    h.set(QStringLiteral("MEGN"), QStringLiteral("Őszibarack-ültetvény gondozása %1").arg(i));
    h.set(QStringLiteral("TERMJELZ"), QStringLiteral("0113 10"));
    h.set(QStringLiteral("MENNYIS"), amount(2));
    h.set(QStringLiteral("MEEGYS"), QStringLiteral("óra"));
    h.set(QStringLiteral("EGYSAR"), amount(5000));
    h.set(QStringLiteral("NETTO"), amount(10000));
    h.set(QStringLiteral("AFA"), QStringLiteral("27"));
    h.set(QStringLiteral("AFAERT"), amount(2700));
    h.set(QStringLiteral("BRUTTO"), amount(12700));
}

// One print run through the holder; the pages it recorded.
std::vector<render::Page> holderRun(render::LayoutHolder& h, const QString& pdf) {
    // Filled by startRun or endRun when they fail; qFatal then stops the benchmark rather than
    // timing a broken run.
    QString error;
    // An empty path, as the timed recorder-only runs in main pass, starts the run without a PDF
    // target.
    if (!h.startRun(pdf, &error)) qFatal("%s", qPrintable(error));
    fillHeader(h);
    for (int i = 1; i <= kLines; ++i) {
        // The line's fields must be set before its band is drawn, since drawItemBand draws from
        // the values currently held.
        fillLine(h, i);
        h.drawItemBand();
    }
    h.ensureLines(1);
    h.drawClosingBand();
    if (!h.endRun(&error)) qFatal("%s", qPrintable(error));
    std::vector<render::Page> pages;
    // All documents' pages are joined in their stored order into one flat list.
    for (const auto& d : h.documents()) pages.insert(pages.end(), d.pages.begin(), d.pages.end());
    return pages;
}

// ---- The direct drawing: what the holder drew, read back from its pages, drawn again --------------

struct Op {
    // One recorded drawing step; Text uses text, at, font and pdfAt, while Line and Rect use at,
    // to and width.
    enum Kind { Text, Line, Rect } kind;
    QString text;
    QPointF at;     // recorder: the text's baseline; line start; rectangle corner
    QPointF to;     // line end; rectangle's other corner
    // Text steps store 0 here; only lines and frames read the width.
    qreal width = 1;
    // -1 for lines and frames, which have no font.
    int font = -1;  // index into the fonts
    // Left empty while tracing and filled in by directFrom once the PDF font's ascent is known.
    QPointF pdfAt;  // the text's baseline on the PDF page
};
// Parallel vectors: the same index gives a recorder font and the font to use for it on the PDF.
struct Fonts {
    std::vector<QFont> recorder, pdf;
};

// A paint engine that only records: replaying a QPicture through it turns each text, line, frame
// and shape into an Op instead of pixels.
class TraceEngine : public QPaintEngine {
public:
    TraceEngine(std::vector<Op>& ops, Fonts& fonts, const QHash<QString, QFont>& pdfOf)
        : QPaintEngine(QPaintEngine::AllFeatures), ops_(ops), fonts_(fonts), pdfOf_(pdfOf) {}
    // Both report success so that QPainter accepts the device and the replay goes on.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override {
        // Only the pen width is kept; later lines and frames carry the width current when they
        // were drawn.
        if (s.state() & QPaintEngine::DirtyPen) pen_ = s.pen().widthF();
    }
    // Pixmaps are ignored and so never reach the direct drawing.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QFont f = item.font();
        // Linear search over the fonts seen so far; a font is only appended when not found, so
        // each font appears once.
        int index = -1;
        for (size_t i = 0; i < fonts_.recorder.size(); ++i)
            if (fonts_.recorder[i] == f) index = static_cast<int>(i);
        if (index < 0) {
            index = static_cast<int>(fonts_.recorder.size());
            fonts_.recorder.push_back(f);
            // The PDF font is looked up by the recorder font's key; a font missing from the map is
            // used unchanged on the PDF.
            fonts_.pdf.push_back(pdfOf_.value(f.key(), f));
        }
        // p is the text's baseline origin as given by QPainter.
        ops_.push_back({Op::Text, item.text(), p, {}, 0, index, {}});
    }
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i) ops_.push_back({Op::Line, {}, l[i].p1(), l[i].p2(), pen_, -1, {}});
    }
    void drawLines(const QLine* l, int n) override {
        for (int i = 0; i < n; ++i) ops_.push_back({Op::Line, {}, l[i].p1(), l[i].p2(), pen_, -1, {}});
    }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i) ops_.push_back({Op::Rect, {}, r[i].topLeft(), r[i].bottomRight(), pen_, -1, {}});
    }
    void drawRects(const QRect* r, int n) override {
        for (int i = 0; i < n; ++i) ops_.push_back({Op::Rect, {}, r[i].topLeft(), r[i].bottomRight(), pen_, -1, {}});
    }
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
        // A two-point polyline is kept as a line; any other polygon is reduced to its bounding
        // rectangle and later drawn as an unfilled frame.
        if (mode == PolylineMode && n == 2) ops_.push_back({Op::Line, {}, p[0], p[1], pen_, -1, {}});
        else {
            const QRectF r = QPolygonF(QList<QPointF>(p, p + n)).boundingRect();
            ops_.push_back({Op::Rect, {}, r.topLeft(), r.bottomRight(), pen_, -1, {}});
        }
    }
    void drawPath(const QPainterPath& p) override {
        // Paths are likewise recorded as their bounding rectangle.
        const QRectF r = p.boundingRect();
        ops_.push_back({Op::Rect, {}, r.topLeft(), r.bottomRight(), pen_, -1, {}});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    std::vector<Op>& ops_;
    Fonts& fonts_;
    const QHash<QString, QFont>& pdfOf_;
    qreal pen_ = 1;
};

// A paint device backed by TraceEngine, reporting 2100 by 2970 units on 210 by 297 mm, i.e. 10
// units per millimetre.
class TraceDevice : public QPaintDevice {
public:
    TraceDevice(std::vector<Op>& ops, Fonts& fonts, const QHash<QString, QFont>& pdfOf) : engine_(ops, fonts, pdfOf) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 2100;
        case PdmHeight: return 2970;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        // The remaining metrics, among them the DPI queries, answer 96.
        default: return 96;
        }
    }

private:
    // Mutable because paintEngine is const yet must hand out a non-const engine.
    mutable TraceEngine engine_;
};

// The whole direct drawing: one Op list per page, sharing one font table.
struct Direct {
    std::vector<std::vector<Op>> pages;
    Fonts fonts;
};

// The holder's pages as lists of drawing steps, with the PDF font and position of every text.
Direct directFrom(const std::vector<render::Page>& pages, const layout::Layout& l) {
    // Maps each recorder font key to its PDF font; for every Text and Field element the PDF size
    // is 2.5 times the layout size, passed through render::roundEven.
    QHash<QString, QFont> pdfOf;
    l.forEachElement([&](const layout::Element& e) {
        if (e.kind != layout::Kind::Text && e.kind != layout::Kind::Field) return;
        pdfOf.insert(render::recorderFont(e.fontName, e.style, e.fontSize, 1.0).key(),
                     render::pdfFont(e.fontName, e.style, render::roundEven(e.fontSize * 2.5)));
    });
    // One fixed pair besides the layout's elements: Times New Roman at 6 on the recorder becomes
    // Times at 14 on the PDF.
    pdfOf.insert(render::recorderFont(QStringLiteral("Times New Roman"), 0, 6, 1.0).key(),
                 render::pdfFont(QStringLiteral("Times"), 0, 14));
    Direct d;
    // Used only as the paint device for PDF font metrics, at the same 72 dpi as the real writer,
    // so the ascents below match the PDF output.
    QPdfWriter metrics(QStringLiteral("/dev/null"));
    metrics.setResolution(72);
    for (const auto& p : pages) {
        std::vector<Op> ops;
        TraceDevice device(ops, d.fonts, pdfOf);
        QPainter painter(&device);
        // Replaying the page at the origin keeps the recorded coordinates identical to the
        // holder's.
        painter.drawPicture(0, 0, *p);
        painter.end();
        for (Op& op : ops) {
            if (op.kind != Op::Text) continue;
            // Top of the text line: the baseline minus the recorder font's ascent.
            const qreal top = op.at.y() - QFontMetrics(d.fonts.recorder[static_cast<size_t>(op.font)]).ascent();
            // The top is scaled and rounded, shifted by 5, and the PDF font's ascent is added to
            // get back to a baseline, so texts keep their top edge when the font changes between
            // targets.
            op.pdfAt = QPointF(render::roundEven(op.at.x() * render::kPdfFactor) + 5,
                               render::roundEven(top * render::kPdfFactor) + 5 +
                                   QFontMetricsF(d.fonts.pdf[static_cast<size_t>(op.font)], &metrics).ascent());
        }
        d.pages.push_back(std::move(ops));
    }
    return d;
}

// Draws one page onto the recorder; pen and font are set again for every step, and line widths
// below 1 are raised to 1.
void drawRecorder(QPainter& p, const std::vector<Op>& ops, const Fonts& fonts) {
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Op& op : ops) {
        switch (op.kind) {
        case Op::Text:
            p.setFont(fonts.recorder[static_cast<size_t>(op.font)]);
            p.setPen(Qt::black);
            p.drawText(op.at, op.text);
            break;
        case Op::Line:
            p.setPen(QPen(Qt::black, std::max<qreal>(1, op.width), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(op.at, op.to);
            break;
        case Op::Rect:
            p.setPen(QPen(Qt::black, std::max<qreal>(1, op.width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(op.at, op.to));
            break;
        }
    }
}

// Draws one page onto the PDF with a fixed 1-point pen; lines and frames are scaled by kPdfFactor,
// texts go to their precomputed pdfAt.
void drawPdf(QPainter& p, const std::vector<Op>& ops, const Fonts& fonts) {
    constexpr qreal k = render::kPdfFactor;
    for (const Op& op : ops) {
        switch (op.kind) {
        case Op::Text:
            p.setFont(fonts.pdf[static_cast<size_t>(op.font)]);
            p.setPen(Qt::black);
            p.drawText(op.pdfAt, op.text);
            break;
        case Op::Line:
            p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(op.at * k, op.to * k);
            break;
        case Op::Rect:
            p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(op.at * k, op.to * k));
            break;
        }
    }
}

// With an empty path only QPicture pages are made; otherwise each page is also drawn into a
// Letter-sized, margin-free PDF at 72 dpi through a QSaveFile.
std::vector<render::Page> directRun(const Direct& d, const QString& pdf) {
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter pdfPainter;
    if (!pdf.isEmpty()) {
        file = std::make_unique<QSaveFile>(pdf);
        if (!file->open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(pdf));
        writer = std::make_unique<QPdfWriter>(file.get());
        writer->setResolution(72);
        writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // Beginning the painter opens the first PDF page, so newPage is only called from the
        // second page on.
        pdfPainter.begin(writer.get());
    }
    std::vector<render::Page> pages;
    for (size_t i = 0; i < d.pages.size(); ++i) {
        auto page = std::make_shared<QPicture>();
        QPainter p(page.get());
        drawRecorder(p, d.pages[i], d.fonts);
        p.end();
        pages.push_back(std::move(page));
        if (writer) {
            if (i > 0) writer->newPage();
            drawPdf(pdfPainter, d.pages[i], d.fonts);
        }
    }
    if (writer) {
        // The painter is ended and the writer released before commit, so the file is fully written
        // when it replaces the target.
        pdfPainter.end();
        writer.reset();
        if (!file->commit()) qFatal("cannot write %s", qPrintable(pdf));
    }
    return pages;
}

// Wall-clock time of one call to f, in seconds, from a monotonic clock.
template <typename F> double seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy to sort; with an even count the upper of the two middle values is returned, e.g.
// the larger of 2 values; reps is at least 1, so v is never empty here.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so the benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int reps = 31;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else if (std::strncmp(argv[i], "--reps=", 7) == 0) reps = std::max(1, std::atoi(argv[i] + 7));
    }
    // Smoke mode forces 2 repetitions, whatever --reps says and in whatever order the options
    // come.
    if (smoke) reps = 2;

    QTemporaryDir dir;
    const QString holderPdf = dir.filePath(QStringLiteral("holder.pdf"));
    const QString directPdf = dir.filePath(QStringLiteral("direct.pdf"));
    render::LayoutHolder h;
    QString error;
    if (!h.load(QStringLiteral(BILVORA_SOURCE_DIR "/data/SZLA.FRM"), {}, &error)) qFatal("%s", qPrintable(error));
    // Format resolves names it needs through the holder's lookup; the lambdas capture h by
    // reference, and h lives until main returns.
    h.setFormatter([&h](const QString& v, const QString& m) {
        return printing::Format(v, m, [&h](const QString& n) { return h.lookup(n); });
    });
    render::RenderSettings settings;
    // A paper whose PDF page is US Letter (0.31 points a unit), the page of the direct writer.
    settings.paperWidth = 1974;
    // 1974 × 0.31 ≈ 612 and 2554 × 0.31 ≈ 792 points, i.e. 8.5 by 11 inches at 72 points an inch.
    settings.paperHeight = 2554;
    h.setSettings(settings);

    // An untimed run with PDF output; its recorded pages are what the direct drawing is built
    // from.
    const std::vector<render::Page> reference = holderRun(h, holderPdf);
    const int pages = h.pageCount();
    const Direct direct = directFrom(reference, h.layout());
    size_t texts = 0;
    for (const auto& p : direct.pages) texts += static_cast<size_t>(std::count_if(p.begin(), p.end(), [](const Op& o) { return o.kind == Op::Text; }));
    // One untimed direct run also checks that both sides produce the same page count.
    if (directRun(direct, directPdf).size() != static_cast<size_t>(pages)) qFatal("the direct drawing has other pages");

    // Interleaved, so that load from elsewhere falls on both sides alike.
    std::vector<double> holderRec, directRec, holderBoth, directBoth;
    // Each repetition times all four variants in turn; the PDF runs rewrite the same two files
    // each time.
    for (int r = 0; r < reps; ++r) {
        holderRec.push_back(seconds([&] { holderRun(h, {}); }));
        directRec.push_back(seconds([&] { directRun(direct, {}); }));
        holderBoth.push_back(seconds([&] { holderRun(h, holderPdf); }));
        directBoth.push_back(seconds([&] { directRun(direct, directPdf); }));
    }
    // Medians damp outliers; a ratio above 1 means the holder took longer than the direct drawing.
    const double hr = median(holderRec), dr = median(directRec), hb = median(holderBoth), db = median(directBoth);
    std::printf("holder recorder:      %8.3f ms\n", hr * 1e3);
    std::printf("direct recorder:      %8.3f ms\n", dr * 1e3);
    std::printf("holder recorder+pdf:  %8.3f ms\n", hb * 1e3);
    std::printf("direct recorder+pdf:  %8.3f ms\n", db * 1e3);
    std::printf("texts drawn: %zu on %d pages, %d repetitions (medians)\n", texts, pages, reps);
    std::printf("print: pages=%d recorder_ratio=%.2f pdf_ratio=%.2f\n", pages, hr / dr, hb / db);
    // The exit status is 0 only when the layout produced the expected three pages.
    return pages == 3 ? 0 : 1;
}
