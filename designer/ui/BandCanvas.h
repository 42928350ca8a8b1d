#pragma once
// The drawing area both layout editors share: the bands of a layout one below the other (white,
// each with its name in the bottom right corner and its lower edge), the element boxes in them,
// and the mouse handling: a click with a tool chosen places a new element; Shift+click toggles an
// element's selection (yellow); a left drag moves or resizes an element by the edge taken, moves
// the selected elements of the band together (Ctrl+drag of a selected element, and by the
// editor's rules a plain drag too) or changes a band's height at its bottom edge; the right
// button asks for the property dialog of the element or band under it. The hovering cursor shows
// what a drag would do.
//
// The canvas does not own the layout: an editor derives from it and answers the questions about
// bands and elements (sizes in screen pixels relative to the band) and carries out the edits in
// its own units.
#include "DesignGeometry.h"

#include <QWidget>

#include <optional>

namespace designer {

struct CanvasRules {
    int edgeZone = 6;     ///< pixels of an element's edge that resize instead of move
    int bandEdgeZone = 6; ///< pixels above a band's bottom edge that change its height
    int minBandHeight = 6;
    bool selectedDragMovesGroup = false; ///< a plain drag of a selected element moves every selected one
};

class BandCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BandCanvas(QWidget* parent = nullptr);

    void setRules(const CanvasRules& rules) { rules_ = rules; }
    const CanvasRules& rules() const { return rules_; }
    /// Re-stacks the bands after the layout changed and repaints.
    void relayout();

    /// Top of band `index` in pixels: the margin plus the heights of the bands above.
    int bandTop(int index) const;
    int totalHeight() const { return bandTop(bandCount()); }
    int totalWidth() const;
    /// The band under a point of the canvas, -1 when none.
    int sectionAt(const QPoint& p) const;
    /// The element of band `band` under `local` (band coordinates), -1 when none; other
    /// elements lie over lines.
    int elementAt(int band, const QPoint& local) const;
    /// Top left corner of the box of an element on the canvas.
    QPoint elementPos(int band, int index) const;
    /// A canvas point in the coordinates of band `band`'s element boxes.
    QPoint elementLocal(int band, const QPoint& pos) const;

signals:
    void elementDialogRequested(int band, int index);
    void sectionDialogRequested(int band);
    /// A tool placed an element (the tool is then cleared).
    void toolUsed();
    void changed();

protected:
    // The layout shown, answered by the editor.
    virtual int bandCount() const = 0;
    virtual QString bandName(int band) const = 0;
    virtual int bandHeight(int band) const = 0;
    virtual void setBandHeight(int band, int height) = 0;
    virtual int bandWidth(int band) const = 0;
    /// Width of the band's border, 0 when it has none.
    virtual int bandBorder(int band) const = 0;
    /// Pixels the elements are shown higher than their boxes say.
    virtual int displayShift(int) const { return 0; }
    virtual int elementCount(int band) const = 0;
    virtual QRect elementBox(int band, int index) const = 0;
    virtual bool isLine(int band, int index) const = 0;
    /// The edge a drag at `local` takes (default: any edge within the edge zone).
    virtual Grip elementGrip(int band, int index, const QPoint& local) const;
    virtual bool isSelected(int band, int index) const = 0;
    virtual void toggleSelected(int band, int index) = 0;
    virtual void moveElement(int band, int index, int dx, int dy) = 0;
    /// Moves one edge; false when refused (the side would become too small).
    virtual bool dragElementEdge(int band, int index, Grip grip, int delta) = 0;
    /// A tool is chosen: clicks on a band's free ground place an element.
    virtual bool hasTool() const = 0;
    /// Places the chosen tool's element at `local` and clears the tool; false when the band is full.
    virtual bool placeElement(int band, const QPoint& local) = 0;
    /// After an element drag ended in `band` (the band may grow to fit).
    virtual void elementsMoved(int) {}
    /// Paints one element inside its band (the painter's origin is the band's top left, less
    /// the display shift).
    virtual void paintElement(QPainter& painter, int band, int index) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(const QPoint& pos);

    CanvasRules rules_;
    enum class Drag { None, Element, Group, Band };
    Drag drag_ = Drag::None;
    int dragBand_ = -1;
    int dragIndex_ = -1;
    Grip grip_ = Grip::Move;
    QPoint last_;
    bool moved_ = false;
};

} // namespace designer
