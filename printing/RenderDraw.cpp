/*
 * Draws each layout element twice in one pass: once into QPicture pages in layout units, and once
 * into an optional PDF at 72 dpi. Layout units are scaled to points by kPdfFactor. The free
 * recorder* functions hold the recorder's drawing, so paintElement and DrawTargets share it. A
 * DrawTargets run must start with begin(). Pages are then grouped with newRecorderPage() and
 * takeRecorderDocument(). The run closes with end(), which writes the PDF through a QSaveFile, or
 * with abandon(), which drops the PDF unwritten.
 */
#include "RenderDraw.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

bool installed(const QString& family) {
    // Asks QFontDatabase only once per family, then answers from the cache.
    static QHash<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end()) it = known.insert(family, QFontDatabase::hasFamily(family));
    return *it;
}

// Windows and PostScript names of the three base fonts, drawn with the metric-compatible family.
std::optional<BaseFont> standardFont(const QString& fontName) {
    // Unlike baseFontOf, this trims the name and also takes ARIAL. A name it does not recognise
    // keeps its own family in recorderFont.
    const QString n = fontName.trimmed().toUpper();
    if (n == QLatin1String("ARIAL") || n.contains(QLatin1String("HELVET"))) return BaseFont::Helvetica;
    if (n.startsWith(QLatin1String("TIMES"))) return BaseFont::Times;
    if (n.contains(QLatin1String("COURIER"))) return BaseFont::Courier;
    return std::nullopt;
}

QFont::StyleHint hintOf(BaseFont base) {
    switch (base) {
    case BaseFont::Helvetica: return QFont::SansSerif;
    case BaseFont::Courier: return QFont::TypeWriter;
    case BaseFont::Times: break;
    }
    return QFont::Serif;
}

} // namespace

int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

BaseFont baseFontOf(const QString& fontName) {
    // The name is not trimmed here, and ARIAL is not matched, so "Arial" falls to Times.
    const QString n = fontName.toUpper();
    if (n.contains(QLatin1String("HELVET"))) return BaseFont::Helvetica;
    if (n.contains(QLatin1String("COURIER"))) return BaseFont::Courier;
    return BaseFont::Times;
}

QString familyOf(BaseFont base) {
    // The arrays are indexed by the enum order: Times 0, Helvetica 1, Courier 2. That order
    // matches Serif, Sans and Mono.
    static const char* liberation[] = {"Liberation Serif", "Liberation Sans", "Liberation Mono"};
    static const char* dejavu[] = {"DejaVu Serif", "DejaVu Sans", "DejaVu Sans Mono"};
    const int i = static_cast<int>(base);
    const QString preferred = QString::fromLatin1(liberation[i]);
    return installed(preferred) ? preferred : QString::fromLatin1(dejavu[i]);
}

QFont pdfFont(const QString& fontName, std::uint8_t style, int points) {
    const BaseFont base = baseFontOf(fontName);
    QFont f(familyOf(base));
    f.setStyleHint(hintOf(base));
    // At the 72 dpi of the PDF writer, a pixel size equals points. The max keeps a zero or
    // negative size at 1.
    f.setPixelSize(std::max(1, points));
    f.setBold(style & layout::Bold);
    f.setItalic(style & layout::Underline); // the PDF shows underline as the oblique variant
    f.setKerning(false);
    return f;
}

QFont recorderFont(const QString& fontName, std::uint8_t style, int internalSize, double printFontFactor) {
    const int points = roundEven(internalSize * printFontFactor * 6.4);
    QFont f;
    if (auto base = standardFont(fontName)) {
        f.setFamily(familyOf(*base));
        f.setStyleHint(hintOf(*base));
    } else {
        // An unrecognised name is used as the family as it stands. Qt chooses its own substitute
        // when that family is not installed.
        f.setFamily(fontName.isEmpty() ? familyOf(BaseFont::Helvetica) : fontName);
    }
    // The legacy canvas took the size in points of a 96 dpi font on a 0.1 mm canvas.
    f.setPixelSize(std::max(1, roundEven(points * 96.0 / 72.0)));
    f.setBold(style & layout::Bold);
    f.setItalic(style & layout::Italic);
    f.setUnderline(style & layout::Underline);
    f.setKerning(false);
    return f;
}

