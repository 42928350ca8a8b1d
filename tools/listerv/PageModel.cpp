/*
 * Builds the rendered report as a data file is read. BeginDocument resets the document, NewPage
 * and the Add calls append elements to the last page, and EndDocument finishes it. Closing a page
 * sorts its elements by y then x and trims its storage. setFont finds or adds the font in a shared
 * table, and each text stores only that table index and the current size. Progress and page
 * display are reported through whichever events callbacks are set.
 */
#include "PageModel.h"

#include <utility>

namespace listerv {

// Entry 0 is a default Arial font, so index 0 is valid from the start and serves as fontIndex's
// fallback.
TFtPreview::TFtPreview() { fonts_.push_back(FontRef{QStringLiteral("Arial"), 0, false, 0}); }

void TFtPreview::BeginDocument(const QString& file, const QString& folder) {
    Q_UNUSED(file)
    Q_UNUSED(folder)
    pages_.clear();
    fonts_.assign(1, FontRef{QStringLiteral("Arial"), 0, false, 0});
    currentFont_ = 0;
    // No page is shown until NewPage or EndDocument chooses one.
    currentPage = -1;
    if (events.cleared) events.cleared();
    if (events.pageField) events.pageField(0, 0);
    if (events.status) events.status(QStringLiteral("Feldolgozás..."));
}

void TFtPreview::closePage() {
    if (pages_.empty()) return;
    sortPage(pages_.back());
    // A finished page keeps no spare room: a long report holds hundreds of thousands of elements.
    pages_.back().elements.shrink_to_fit();
}

void TFtPreview::NewPage() {
    if (stop) return;
    closePage();
    pages_.emplace_back();
    const int count = int(pages_.size());
    if (events.pageField) events.pageField(currentPage + 1, count);
    // When the second page begins and nothing is shown yet, the first page is shown, since
    // closePage has just sorted it.
    if (showEarly && count == 2 && currentPage < 0) {
        currentPage = 0;
        if (events.showPage) events.showPage(0);
        if (events.pageField) events.pageField(1, count);
    }
}

void TFtPreview::add(TElem&& e) {
    if (stop) return;
    // An element added before any NewPage starts the first page.
    if (pages_.empty()) pages_.emplace_back();
    pages_.back().elements.push_back(std::move(e));
    if (events.processEvents) events.processEvents();
}

void TFtPreview::addShape(ElemKind kind, double x1, double y1, double x2, double y2) {
    TElem e;
    e.kind = kind;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    // Shapes keep the pen width in size, the field that texts use for points.
    e.size = penWidth_;
    add(std::move(e));
}

void TFtPreview::AddRectangle(double x1, double y1, double x2, double y2) { addShape(KindRectangle, x1, y1, x2, y2); }

void TFtPreview::AddLine(double x1, double y1, double x2, double y2) { addShape(KindLine, x1, y1, x2, y2); }

void TFtPreview::AddText(const QString& text, char alignment, bool wrap, double x1, double y1, double x2, double y2) {
    TElem e;
    e.kind = KindText;
    e.text = text;
    // Any alignment other than R or C is stored as L.
    e.alignment = alignment == 'R' || alignment == 'C' ? alignment : 'L';
    e.wordWrap = wrap;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    e.size = currentSize_;
    e.font = currentFont_;
    add(std::move(e));
}

void TFtPreview::EndDocument() {
    closePage();
    if (events.status) events.status(QStringLiteral("Feldolgozva."));
    // A one-page document is shown here, because early display needs a second page to begin.
    if (currentPage < 0 && !pages_.empty()) {
        currentPage = 0;
        if (events.showPage) events.showPage(0);
    }
    if (events.pageField) events.pageField(currentPage + 1, int(pages_.size()));
}

void TFtPreview::setFont(const QString& name, int size, std::uint8_t style, int charset) {
    FontRef f;
    f.name = name.left(32);
    // Only the three known style bits are kept, so fonts differing only in other bits share one
    // entry.
    f.style = style & (StyleBold | StyleItalic | StyleUnderline);
    f.fixedPitch = name.contains(QLatin1String("urier"));
    f.charset = charset;
    currentFont_ = fontIndex(f);
    currentSize_ = size;
}

std::uint16_t TFtPreview::fontIndex(const FontRef& f) {
    // Reports use a handful of fonts: the last one found is nearly always the one asked for.
    if (currentFont_ < fonts_.size() && fonts_[currentFont_] == f) return currentFont_;
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == f) return std::uint16_t(i);
    // At 65535 fonts the table stops growing and new fonts map to entry 0, which keeps every index
    // within 16 bits.
    if (fonts_.size() >= 0xFFFF) return 0;
    fonts_.push_back(f);
    return std::uint16_t(fonts_.size() - 1);
}

void TFtPreview::sortPage(TPage& page) {
    // Stable: insertion sort moves an element only past those strictly after it. A page holds
    // a few hundred elements at most, nearly in order already.
    auto& v = page.elements;
    for (std::size_t i = 1; i < v.size(); ++i) {
        // Elements already in order are skipped. Example: (y1, x1) = (10,0), (5,0), (10,3) ends as
        // (5,0), (10,0), (10,3). Equal keys keep their order.
        if (!(v[i].y1 < v[i - 1].y1 || (v[i].y1 == v[i - 1].y1 && v[i].x1 < v[i - 1].x1))) continue;
        TElem e = std::move(v[i]);
        std::size_t j = i;
        while (j > 0 && (e.y1 < v[j - 1].y1 || (e.y1 == v[j - 1].y1 && e.x1 < v[j - 1].x1))) {
            v[j] = std::move(v[j - 1]);
            --j;
        }
        v[j] = std::move(e);
    }
}

qint64 TFtPreview::bytesHeld() const {
    // Counts capacity rather than size, so reserved but unused room is included; font names count
    // two bytes per character.
    qint64 bytes = qint64(pages_.capacity() * sizeof(TPage));
    for (const TPage& p : pages_) bytes += qint64(p.elements.capacity() * sizeof(TElem));
    for (const FontRef& f : fonts_) bytes += qint64(sizeof f) + f.name.capacity() * 2;
    return bytes;
}

qint64 TFtPreview::elementCount() const {
    qint64 n = 0;
    for (const TPage& p : pages_) n += qint64(p.elements.size());
    return n;
}

} // namespace listerv
