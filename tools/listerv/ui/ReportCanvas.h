#pragma once
// The drawing area of the report layout editor: the shared band canvas over a report layout in
// screen pixels at the current zoom. Edges resize within 5 pixels (a line only across, its
// height being its thickness); dragging a selected element moves every selected element of its
// band; texts show their caption in their font, wrapped when word wrap is set.
#include "BandCanvas.h"
#include "ReportLayout.h"

#include <optional>
#include <vector>

namespace listerv {

class ReportCanvas : public designer::BandCanvas {
    Q_OBJECT
public:
    ReportCanvas(ReportLayout& layout, QWidget* parent = nullptr);

    void setTool(std::optional<ElementKind> tool) { tool_ = tool; }
    std::optional<ElementKind> tool() const { return tool_; }
    void setZoom(int zoom) { zoom_ = zoom; }
    int zoom() const { return zoom_; }

    bool selected(int band, int index) const;
    void clearSelection() { selection_.clear(); }
    /// Forgets the selection of an element that is removed (the later ones move up).
    void elementRemoved(int band, int index);

protected:
    int bandCount() const override { return static_cast<int>(layout_.bands.size()); }
    QString bandName(int band) const override { return layout_.bands[band].name; }
    int bandHeight(int band) const override { return layout_.bands[band].height; }
    void setBandHeight(int band, int height) override { layout_.bands[band].height = height; }
    int bandWidth(int band) const override { return layout_.bands[band].width; }
    int bandBorder(int band) const override { return layout_.bands[band].borderWidth; }
    int elementCount(int band) const override {
        return static_cast<int>(layout_.bands[band].elements.size());
    }
    QRect elementBox(int band, int index) const override;
    bool isLine(int band, int index) const override;
    designer::Grip elementGrip(int band, int index, const QPoint& local) const override;
    bool isSelected(int band, int index) const override { return selected(band, index); }
    void toggleSelected(int band, int index) override;
    void moveElement(int band, int index, int dx, int dy) override;
    bool dragElementEdge(int band, int index, designer::Grip grip, int delta) override;
    bool hasTool() const override { return tool_.has_value(); }
    bool placeElement(int band, const QPoint& local) override;
    void paintElement(QPainter& painter, int band, int index) override;

private:
    std::vector<char>& bandSelection(int band);

    ReportLayout& layout_;
    std::optional<ElementKind> tool_;
    int zoom_ = 1;
    std::vector<std::vector<char>> selection_;
};

} // namespace listerv