void recorderText(QPainter& p, int x, int y, const QString& text, const QFont& font) {
    if (text.isEmpty()) return;
    p.setFont(font);
    p.setPen(Qt::black);
    // y is the top of the text, so the baseline is moved down by the font's ascent.
    p.drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
}

void recorderLine(QPainter& p, int left, int top, int right, int bottom, int width, bool bars) {
    // A nearly level line, at most 2 units of slope, becomes a bar growing downward by `width`.
    // Example: (100,500)-(900,501) with width 5 fills x 100..900, y 500..506.
    if (bars && std::abs(bottom - top) <= 2) {
        p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom + width)).normalized(), Qt::black);
    } else if (bars && std::abs(right - left) <= 2) {
        // A nearly upright line grows to the right by `width` instead.
        p.fillRect(QRect(QPoint(left, top), QPoint(right + width, bottom)).normalized(), Qt::black);
    } else {
        // A flat cap keeps the stroke from reaching past its end points.
        p.setPen(QPen(Qt::black, std::max(1, width), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(left, top, right, bottom);
    }
}

void recorderBorder(QPainter& p, int left, int top, int right, int bottom, int width) {
    // Square caps with mitre joins close the corners of the frame. NoBrush leaves its inside
    // unpainted.
    p.setPen(QPen(Qt::black, std::max(1, width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)).normalized());
}

void recorderPicture(QPainter& p, const QImage& image, int left, int top, int right, int bottom, int copies) {
    // The count comes from the layout (also one built in memory): bounded, so that a damaged
    // value cannot keep the print drawing for hours.
    for (int i = 0; i < std::clamp(copies, 1, layout::kMaxOverprint); ++i)
        p.drawImage(QRect(QPoint(left + i, top + i), QPoint(right + i, bottom + i)), image);
}

void paintElement(QPainter& p, const layout::Element& e, const QString& text, double fontFactor, bool lineBars,
                  const QImage* picture) {
    switch (e.kind) {
    case layout::Kind::Text:
    case layout::Kind::Field:
        recorderText(p, e.left, e.top, text, recorderFont(e.fontName, e.style, e.fontSize, fontFactor));
        break;
    case layout::Kind::Line:
        recorderLine(p, e.left, e.top, e.right, e.bottom, e.size, lineBars);
        break;
    case layout::Kind::Border:
        recorderBorder(p, e.left, e.top, e.right, e.bottom, e.size);
        break;
    case layout::Kind::Bitmap:
        // The overprint count of a picture is taken from the element's `round` field.
        if (picture && !picture->isNull()) recorderPicture(p, *picture, e.left, e.top, e.right, e.bottom, e.round);
        break;
    }
}

DrawTargets::DrawTargets() = default;

DrawTargets::~DrawTargets() { abandon(); }

QSizeF DrawTargets::pdfPageSize(QSize paper) {
    // Whole points (a page size keeps whole points), rounded up so the paper's edge stays on it.
    return QSizeF(std::max(612.0, std::ceil(paper.width() * kPdfFactor)), std::max(792.0, std::ceil(paper.height() * kPdfFactor)));
}

bool DrawTargets::begin(const QString& pdfPath, QSize paper, QString* error) {
    // Any run still open is dropped first, so begin can be called again on the same object.
    abandon();
    pages_.clear();
    // Seeds lineHeight() with the height of the default 4-size font, so that ensureLines has a
    // height before any text has been drawn.
    lastHeight_ = QFontMetrics(recorderFont(QStringLiteral("Times New Roman"), 0, 4, 1.0)).height();
    // The recorder page is opened even when no PDF is asked for.
    openRecorderPage();
    if (pdfPath.isEmpty()) return true;
    pdfFile_ = std::make_unique<QSaveFile>(pdfPath);
    if (!pdfFile_->open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("A(z) \"%1\" PDF fájl nem írható: %2").arg(pdfPath, pdfFile_->errorString());
        // The file never opened, so there is nothing to cancel. Resetting is enough, and pdfOpen()
        // stays false.
        pdfFile_.reset();
        return false;
    }
    pdf_ = std::make_unique<QPdfWriter>(pdfFile_.get());
    pdf_->setResolution(72);
    const QSizeF page = pdfPageSize(paper);
    // A page of exactly Letter size gets the named Letter page size. Any other size gets an exact
    // custom size in points.
    const QPageSize size = page == QSizeF(612, 792) ? QPageSize(QPageSize::Letter)
                                                    : QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch);
    pdf_->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf_->setCreator(QStringLiteral("Bilvora"));
    pdf_->setTitle(QStringLiteral("BILVORA"));
    pdfPainter_ = std::make_unique<QPainter>();
    if (!pdfPainter_->begin(pdf_.get())) {
        if (error) *error = QStringLiteral("A(z) \"%1\" PDF fájl nem készíthető el.").arg(pdfPath);
        // abandon() cancels the QSaveFile, so no partial PDF is left behind.
        abandon();
        return false;
    }
    return true;
}

