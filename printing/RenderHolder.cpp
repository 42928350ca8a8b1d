/*
 * Lays a layout's sections out over pages through one DrawTargets run. Section 0 goes at the top
 * of each page, section 1 once per item, section 2 at the close, and section 3 on page 1 only.
 * Calls go startRun, then set() for the values, then drawItemBand / ensureLines / drawClosingBand,
 * and finally endRun. Page 1 becomes document 1 and all later pages document 2; each finished
 * document goes to sink_. A failure stored in failure_ stops all further drawing and makes endRun
 * drop the PDF.
 */
#include "RenderHolder.h"

#include "FileLookup.h"
#include "LayoutReader.h"

#include <QFileInfo>

#include <algorithm>

namespace render {

namespace {

constexpr int kFooterSection = 3;

} // namespace

// The default formatter shows a field's value unchanged and ignores its format text.
LayoutHolder::LayoutHolder() : formatter_([](const QString& value, const QString&) { return value; }) {}

bool LayoutHolder::load(const QString& path, const layout::FontScale& scale, QString* error) {
    // The style cache is keyed by element address. A newly loaded layout could reuse those
    // addresses, so the cache is cleared.
    styles_.clear();
    return layout::load(path, scale, layout_, error);
}

bool LayoutHolder::startRun(const QString& pdfPath, QString* error) {
    values_.clear();
    index_.clear();
    documents_.clear();
    pictures_.clear();
    styles_.clear();
    failure_.clear();
    document_ = 1;
    pages_ = 0;
    base_ = 0;
    currentY_ = 0;
    paper_ = settings_.paperHeight;
    limit_ = paper_ - 24;
    footerDrawn_ = false;
    complete_ = false;
    // running_ stays false until begin succeeds, so after a failed start every drawing call is a
    // no-op.
    running_ = false;
    if (!targets_.begin(pdfPath, QSize(settings_.paperWidth, settings_.paperHeight), error)) return false;
    running_ = true;
    footerStep();
    currentY_ = limit_ + 50; // the first item band opens page 1
    return true;
}

void LayoutHolder::set(const QString& name, const QString& value) {
    // Names are cut to kMaxValueName. Setting a name again overwrites its value.
    const QString key = name.left(kMaxValueName);
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        values_[static_cast<size_t>(*it)].second = value.left(kMaxValueText);
        return;
    }
    // Once kMaxValues names are stored, further new names are dropped without notice.
    if (static_cast<int>(values_.size()) >= kMaxValues) return;
    index_.insert(key, static_cast<int>(values_.size()));
    values_.emplace_back(key, value.left(kMaxValueText));
}

QString LayoutHolder::lookup(const QString& name) const {
    // LAPSZAM is the number of pages opened so far, padded to 4 characters: page 3 gives "   3".
    if (name == QLatin1String("LAPSZAM")) return QString::number(pages_).rightJustified(4, QLatin1Char(' '));
    const auto it = index_.constFind(name.left(kMaxValueName));
    // An unknown name shows as one space.
    return it == index_.constEnd() ? QStringLiteral(" ") : values_[static_cast<size_t>(*it)].second;
}

// Before page 1 the footer band decides where page 1's item area ends; it is drawn (with the
// values set by then) when page 1 opens. From page 2 on the item area ends 50 units above the
// bottom of the paper.
void LayoutHolder::footerStep() {
    if (pages_ >= 1) {
        limit_ = paper_ - 50;
        return;
    }
    const auto& footer = layout_.section(kFooterSection).elements;
    limit_ = paper_;
    // The item area ends at the highest footer element. Example: footer tops 2500 and 2600 on
    // 2970-unit paper give a limit of 2500. An empty footer gives the paper height.
    for (const auto& e : footer) limit_ = std::min(limit_, e.top);
}

void LayoutHolder::newPage() {
    if (pages_ == 0 && !footerDrawn_) {
        // Page 1 is the recorder page opened by startRun: its footer first, at absolute positions.
        const int keepY = currentY_;
        base_ = 0;
        drawBand(kFooterSection);
        currentY_ = keepY;
        footerDrawn_ = true;
    }
    if (pages_ == 1) {
        // Leaving page 1 hands it on as document 1. Every later page is appended to document 2.
        finishDocument(); // the first page is a printer job of its own
        document_ = 2;
        targets_.newRecorderPage();
    } else if (pages_ > 1) {
        targets_.newRecorderPage();
    }
    // begin() already opened the first PDF page.
    if (pages_ >= 1) targets_.newPdfPage();
    base_ = 0;
    currentY_ = 0;
    ++pages_;
    drawBand(0);
}

void LayoutHolder::breakPage() {
    // The continuation note goes on the page being left, below the last drawing. Before page 1
    // there is nothing to continue.
    if (pages_ > 0) targets_.continuation(currentY_, settings_.continuation);
    footerStep();
    newPage();
}

void LayoutHolder::drawItemBand() {
    if (!running_ || !failure_.isEmpty()) return;
    // An item needs 100 units of room. Example: limit 2500 and currentY_ 2420 give 2520 ≥ 2500, so
    // a new page opens.
    if (currentY_ + 100 >= limit_) breakPage();
    base_ = currentY_;
    drawBand(1);
}

void LayoutHolder::ensureLines(int lines) {
    if (!running_ || !failure_.isEmpty()) return;
    // The room is measured to the bottom of the paper, not to limit_. No continuation note is
    // drawn here.
    if (lines * targets_.lineHeight() > paper_ - currentY_) {
        footerStep();
        newPage();
    }
}

