#pragma once
// The common part of the invoice designer's four element property dialogs ("Fix szöveg",
// "Adat mező", "Kép", "Vonal") on the shared dialog frame: the geometry and font fields act on a
// designer element in layout units, and the clipboard carries caption, size, font, frame and
// direction.
#include "ElementDialogFrame.h"
#include "LayoutDesign.h"

class ElementDialog : public designer::ElementDialogFrame {
    Q_OBJECT
public:
    design::DesignElement& element() const { return element_; }

protected:
    ElementDialog(design::DesignElement& element, design::ElementClipboard& clipboard, const layout::FontScale& scale,
                  const QString& title, const QString& deleteCaption, QWidget* parent);

    /// Adds the font fields of TXT and FIELD.
    void addFontFields();
    /// Adds the button rows; call last.
    void finish() { ElementDialogFrame::finish(!clipboard_.empty()); }

    /// Writes the kind's own fields into the element (the geometry and font are done here).
    virtual void applyFields() = 0;
    /// The direction the geometry is written with (lines).
    virtual int direction() const { return element_.direction(); }

private:
    void apply() override;
    void copyToClipboard() override { clipboard_.copy(element_); }
    void pasteFromClipboard() override { clipboard_.pasteOnto(element_); }

    design::DesignElement& element_;
    design::ElementClipboard& clipboard_;
    layout::FontScale scale_;
    int originalDirection_ = 0;
};
