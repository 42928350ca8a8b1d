/*
 * Adapts a ReportLayout to the shared band canvas: each override reads or writes the layout's
 * bands and elements directly by band and element index, so canvas edits change the layout in
 * place. Selection is kept beside the layout as one flag vector per band. bandSelection grows it
 * lazily, and elementRemoved trims it, so removals must be reported here to keep the flags
 * aligned. Placing an element uses the current tool and zoom, then clears the tool.
 */
#include "ReportCanvas.h"

#include "ReportEditing.h"

#include <QPainter>

namespace listerv {

// Grips on element and band edges are 5 pixels wide, and bands cannot shrink below 5; the rules
// are set before relayout runs.
ReportCanvas::ReportCanvas(ReportLayout& layout, QWidget* parent) : BandCanvas(parent), layout_(layout) {
    setObjectName(QStringLiteral("ReportCanvas"));
    designer::CanvasRules rules;
    rules.edgeZone = 5;
    rules.bandEdgeZone = 5;
    rules.minBandHeight = 5;
    rules.selectedDragMovesGroup = true;
    setRules(rules);
    relayout();
}

QRect ReportCanvas::elementBox(int band, int index) const {
    const LayoutElement& e = layout_.bands[band].elements[index];
    return {e.left, e.top, e.width, e.height};
}

bool ReportCanvas::isLine(int band, int index) const {
    return layout_.bands[band].elements[index].kind() == ElementKind::Line;
}

// The edge zone comes from the rules set in the constructor; the last argument is false only for
// line elements.
designer::Grip ReportCanvas::elementGrip(int band, int index, const QPoint& local) const {
    return designer::gripAt(elementBox(band, index), local, rules().edgeZone, true, !isLine(band, index));
}

// Grows the outer vector to reach band and that band's flags to its element count, filling with 0,
// and never shrinks either. For example, with one band vector and band 2, the outer vector becomes
// 3 long and band 2 gets one zero per element.
std::vector<char>& ReportCanvas::bandSelection(int band) {
    if (static_cast<int>(selection_.size()) <= band) selection_.resize(band + 1);
    auto& s = selection_[band];
    if (s.size() < layout_.bands[band].elements.size()) s.resize(layout_.bands[band].elements.size(), 0);
    return s;
}

// This bounds-checked read never grows the vectors, so an element beyond its band's flags reads as
// unselected.
bool ReportCanvas::selected(int band, int index) const {
    return band < static_cast<int>(selection_.size()) && index < static_cast<int>(selection_[band].size()) &&
           selection_[band][index];
}

void ReportCanvas::toggleSelected(int band, int index) {
    auto& s = bandSelection(band);
    s[index] = !s[index];
}

// Erasing the flag shifts the later flags down so they stay aligned with the elements that move
// up; an index past the flags was never selected and needs no change.
void ReportCanvas::elementRemoved(int band, int index) {
    if (band < static_cast<int>(selection_.size()) && index < static_cast<int>(selection_[band].size()))
        selection_[band].erase(selection_[band].begin() + index);
}

void ReportCanvas::moveElement(int band, int index, int dx, int dy) {
    LayoutElement& e = layout_.bands[band].elements[index];
    e.left += dx;
    e.top += dy;
}

// The drag is tried on a copy of the box, and the whole box is written back only when dragEdge
// accepts it, so a refused drag leaves the element untouched.
bool ReportCanvas::dragElementEdge(int band, int index, designer::Grip grip, int delta) {
    QRect box = elementBox(band, index);
    if (!designer::dragEdge(box, grip, delta)) return false;
    LayoutElement& e = layout_.bands[band].elements[index];
    e.left = box.x(), e.top = box.y(), e.width = box.width(), e.height = box.height();
    return true;
}

// Refuses once the band holds kMaxElements elements. The new element is appended, so its index is
// the old size, and bandSelection then adds one unselected flag for it. Resetting tool_ means each
// tool choice places one element; tool_ is dereferenced, so it must hold a kind here.
bool ReportCanvas::placeElement(int band, const QPoint& local) {
    auto& elements = layout_.bands[band].elements;
    if (static_cast<int>(elements.size()) >= ReportLayout::kMaxElements) return false;
    const int index = static_cast<int>(elements.size());
    elements.push_back(newReportElement(*tool_, band, index, local, zoom_));
    bandSelection(band);
    tool_.reset();
    return true;
}

void ReportCanvas::paintElement(QPainter& p, int band, int index) {
    const LayoutElement& e = layout_.bands[band].elements[index];
    const QRect b = elementBox(band, index);
    if (e.kind() == ElementKind::Line) {
        // A line is drawn as a solid box, dark yellow when selected and black otherwise, with no
        // outline, clip or text.
        p.fillRect(b, selected(band, index) ? QColor(Qt::yellow).darker(150) : QColor(Qt::black));
        return;
    }
    if (selected(band, index)) p.fillRect(b, Qt::yellow);
    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The box is shrunk by one pixel on the right and bottom so the outline stays inside the box.
    p.drawRect(b.adjusted(0, 0, -1, -1));
    if (e.borderWidth > 0) {
        p.setPen(QPen(Qt::black, e.borderWidth));
        p.drawRect(b.adjusted(0, 0, -1, -1));
    }
    // The save and restore scope the clip, font and pen to this element, so the next element
    // starts unclipped.
    p.save();
    p.setClipRect(b);
    if (e.kind() == ElementKind::Picture) {
        p.setPen(Qt::darkGray);
        p.drawText(b, Qt::AlignCenter | Qt::TextWordWrap, e.caption);
    } else {
        QFont f(e.font.name);
        // Integer scaling by 4/3 with a floor of 1: size 9 gives 12 pixels and size 10 gives 13.
        f.setPixelSize(std::max(1, e.font.size * 4 / 3));
        f.setBold(e.font.bold);
        f.setItalic(e.font.italic);
        f.setUnderline(e.font.underline);
        p.setFont(f);
        p.setPen(Qt::black);
        int flags = Qt::AlignTop;
        // Text always sits at the top; only the horizontal alignment follows the element, with any
        // value other than Right or Center treated as left.
        flags |= e.alignment == Align::Right    ? Qt::AlignRight
                 : e.alignment == Align::Center ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
        if (e.wordWrap) flags |= Qt::TextWordWrap;
        p.drawText(b, flags, e.caption);
    }
    p.restore();
}

} // namespace listerv
