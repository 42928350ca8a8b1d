#pragma once
#include "ElementDialog.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

/// Property dialog "Kép" of a picture (BMP): the file name with "tallózás", the screen frame
/// "Keret" with its width, and the geometry.
class TFormKepTul : public ElementDialog {
    Q_OBJECT
public:
    TFormKepTul(design::DesignElement& element, design::ElementClipboard& clipboard, const layout::FontScale& scale,
                const QString& folder, QWidget* parent = nullptr);
    QLineEdit* fileEdit() const { return file_; }

protected:
    void applyFields() override;

private:
    QLineEdit* file_;
    QCheckBox* frame_;
    QSpinBox* frameWidth_;
};
