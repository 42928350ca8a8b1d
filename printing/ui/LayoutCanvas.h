#pragma once
// The drawing area of the invoice layout designer: the shared band canvas over the sections of
// an invoice layout, its elements drawn as they print (pixel = 2 layout units). Edges resize
// within 6 pixels; Ctrl+drag moves the selected elements together; a thin line is only moved.
#include "BandCanvas.h"
#include "LayoutDesign.h"

#include <QHash>
#include <QImage>

#include <optional>

class LayoutCanvas : public designer::BandCanvas {
    Q_OBJECT
public:
    LayoutCanvas(design::Design& design, QWidget* parent = nullptr);

    void setFontScale(const layout::FontScale& scale) { scale_ = scale; }
    void setDisplayFontFactor(double factor) { fontFactor_ = factor; }
    void setPictureFolder(const QString& folder) { pictureFolder_ = folder; }
    /// The element kind the next click on a band places; none: clicks select, move and resize.
    void setTool(std::optional<layout::Kind> tool) { tool_ = tool; }
    std::optional<layout::Kind> tool() const { return tool_; }

    /// Which edge of an element a drag starting at `local` takes.
    design::Grip gripAt(const design::DesignElement& e, const QPoint& local) const;

protected:
    int bandCount() const override { return static_cast<int>(design_.sections.size()); }
    QString bandName(int band) const override { return design_.sections[band].name; }
    int bandHeight(int band) const override { return design_.sections[band].height; }
    void setBandHeight(int band, int height) override { design_.sections[band].height = height; }
    int bandWidth(int band) const override { return design_.sections[band].width; }
    int bandBorder(int band) const override;
    int displayShift(int band) const override { return design_.sections[band].displayShift(); }
    int elementCount(int band) const override { return static_cast<int>(design_.sections[band].elements.size()); }
    QRect elementBox(int band, int index) const override { return element(band, index).box(); }
    bool isLine(int band, int index) const override { return element(band, index).e.kind == layout::Kind::Line; }
    design::Grip elementGrip(int band, int index, const QPoint& local) const override {
        return gripAt(element(band, index), local);
    }
    bool isSelected(int band, int index) const override { return element(band, index).selected; }
    void toggleSelected(int band, int index) override;
    void moveElement(int band, int index, int dx, int dy) override;
    bool dragElementEdge(int band, int index, design::Grip grip, int delta) override;
    bool hasTool() const override { return tool_.has_value(); }
    bool placeElement(int band, const QPoint& local) override;
    void elementsMoved(int band) override { design_.sections[band].fitElements(); }
    void paintElement(QPainter& painter, int band, int index) override;

private:
    const design::DesignElement& element(int band, int index) const { return design_.sections[band].elements[index]; }
    const QImage* picture(const QString& file);

    design::Design& design_;
    layout::FontScale scale_;
    double fontFactor_ = 1.0;
    QString pictureFolder_;
    QHash<QString, QImage> pictures_;
    std::optional<layout::Kind> tool_;
    int sequence_ = 0;
};
