/*
 * Feeds the shared band canvas from the design's sections. Its hooks read and change sections and
 * elements in place. Placing an element uses the current tool once. Each element is painted by the
 * printing code at half scale, with selection, outline, missing-picture caption and frame drawn in
 * pixels around it.
 */
#include "LayoutCanvas.h"

#include "RenderDraw.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

using design::DesignElement;
using design::Grip;
using layout::Kind;

LayoutCanvas::LayoutCanvas(design::Design& design, QWidget* parent) : BandCanvas(parent), design_(design) {
    setObjectName(QStringLiteral("LayoutCanvas"));
    relayout();
}

Grip LayoutCanvas::gripAt(const DesignElement& d, const QPoint& local) const {
    // A thin line has no edge to grab, so every drag on it moves it.
    if (d.thinLine()) return Grip::Move;
    return designer::gripAt(d.box(), local, rules().edgeZone);
}

int LayoutCanvas::bandBorder(int band) const {
    const auto& s = design_.sections[band];
    return s.frame ? s.frameWidth : 0;
}

void LayoutCanvas::toggleSelected(int band, int index) {
    auto& d = design_.sections[band].elements[index];
    d.selected = !d.selected;
}

void LayoutCanvas::moveElement(int band, int index, int dx, int dy) { design_.sections[band].elements[index].moveBy(dx, dy); }

bool LayoutCanvas::dragElementEdge(int band, int index, Grip grip, int delta) {
    return design_.sections[band].elements[index].dragEdge(grip, delta);
}

bool LayoutCanvas::placeElement(int band, const QPoint& local) {
    auto& section = design_.sections[band];
    // A full section refuses the click and leaves the tool set.
    if (static_cast<int>(section.elements.size()) >= design::kMaxElements) return false;
    DesignElement d = design::newElement(*tool_, local.x(), local.y(), ++sequence_, scale_);
    section.elements.insert(section.elements.begin(), d);
    section.fitElements();
    // The tool is used once, so the next click selects again.
    tool_.reset();
    return true;
}

const QImage* LayoutCanvas::picture(const QString& file) {
    auto it = pictures_.constFind(file);
    if (it == pictures_.constEnd()) {
        QString path = QDir(pictureFolder_).filePath(file);
        // A name not found as given is retried by its file name part, with backslashes read as
        // separators. For example, C:\x\logo.bmp is looked for as logo.bmp in the picture folder.
        if (!QFileInfo::exists(path)) path = QDir(pictureFolder_).filePath(QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
        // Failed loads are cached too, as null images, so a missing file is not retried on every
        // paint.
        it = pictures_.insert(file, QImage(path));
    }
    return it->isNull() ? nullptr : &*it;
}

void LayoutCanvas::paintElement(QPainter& p, int band, int index) {
    const DesignElement& d = element(band, index);
    const QRect b = d.box();
    const bool line = d.e.kind == Kind::Line;
    if (d.selected) p.fillRect(b, Qt::yellow);
    if (!line) {
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.adjusted(0, 0, -1, -1));
    }
    const QImage* image = d.e.kind == Kind::Bitmap ? picture(d.e.text) : nullptr;
    p.save();
    // The clip reaches two pixels beyond the box on each side.
    p.setClipRect(b.adjusted(-2, -2, 2, 2));
    p.scale(0.5, 0.5); // one pixel is two layout units
    const QString text = d.e.kind == Kind::Text || d.e.kind == Kind::Field ? d.caption() : QString();
    render::paintElement(p, d.e, text, fontFactor_, false, image);
    p.restore();
    // The caption stands in for a picture that could not be loaded.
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
