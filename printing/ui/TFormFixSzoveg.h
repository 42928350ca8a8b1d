#pragma once
#include "ElementDialog.h"

class QLineEdit;

/// Property dialog "Fix szöveg" of a fixed text (TXT): the text, the font and the geometry.
class TFormFixSzoveg : public ElementDialog {
    Q_OBJECT
public:
    TFormFixSzoveg(design::DesignElement& element, design::ElementClipboard& clipboard, const layout::FontScale& scale,
                   QWidget* parent = nullptr);
    QLineEdit* textEdit() const { return text_; }

protected:
    void applyFields() override;

private:
    QLineEdit* text_;
};
