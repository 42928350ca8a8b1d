#pragma once
#include "ElementDialog.h"

class QRadioButton;
class QSpinBox;

/// Property dialog "Vonal" of a line: "Irány" (top left to bottom right, or top right to bottom
/// left), "Vastagság:" in pixels (the pen is twice that in layout units) and the geometry. A
/// frame (BORDER) of a layout file opens it too, without the direction.
class TFormVonal : public ElementDialog {
    Q_OBJECT
public:
    TFormVonal(design::DesignElement& element, design::ElementClipboard& clipboard, const layout::FontScale& scale,
               QWidget* parent = nullptr);
    QSpinBox* thicknessBox() const { return thickness_; }
    QRadioButton* reverseButton() const { return reverse_; }

protected:
    void applyFields() override;
    int direction() const override;

private:
    QRadioButton* forward_;
    QRadioButton* reverse_;
    QSpinBox* thickness_;
};
