#pragma once
#include "ElementDialog.h"

class QComboBox;
class QLineEdit;

/// Property dialog "Adat mező" of a data field (FIELD): "Adat azonosító:" the field name in
/// square brackets (from the field name list or typed), "Formátum:" the mask, the font and the
/// geometry. The caption of the field becomes the name followed by the mask.
class TFormAdatMezo : public ElementDialog {
    Q_OBJECT
public:
    TFormAdatMezo(design::DesignElement& element, design::ElementClipboard& clipboard, const layout::FontScale& scale,
                  QWidget* parent = nullptr);
    QComboBox* nameBox() const { return name_; }
    QLineEdit* maskEdit() const { return mask_; }

protected:
    void applyFields() override;

private:
    QComboBox* name_;
    QLineEdit* mask_;
};