void LayoutHolder::drawClosingBand() {
    if (!running_ || !failure_.isEmpty()) return;
    const auto& closing = layout_.section(2).elements;
    int largestTop = 0;
    for (const auto& e : closing) largestTop = std::max(largestTop, e.top);
    base_ = currentY_;
    // Example: base 2000, lowest element top 600 and limit 2500 give 2600 > 2500, so the closing
    // band moves to a new page.
    if (limit_ < largestTop + base_) {
        breakPage();
        limit_ = paper_ - 24;
    }
    // breakPage moved currentY_ below the new page's section 0, so base_ is read again.
    base_ = currentY_;
    drawBand(2);
    // Restores the item limit for any drawing after the closing band.
    footerStep();
}

bool LayoutHolder::endRun(QString* error) {
    if (!running_) return true;
    if (pages_ == 0 && failure_.isEmpty() && !footerDrawn_) {
        // No band opened page 1: it still shows its footer.
        base_ = 0;
        drawBand(kFooterSection);
        footerDrawn_ = true;
    }
    running_ = false;
    // Pages already handed to the sink as document 1 stay handed. Only the rest of the run is
    // dropped.
    if (!failure_.isEmpty()) {
        targets_.abandon();
        if (error) *error = failure_;
        return false;
    }
    // The last document, 1 for a single page or otherwise 2, reaches the sink before the PDF is
    // finished.
    finishDocument();
    complete_ = true;
    return targets_.end(error);
}

void LayoutHolder::finishDocument() {
    RecordedDocument d{document_, targets_.takeRecorderDocument()};
    documents_.push_back(d);
    if (sink_) sink_(documents_.back());
}

void LayoutHolder::drawBand(int section) {
    for (const auto& e : layout_.section(section).elements) {
        // Drawing stops at the first element that fails.
        if (!failure_.isEmpty()) return;
        drawElement(e);
    }
}

void LayoutHolder::drawElement(const layout::Element& e) {
    using layout::Kind;
    // An element of this name draws nothing; it only moves the drawing position back to the top of
    // the page.
    if (e.name == QLatin1String(layout::kNewPageName)) {
        base_ = 0;
        currentY_ = 0;
        return;
    }
    // This text element is skipped when paymentMethod_ is 1.
    if (e.kind == Kind::Text && e.name == QLatin1String(layout::kIfNotCashName) && paymentMethod_ == 1) return;
    int flow = currentY_;
    switch (e.kind) {
    case Kind::Text:
    case Kind::Field: {
        const QString text = e.kind == Kind::Text ? e.text : formatter_(lookup(e.name), e.text);
        // Making the fonts and their metrics costs more than drawing the text: once per element and run.
        auto cached = styles_.find(&e);
        // The cached style is reused while the element's font fields match, and made again when
        // they change.
        if (cached == styles_.end() || cached->fontName != e.fontName || cached->fontStyle != e.style ||
            cached->fontSize != e.fontSize) {
            const double factor = settings_.printFontFactor;
            cached = styles_.insert(&e, {e.fontName, e.style, e.fontSize,
                                         targets_.textStyle(recorderFont(e.fontName, e.style, e.fontSize, factor),
                                                            pdfFont(e.fontName, e.style, roundEven(e.fontSize * factor * 2.5)))});
        }
        const int y = base_ + e.top;
        const int height = targets_.text(e.left, y, text, cached->style);
        // The next line starts 1.2 heights lower. Example: base 1000, top 40 and height 50 give y
        // 1040 and flow 1100.
        flow = y + roundEven(1.2 * height);
        break;
    }
    case Kind::Bitmap: {
        const QImage* image = picture(e.text);
        if (!image) {
            failure_ = QStringLiteral("A(z) \"%1\" kép nem olvasható be, a nyomtatás megszakadt.").arg(e.text);
            return;
        }
        // Pictures are placed at their own coordinates, not shifted by base_.
        targets_.picture(*image, e.left, e.top, e.right, e.bottom, e.round);
        flow = e.bottom;
        break;
    }
    case Kind::Line:
        targets_.line(e.left, base_ + e.top, e.right, base_ + e.bottom, e.size, settings_.lineBars);
        flow = base_ + e.bottom;
        break;
    case Kind::Border:
        targets_.border(e.left, base_ + e.top, e.right, base_ + e.bottom, e.size);
        flow = base_ + e.bottom;
        break;
    }
    // currentY_ only grows within a band, so the lowest element decides where the next band
    // starts.
    currentY_ = std::max(currentY_, flow);
}

const QImage* LayoutHolder::picture(const QString& file) {
    auto it = pictures_.constFind(file);
    // A failed load is cached as a null image, so a missing file is searched for only once per
    // run.
    if (it != pictures_.constEnd()) return it->isNull() ? nullptr : &*it;
    QString name = file.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes. A relative name is searched under the picture folder.
    QString path = QFileInfo(name).isAbsolute() ? findFile(name) : findFile(settings_.pictureFolder, name);
    // If that fails, only the bare file name is tried in the picture folder.
    if (!QFileInfo(path).isFile()) path = findFile(settings_.pictureFolder, QFileInfo(name).fileName());
    QImage image;
    // An empty name loads nothing and is cached as missing.
    if (!name.isEmpty() && QFileInfo(path).isFile()) image.load(path);
    it = pictures_.insert(file, image);
    return it->isNull() ? nullptr : &*it;
}

} // namespace render
