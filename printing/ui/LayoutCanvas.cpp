#include "LayoutCanvas.h"

#include "RenderDraw.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using design::DesignElement;
using design::Grip;
using layout::Kind;

namespace {

bool isLine(const DesignElement& d) { return d.e.kind == Kind::Line; }

/// The box a click hits: thin lines get a few pixels more so that they can be taken.
QRect hitBox(const DesignElement& d) {
    const QRect b = d.box();
    return isLine(d) ? b.adjusted(-2, -2, 2, 2) : b;
}

} // namespace

LayoutCanvas::LayoutCanvas(design::Design& design, QWidget* parent) : QWidget(parent), design_(design) {
    setObjectName(QStringLiteral("LayoutCanvas"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    relayout();
}

void LayoutCanvas::relayout() {
    resize(design_.totalWidth() + 4, design_.totalHeight() + 4);
    update();
}

int LayoutCanvas::sectionAt(const QPoint& p) const {
    for (int i = 0; i < static_cast<int>(design_.sections.size()); ++i) {
        const int top = design_.bandTop(i);
        const auto& s = design_.sections[i];
        if (p.y() >= top && p.y() < top + s.height && p.x() >= 0 && p.x() < s.width) return i;
    }
    return -1;
}

int LayoutCanvas::elementAt(int section, const QPoint& local) const {
    if (section < 0 || section >= static_cast<int>(design_.sections.size())) return -1;
    const auto& els = design_.sections[section].elements;
    // Painted lines first, then the rest, each in list order: the last painted lies on top.
    for (bool lines : {false, true}) {
        for (int i = static_cast<int>(els.size()) - 1; i >= 0; --i)
            if (isLine(els[i]) == lines && hitBox(els[i]).contains(local)) return i;
    }
    return -1;
}

Grip LayoutCanvas::gripAt(const DesignElement& d, const QPoint& local) const {
    if (d.thinLine()) return Grip::Move;
    const QRect b = d.box();
    const int right = b.x() + b.width(), bottom = b.y() + b.height();
    if (std::abs(right - local.x()) <= design::kEdgeZone) return Grip::Right;
    if (std::abs(local.x() - b.x()) <= design::kEdgeZone) return Grip::Left;
    if (std::abs(bottom - local.y()) <= design::kEdgeZone) return Grip::Bottom;
    if (std::abs(local.y() - b.y()) <= design::kEdgeZone) return Grip::Top;
    return Grip::Move;
}

QPoint LayoutCanvas::elementPos(int section, int index) const {
    const auto& s = design_.sections.at(section);
    const QRect b = s.elements.at(index).box();
    return {b.x(), design_.bandTop(section) - s.displayShift() + b.y()};
}

QPoint LayoutCanvas::elementLocal(int section, const QPoint& pos) const {
    return pos - QPoint(0, design_.bandTop(section) - design_.sections[section].displayShift());
}

const QImage* LayoutCanvas::picture(const QString& file) {
    auto it = pictures_.constFind(file);
    if (it == pictures_.constEnd()) {
        QString path = QDir(pictureFolder_).filePath(file);
        if (!QFileInfo::exists(path)) path = QDir(pictureFolder_).filePath(QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
        it = pictures_.insert(file, QImage(path));
    }
    return it->isNull() ? nullptr : &*it;
}

void LayoutCanvas::paintElement(QPainter& p, const DesignElement& d) {
    const QRect b = d.box();
    if (d.selected) p.fillRect(b, Qt::yellow);
    if (!isLine(d)) {
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.adjusted(0, 0, -1, -1));
    }
    const QImage* image = d.e.kind == Kind::Bitmap ? picture(d.e.text) : nullptr;
    p.save();
    p.setClipRect(b.adjusted(-2, -2, 2, 2));
    p.scale(0.5, 0.5); // one pixel is two layout units
    const QString text = d.e.kind == Kind::Text || d.e.kind == Kind::Field ? d.caption() : QString();
    render::paintElement(p, d.e, text, fontFactor_, false, image);
    p.restore();
    if (d.e.kind == Kind::Bitmap && !image) {
        p.setPen(Qt::darkGray);
        p.drawText(b, Qt::AlignCenter | Qt::TextWordWrap, d.caption());
    }
    if (d.frame) {
        p.setPen(QPen(Qt::black, d.frameWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.adjusted(0, 0, -1, -1));
    }
}

void LayoutCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < static_cast<int>(design_.sections.size()); ++i) {
        const auto& s = design_.sections[i];
        const int top = design_.bandTop(i);
        const QRect band(0, top, s.width, s.height);
        p.fillRect(band, Qt::white);
        p.save();
        p.translate(0, top);
        p.setClipRect(QRect(0, 0, s.width, s.height));
        p.translate(0, -s.displayShift());
        for (bool lines : {true, false})
            for (const auto& d : s.elements)
                if (isLine(d) == lines) paintElement(p, d);
        p.translate(0, s.displayShift());
        // The band's name in its bottom right corner, and its lower edge.
        p.setPen(Qt::gray);
        QFont f = font();
        f.setPointSize(7);
        p.setFont(f);
        p.drawText(QRect(0, 0, s.width - 4, s.height - 1), Qt::AlignRight | Qt::AlignBottom, s.name);
        p.restore();
        p.setPen(s.frame ? QPen(Qt::black, s.frameWidth) : QPen(QColor(0x40, 0x40, 0x40)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

void LayoutCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int s = sectionAt(pos);
    drag_ = Drag::None;
    if (s < 0) return;
    auto& section = design_.sections[s];
    const QPoint local = elementLocal(s, pos);
    const int hit = elementAt(s, local);
    if (event->button() == Qt::RightButton) {
        if (hit >= 0) emit elementDialogRequested(s, hit);
        else emit sectionDialogRequested(s);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    dragSection_ = s;
    last_ = pos;
    moved_ = false;
    if (hit >= 0) {
        auto& d = section.elements[hit];
        if (event->modifiers() & Qt::ShiftModifier) {
            d.selected = !d.selected;
            update();
            return;
        }
        dragIndex_ = hit;
        if (event->modifiers() & Qt::ControlModifier) {
            drag_ = d.selected ? Drag::Group : Drag::Element;
            grip_ = Grip::Move;
        } else {
            drag_ = Drag::Element;
            grip_ = gripAt(d, local);
        }
        return;
    }
    if (tool_) {
        if (static_cast<int>(section.elements.size()) >= design::kMaxElements) return;
        DesignElement d = design::newElement(*tool_, local.x(), local.y(), ++sequence_, scale_);
        section.elements.insert(section.elements.begin(), d);
        section.fitElements();
        tool_.reset();
        relayout();
        emit toolUsed();
        emit changed();
        return;
    }
    if (pos.y() - design_.bandTop(s) >= section.height - design::kEdgeZone) drag_ = Drag::Band;
}

void LayoutCanvas::dragTo(const QPoint& pos) {
    auto& section = design_.sections[dragSection_];
    const int dx = pos.x() - last_.x(), dy = pos.y() - last_.y();
    if (drag_ == Drag::Band) {
        const int h = std::max(design::kMinBandHeight, section.height + dy);
        if (h != section.height) {
            last_.ry() += h - section.height;
            section.height = h;
            moved_ = true;
            relayout();
        }
        return;
    }
    if (drag_ == Drag::Group) {
        for (auto& d : section.elements)
            if (d.selected) d.moveBy(dx, dy);
        last_ = pos;
    } else {
        auto& d = section.elements[dragIndex_];
        switch (grip_) {
        case Grip::Move:
            d.moveBy(dx, dy);
            last_ = pos;
            break;
        case Grip::Left:
        case Grip::Right:
            if (dx != 0 && d.dragEdge(grip_, dx)) last_.rx() = pos.x();
            break;
        case Grip::Top:
        case Grip::Bottom:
            if (dy != 0 && d.dragEdge(grip_, dy)) last_.ry() = pos.y();
            break;
        }
    }
    if (dx != 0 || dy != 0) moved_ = true;
    update();
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent* event) {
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
            switch (gripAt(design_.sections[s].elements[hit], local)) {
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
        } else if (pos.y() - design_.bandTop(s) >= design_.sections[s].height - design::kEdgeZone) {
            shape = Qt::SizeVerCursor;
        }
    }
    setCursor(shape);
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ != Drag::None) {
        dragTo(event->position().toPoint());
        if (drag_ != Drag::Band && dragSection_ >= 0) design_.sections[dragSection_].fitElements();
        drag_ = Drag::None;
        relayout();
        if (moved_) emit changed();
    }
}
