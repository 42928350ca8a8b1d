#pragma once
// The drawing area of the layout designer: the bands of the layout one below the other and the
// elements in them as they print (pixel = 2 layout units), with the mouse handling of the
// designer: placing a new element with the chosen tool, moving and resizing elements by the edge
// taken, Ctrl+drag moving the selected elements together, Shift+click selecting, dragging a
// band's bottom edge, and the right button asking for the property dialogs.
#include "LayoutDesign.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

class LayoutCanvas : public QWidget {
    Q_OBJECT
public:
    LayoutCanvas(design::Design& design, QWidget* parent = nullptr);

    void setFontScale(const layout::FontScale& scale) { scale_ = scale; }
    void setDisplayFontFactor(double factor) { fontFactor_ = factor; }
    void setPictureFolder(const QString& folder) { pictureFolder_ = folder; }
    /// The element kind the next click on a band places; none: clicks select, move and resize.
    void setTool(std::optional<layout::Kind> tool) { tool_ = tool; }
    std::optional<layout::Kind> tool() const { return tool_; }
    /// Re-stacks the bands after the design changed and repaints.
    void relayout();

    /// The band under a point of the canvas, -1 when none.
    int sectionAt(const QPoint& p) const;
    /// The element of band `section` under `local` (band coordinates), -1 when none; other
    /// elements lie over lines.
    int elementAt(int section, const QPoint& local) const;
    /// Which edge of element `index` a drag starting at `local` takes.
    design::Grip gripAt(const design::DesignElement& e, const QPoint& local) const;
    /// Top left corner of the box of an element on the canvas (for tests and tools).
    QPoint elementPos(int section, int index) const;
    /// A canvas point in the pixel coordinates of band `section`'s element boxes (the band's
    /// top, less the display shift of a "LAB" band).
    QPoint elementLocal(int section, const QPoint& pos) const;

signals:
    void elementDialogRequested(int section, int index);
    void sectionDialogRequested(int section);
    /// A tool placed an element (the tool is then cleared).
    void toolUsed();
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintElement(QPainter& p, const design::DesignElement& d);
    const QImage* picture(const QString& file);
    void dragTo(const QPoint& pos);

    design::Design& design_;
    layout::FontScale scale_;
    double fontFactor_ = 1.0;
    QString pictureFolder_;
    QHash<QString, QImage> pictures_;
    std::optional<layout::Kind> tool_;
    int sequence_ = 0;

    enum class Drag { None, Element, Group, Band };
    Drag drag_ = Drag::None;
    int dragSection_ = -1;
    int dragIndex_ = -1;
    design::Grip grip_ = design::Grip::Move;
    QPoint last_;
    bool moved_ = false;
};
