/*
 * Paints a layout's bands stacked under a top margin, with their elements, and turns mouse input
 * into edits that the deriving editor carries out. A press picks the drag kind and stores the
 * band, element, edge and pointer position. Each later move applies only the change since that
 * stored position. Release applies the last step and reports a change only if the pointer moved.
 */
#include "BandCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace designer {

BandCanvas::BandCanvas(QWidget* parent) : QWidget(parent) {
    // Tracking lets mouseMoveEvent run without a button held, which the hover cursor needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void BandCanvas::relayout() {
    resize(totalWidth() + 4, totalHeight() + 4);
    update();
}

int BandCanvas::bandTop(int index) const {
    // Example: margin 2 and band heights 40 and 60 give tops 2, 42 and 102; an index past the last
    // band gives the total height.
    int y = kTopMargin;
    for (int i = 0; i < index && i < bandCount(); ++i)
        y += bandHeight(i);
    return y;
}

int BandCanvas::totalWidth() const {
    int w = 645;
    for (int i = 0; i < bandCount(); ++i)
        w = std::max(w, bandWidth(i));
    return w;
}

int BandCanvas::sectionAt(const QPoint& p) const {
    for (int i = 0; i < bandCount(); ++i) {
        const int top = bandTop(i);
        // Each band is tested against its own width, so a point right of a narrow band hits none.
        if (p.y() >= top && p.y() < top + bandHeight(i) && p.x() >= 0 && p.x() < bandWidth(i)) return i;
    }
    return -1;
}

int BandCanvas::elementAt(int band, const QPoint& local) const {
    if (band < 0 || band >= bandCount()) return -1;
    // Painted lines first, then the rest, each in list order: the last painted lies on top.
    for (bool lines : {false, true}) {
        // Searches backwards because a later element is painted over an earlier one of its kind;
        // lines are tried after the rest, which are painted over them.
        for (int i = elementCount(band) - 1; i >= 0; --i)
            if (isLine(band, i) == lines && hitBox(elementBox(band, i), lines).contains(local)) return i;
    }
    return -1;
}

Grip BandCanvas::elementGrip(int band, int index, const QPoint& local) const {
    return gripAt(elementBox(band, index), local, rules_.edgeZone);
}

QPoint BandCanvas::elementPos(int band, int index) const {
    const QRect b = elementBox(band, index);
    // With band top 42 and shift 10, a box at y 5 lies at canvas y 37; elementLocal maps 37 back
    // to 5.
    return {b.x(), bandTop(band) - displayShift(band) + b.y()};
}

QPoint BandCanvas::elementLocal(int band, const QPoint& pos) const {
    return pos - QPoint(0, bandTop(band) - displayShift(band));
}

void BandCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < bandCount(); ++i) {
        const int top = bandTop(i), width = bandWidth(i), height = bandHeight(i);
        const QRect band(0, top, width, height);
        p.fillRect(band, Qt::white);
        p.save();
        p.translate(0, top);
        // The clip is set before the shift, so elements shifted or sized past the band are cut at
        // its edges.
        p.setClipRect(QRect(0, 0, width, height));
        p.translate(0, -displayShift(i));
        for (bool lines : {true, false})
            for (int k = 0; k < elementCount(i); ++k)
                if (isLine(i, k) == lines) paintElement(p, i, k);
        p.translate(0, displayShift(i));
        // The band's name in its bottom right corner, and its lower edge.
        p.setPen(Qt::gray);
        QFont f = font();
        f.setPointSize(7);
        p.setFont(f);
        p.drawText(QRect(0, 0, width - 4, height - 1), Qt::AlignRight | Qt::AlignBottom, bandName(i));
        // Restoring drops the clip and translation, so the border is drawn in canvas coordinates.
        p.restore();
        const int border = bandBorder(i);
        p.setPen(border > 0 ? QPen(Qt::black, border) : QPen(QColor(0x40, 0x40, 0x40)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

void BandCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int s = sectionAt(pos);
    // Reset first so that a press off the bands, or with another button, leaves no drag for the
    // move and release handlers.
    drag_ = Drag::None;
    if (s < 0) return;
    const QPoint local = elementLocal(s, pos);
    const int hit = elementAt(s, local);
    if (event->button() == Qt::RightButton) {
        if (hit >= 0)
            emit elementDialogRequested(s, hit);
        else
            emit sectionDialogRequested(s);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    dragBand_ = s;
    last_ = pos;
    moved_ = false;
    if (hit >= 0) {
        if (event->modifiers() & Qt::ShiftModifier) {
            toggleSelected(s, hit);
            update();
            return;
        }
        dragIndex_ = hit;
        const bool selected = isSelected(s, hit);
        if (event->modifiers() & Qt::ControlModifier) {
            // Ctrl forces a move with no resize: of the whole selection when the element is
            // selected, else of that element alone.
            drag_ = selected ? Drag::Group : Drag::Element;
            grip_ = Grip::Move;
        } else {
            drag_ = Drag::Element;
            grip_ = elementGrip(s, hit, local);
            if (grip_ == Grip::Move && selected && rules_.selectedDragMovesGroup) drag_ = Drag::Group;
        }
        return;
    }
    if (hasTool()) {
        // A tool acts only on free ground, since a press on an element was handled above.
        if (!placeElement(s, local)) return;
        relayout();
        emit toolUsed();
        emit changed();
        return;
    }
    // Example: band top 2, height 40, zone 6: presses from canvas y 36 to 41 start a height drag.
    if (pos.y() - bandTop(s) >= bandHeight(s) - rules_.bandEdgeZone) drag_ = Drag::Band;
}

void BandCanvas::dragTo(const QPoint& pos) {
    const int dx = pos.x() - last_.x(), dy = pos.y() - last_.y();
    if (drag_ == Drag::Band) {
        const int old = bandHeight(dragBand_);
        const int h = std::max(rules_.minBandHeight, old + dy);
        if (h != old) {
            // last_ advances only by the change made: with old height 10, minimum 6 and dy -8, the
            // height becomes 6 and last_ moves up 4, so the pointer must come back before the band
            // grows.
            last_.ry() += h - old;
            setBandHeight(dragBand_, h);
            moved_ = true;
            relayout();
        }
        return;
    }
    if (drag_ == Drag::Group) {
        for (int i = 0; i < elementCount(dragBand_); ++i)
            if (isSelected(dragBand_, i)) moveElement(dragBand_, i, dx, dy);
        last_ = pos;
    } else {
        switch (grip_) {
        case Grip::Move:
            moveElement(dragBand_, dragIndex_, dx, dy);
            last_ = pos;
            break;
        case Grip::Left:
        case Grip::Right:
            // A refused edge step leaves last_ unchanged, so the delta builds up and is applied
            // once the pointer has come back far enough.
            if (dx != 0 && dragElementEdge(dragBand_, dragIndex_, grip_, dx)) last_.rx() = pos.x();
            break;
        case Grip::Top:
        case Grip::Bottom:
            if (dy != 0 && dragElementEdge(dragBand_, dragIndex_, grip_, dy)) last_.ry() = pos.y();
            break;
        }
    }
    if (dx != 0 || dy != 0) moved_ = true;
    update();
}

void BandCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ != Drag::None) {
        dragTo(pos);
        return;
    }
    // Hovering: the cursor tells what a drag would do.
    Qt::CursorShape shape = Qt::ArrowCursor;
    const int s = sectionAt(pos);
    if (s >= 0) {
        const QPoint local = elementLocal(s, pos);
        const int hit = elementAt(s, local);
        if (hit >= 0) {
            // The cursor reflects only the edge elementGrip reports; selection and modifiers take
            // effect at press.
            switch (elementGrip(s, hit, local)) {
            case Grip::Left:
            case Grip::Right:
                shape = Qt::SizeHorCursor;
                break;
            case Grip::Top:
            case Grip::Bottom:
                shape = Qt::SizeVerCursor;
                break;
            case Grip::Move:
                shape = Qt::SizeAllCursor;
                break;
            }
        } else if (pos.y() - bandTop(s) >= bandHeight(s) - rules_.bandEdgeZone) {
            shape = Qt::SizeVerCursor;
        }
    }
    setCursor(shape);
}

void BandCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ != Drag::None) {
        dragTo(event->position().toPoint());
        // Band height drags do not call elementsMoved; the relayout after it takes up any change
        // of size.
        if (drag_ != Drag::Band && dragBand_ >= 0) elementsMoved(dragBand_);
        drag_ = Drag::None;
        relayout();
        // A plain click on an element, with no pointer motion, reports no change.
        if (moved_) emit changed();
    }
}

} // namespace designer
