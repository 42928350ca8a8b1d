/*
 * Wraps layout elements for the designer, which works in units of half the layout's stored units.
 * box() halves the stored coordinates, while moveBy, dragEdge and setBox double amounts back.
 * Design copies a Layout's sections into DesignSections, sizing each band to its elements, and
 * toLayout copies them back in the same order. Band tops are stacked from kTopMargin by summing
 * section heights. newElement and the clipboard set text through setCaption, so names and texts
 * are cut to the file's limits.
 */
#include "LayoutDesign.h"

#include "RenderDraw.h"

#include <algorithm>
#include <utility>

namespace design {

using layout::Kind;

namespace {

// For example, 15 units give 7.5, which render::roundEven then rounds.
int half(int units) { return render::roundEven(units / 2.0); }

/// The coordinate pair of one axis as (smaller, larger) pointers into the element.
std::pair<int*, int*> axis(int& a, int& b) { return a <= b ? std::pair{&a, &b} : std::pair{&b, &a}; }

} // namespace

QStringList fieldNameList() { return {QStringLiteral("[M1]"), QStringLiteral("[M2]"), QStringLiteral("[M3]")}; }

// Stored corners can be in either order (a line's direction), so the box is built from min and
// max. A horizontal or vertical line gets a size of 2 so it stays visible and can be grabbed.
QRect DesignElement::box() const {
    const int x = half(std::min(e.left, e.right));
    const int y = half(std::min(e.top, e.bottom));
    int w = half(std::max(e.left, e.right)) - x;
    int h = half(std::max(e.top, e.bottom)) - y;
    if (e.kind == Kind::Line) {
        if (w == 0) w = 2;
        if (h == 0) h = 2;
    }
    return {x, y, w, h};
}

int DesignElement::direction() const {
    if (e.kind != Kind::Line) return 0;
    // Gives 1 when exactly one axis is reversed, which is a line rising from lower left to upper
    // right. setBox reproduces it by swapping left and right.
    return (e.left > e.right) != (e.top > e.bottom) ? 1 : 0;
}

QString DesignElement::caption() const {
    switch (e.kind) {
    case Kind::Text:
        return e.text;
    case Kind::Field:
        // Builds the "[name]mask" form that setCaption parses back.
        return QLatin1Char('[') + e.name + QLatin1Char(']') + e.text;
    case Kind::Bitmap:
        return e.text;
    case Kind::Line:
    case Kind::Border:
        break;
    }
    return {};
}

void DesignElement::setCaption(const QString& caption) {
    switch (e.kind) {
    case Kind::Text:
        e.text = caption.left(layout::kMaxText);
        break;
    case Kind::Field: {
        // For example, "[M2]#,##0" gives name M2 and mask "#,##0". Text without a leading
        // bracketed name becomes the whole name, with no mask.
        const int close = caption.indexOf(QLatin1Char(']'));
        if (caption.startsWith(QLatin1Char('[')) && close > 0) {
            e.name = caption.mid(1, close - 1).left(layout::kMaxName);
            e.text = caption.mid(close + 1).left(kMaxMask);
        } else {
            e.name = caption.left(layout::kMaxName);
            e.text.clear();
        }
        break;
    }
    case Kind::Bitmap:
        e.text = caption.left(layout::kMaxText);
        // A special name (@UJLAP) stays; otherwise a picture is named by its file.
        if (!e.name.startsWith(QLatin1Char('@'))) e.name = caption.left(layout::kMaxName);
        break;
    case Kind::Line:
    case Kind::Border:
        break;
    }
}

bool DesignElement::thinLine() const {
    if (e.kind != Kind::Line) return false;
    const QRect b = box();
    // Thin means under 3 high or at most 2 wide, which covers the 2-unit padding that box() adds
    // to flat lines.
    return b.height() < 3 || b.width() <= 2;
}

void DesignElement::moveBy(int dx, int dy) {
    e.left += 2 * dx;
    e.right += 2 * dx;
    e.top += 2 * dy;
    e.bottom += 2 * dy;
}

bool DesignElement::dragEdge(Grip grip, int delta) {
    // The box is taken before any change, so the size checks use the sizes before the drag. A drag
    // that would leave a side shorter than kMinSize returns false and changes nothing.
    const QRect b = box();
    auto [xLo, xHi] = axis(e.left, e.right);
    auto [yLo, yHi] = axis(e.top, e.bottom);
    switch (grip) {
    case Grip::Move:
        // Move shifts only horizontally.
        moveBy(delta, 0);
        return true;
    case Grip::Right:
        if (b.width() + delta < kMinSize) return false;
        *xHi += 2 * delta;
        return true;
    case Grip::Left:
        if (b.width() - delta < kMinSize) return false;
        *xLo += 2 * delta;
        return true;
    case Grip::Bottom:
        if (b.height() + delta < kMinSize) return false;
        *yHi += 2 * delta;
        return true;
    case Grip::Top:
        if (b.height() - delta < kMinSize) return false;
        *yLo += 2 * delta;
        return true;
    }
    return false;
}

void DesignElement::setBox(const QRect& px, int direction) {
    int w = px.width(), h = px.height();
    if (e.kind == Kind::Line) {
        // A line at most 2 thick collapses to 0, so the padding from box() is not stored and a
        // flat line stays flat through box() and setBox.
        if (w <= 2) w = 0;
        if (h <= 2) h = 0;
    }
    e.left = 2 * px.x();
    e.top = 2 * px.y();
    e.right = 2 * (px.x() + w);
    e.bottom = 2 * (px.y() + h);
    if (e.kind == Kind::Line && direction == 1) std::swap(e.left, e.right);
}

// Footer elements sit at absolute page positions, so they are shown shifted up by half of
// kFooterShift.
int DesignSection::displayShift() const { return name == QLatin1String(kFooterName) ? kFooterShift / 2 : 0; }

void DesignSection::fitElements() {
    const int shift = displayShift();
    // Height only grows. The shift is subtracted so the footer's absolute positions do not inflate
    // its band.
    for (const auto& d : elements) height = std::max(height, half(std::max(d.e.top, d.e.bottom)) - shift);
}

void ElementClipboard::pasteOnto(DesignElement& target) const {
    if (!element) return;
    const DesignElement& src = *element;
    target.setCaption(src.caption());
    // Size (and a line's direction) in units, moved to the target's top left corner.
    const int dx = std::min(target.e.left, target.e.right) - std::min(src.e.left, src.e.right);
    const int dy = std::min(target.e.top, target.e.bottom) - std::min(src.e.top, src.e.bottom);
    target.e.left = src.e.left + dx;
    target.e.right = src.e.right + dx;
    target.e.top = src.e.top + dy;
    target.e.bottom = src.e.bottom + dy;
    target.e.fontName = src.e.fontName;
    target.e.fontSize = src.e.fontSize;
    target.e.style = src.e.style;
    const bool lines = [](Kind k) { return k == Kind::Line || k == Kind::Border; }(target.e.kind);
    // Pen width is copied only from one line kind to another. Text and field targets get size
    // equal to font size, as newElement sets it.
    if (lines && (src.e.kind == Kind::Line || src.e.kind == Kind::Border)) target.e.size = src.e.size;
    if (target.e.kind == Kind::Text || target.e.kind == Kind::Field) target.e.size = target.e.fontSize;
    target.frame = src.frame;
    target.frameWidth = src.frameWidth;
}

void Design::fromLayout(const layout::Layout& l) {
    sections.clear();
    for (const auto& s : l.sections) {
        DesignSection d;
        d.name = s.name;
        for (const auto& e : s.elements) d.elements.push_back(DesignElement{e});
        d.fitElements();
        sections.push_back(std::move(d));
    }
}

layout::Layout Design::toLayout() const {
    layout::Layout l;
    for (const auto& s : sections) {
        layout::Section out;
        out.name = s.name;
        for (const auto& d : s.elements) out.elements.push_back(d.e);
        l.sections.push_back(std::move(out));
    }
    // The stored count is one less than the number of sections, so 4 sections give 3.
    l.sectionCount = static_cast<int>(l.sections.size()) - 1;
    return l;
}

int Design::bandTop(int index) const {
    int y = kTopMargin;
    // The loop stops at the last section, so an index past the end gives the total height.
    for (int i = 0; i < index && i < static_cast<int>(sections.size()); ++i) y += sections[i].height;
    return y;
}

int Design::totalHeight() const { return bandTop(static_cast<int>(sections.size())); }

int Design::totalWidth() const {
    int w = kNewWidth;
    for (const auto& s : sections) w = std::max(w, s.width);
    return w;
}

DesignElement newElement(Kind kind, int x, int y, int sequence, const layout::FontScale& scale) {
    DesignElement d;
    d.e.kind = kind;
    // Orders run 5, 10, 15 and so on for sequences 0, 1, 2.
    d.e.order = sequence * 5 + 5;
    if (kind == Kind::Line) {
        d.e.left = 2 * x;
        // A new line reaches at least to kNewWidth, and is always at least 1 long.
        d.e.right = 2 * std::max(x + 1, kNewWidth);
        d.e.top = d.e.bottom = 2 * y;
        d.e.size = 2;
        return d;
    }
    d.setBox(QRect(x, y, 80, 20));
    if (kind != Kind::Bitmap) {
        d.e.fontName = QStringLiteral("Arial");
        // Size 8 goes through the scale (4 with the default divisor 2) and is clamped to 1..255 to
        // fit the byte field.
        d.e.fontSize = static_cast<std::uint8_t>(std::clamp(scale.toInternal(8), 1, 255));
        d.e.size = d.e.fontSize;
    }
    if (kind == Kind::Text) d.setCaption(QStringLiteral("TXT%1").arg(sequence));
    else if (kind == Kind::Field) d.setCaption(QStringLiteral("[M1]"));
    else d.setCaption(QStringLiteral("Img1.bmp"));
    return d;
}

} // namespace design