void DrawTargets::openRecorderPage() {
    current_ = std::make_shared<QPicture>();
    // The painter records into the shared picture until closeRecorderPage ends it.
    recPainter_ = std::make_unique<QPainter>(current_.get());
    recPainter_->setRenderHint(QPainter::TextAntialiasing);
}

void DrawTargets::closeRecorderPage() {
    // With no page open this does nothing. A second close, or a close right after
    // takeRecorderDocument, adds no empty page.
    if (!current_) return;
    // The painter must end before the picture is stored, or the recording would be incomplete.
    recPainter_->end();
    recPainter_.reset();
    pages_.push_back(std::move(current_));
    current_.reset();
}

std::vector<Page> DrawTargets::takeRecorderDocument() {
    closeRecorderPage();
    // Leaves pages_ empty. The next newRecorderPage therefore starts a new document.
    return std::exchange(pages_, {});
}

void DrawTargets::newRecorderPage() {
    closeRecorderPage();
    openRecorderPage();
}

void DrawTargets::newPdfPage() {
    // Without a PDF this call does nothing.
    if (pdf_) pdf_->newPage();
}

bool DrawTargets::end(QString* error) {
    closeRecorderPage();
    // Without a PDF, end only closes the recorder page and reports success.
    if (!pdfPainter_) return true;
    const bool painted = pdfPainter_->end();
    pdfPainter_.reset();
    // The writer is destroyed before commit so that its data is in the file before the rename.
    pdf_.reset(); // flushes the document into the file
    const QString name = pdfFile_->fileName();
    // commit() renames the temporary file into place. If painting failed, commit is skipped and
    // the reset below discards the temporary file.
    const bool ok = painted && pdfFile_->commit();
    if (!ok && error) *error = QStringLiteral("A(z) \"%1\" PDF fájl nem írható: %2").arg(name, pdfFile_->errorString());
    pdfFile_.reset();
    return ok;
}

void DrawTargets::abandon() {
    // Pages already closed into pages_ are kept here; begin clears them.
    if (recPainter_) recPainter_->end();
    recPainter_.reset();
    current_.reset();
    if (pdfPainter_) pdfPainter_->end();
    pdfPainter_.reset();
    pdf_.reset();
    // cancelWriting makes the QSaveFile discard its temporary file instead of replacing the
    // target.
    if (pdfFile_) pdfFile_->cancelWriting();
    pdfFile_.reset();
}

int DrawTargets::text(int x, int y, const QString& text, const QFont& recorder, const QFont& pdf) {
    return this->text(x, y, text, textStyle(recorder, pdf));
}

TextStyle DrawTargets::textStyle(const QFont& recorder, const QFont& pdf) const {
    const QFontMetrics fm(recorder);
    TextStyle s{recorder, pdf, fm.ascent(), fm.height(), 0};
    // The PDF ascent is measured on the PDF device itself, so it is in points.
    if (pdf_) s.pdfAscent = QFontMetricsF(pdf, pdf_.get()).ascent();
    return s;
}

int DrawTargets::text(int x, int y, const QString& text, const TextStyle& style) {
    // The height is recorded even for empty text, so lineHeight() follows every element's font.
    lastHeight_ = style.height;
    if (text.isEmpty()) return style.height;
    if (recPainter_) {
        recPainter_->setFont(style.recorder);
        recPainter_->setPen(Qt::black);
        recPainter_->drawText(QPoint(x, y + style.ascent), text);
    }
    if (pdfPainter_) {
        pdfPainter_->setFont(style.pdf);
        pdfPainter_->setPen(Qt::black);
        // Example: x = 1000 and y = 200 give 310 + 5 = 315 and 62 + 5 = 67 points, plus the
        // ascent.
        pdfPainter_->drawText(QPointF(roundEven(x * kPdfFactor) + 5, roundEven(y * kPdfFactor) + 5 + style.pdfAscent), text);
    }
    return style.height;
}

void DrawTargets::continuation(int y, const QString& note) {
    const QFont rec = recorderFont(QStringLiteral("Times New Roman"), 0, 6, 1.0); // about 14 pt
    lastHeight_ = QFontMetrics(rec).height();
    if (recPainter_) {
        recPainter_->setFont(rec);
        recPainter_->setPen(Qt::black);
        // The note starts 1000 units (100 mm) from the left edge of the recorder page.
        recPainter_->drawText(QPoint(1000, y + QFontMetrics(rec).ascent()), note);
    }
    if (pdfPainter_) {
        const QFont f = pdfFont(QStringLiteral("Times"), 0, 14);
        pdfPainter_->setFont(f);
        pdfPainter_->setPen(Qt::black);
        // The PDF y is neither rounded nor shifted by 5, unlike text().
        pdfPainter_->drawText(QPointF(300, y * kPdfFactor + QFontMetricsF(f, pdf_.get()).ascent()), note);
    }
}

void DrawTargets::line(int left, int top, int right, int bottom, int width, bool bars) {
    if (recPainter_) recorderLine(*recPainter_, left, top, right, bottom, width, bars);
    if (pdfPainter_) {
        // The PDF draws every line with a 1-point pen, whatever `width` and `bars` say.
        pdfPainter_->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        pdfPainter_->drawLine(QPointF(left * kPdfFactor, top * kPdfFactor), QPointF(right * kPdfFactor, bottom * kPdfFactor));
    }
}

void DrawTargets::border(int left, int top, int right, int bottom, int width) {
    if (recPainter_) recorderBorder(*recPainter_, left, top, right, bottom, width);
    if (pdfPainter_) {
        // The PDF frame likewise uses a 1-point pen.
        pdfPainter_->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        pdfPainter_->setBrush(Qt::NoBrush);
        pdfPainter_->drawRect(QRectF(QPointF(left * kPdfFactor, top * kPdfFactor), QPointF(right * kPdfFactor, bottom * kPdfFactor)).normalized());
    }
}

void DrawTargets::picture(const QImage& image, int left, int top, int right, int bottom, int copies) {
    if (recPainter_) recorderPicture(*recPainter_, image, left, top, right, bottom, copies);
    // The PDF draws the picture once, whatever `copies` says.
    if (pdfPainter_)
        pdfPainter_->drawImage(QRectF(left * kPdfFactor, top * kPdfFactor, (right - left) * kPdfFactor, (bottom - top) * kPdfFactor), image);
}

// Returns the height of the font last used by text(), continuation() or the seed in begin().
int DrawTargets::lineHeight() const { return lastHeight_; }

} // namespace render
