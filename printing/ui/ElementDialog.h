#pragma once
// The common part of the designer's four element property dialogs ("Fix szöveg", "Adat mező",
// "Kép", "Vonal"): the geometry fields in pixels, the font fields ("Betü"), and the buttons
// "Kivágás", "Másolás", "Beillesztés", the delete button, "&Mégsem" and "&Rendben".
//
// "&Rendben" applies the fields to the element; "Kivágás" applies, copies the element to the
// clipboard and closes with Delete; "Másolás" applies and copies; "Beillesztés" (enabled while the
// clipboard holds an element) applies, then puts the clipboard's caption, size, font, frame and
// direction on the element at its own position; the delete button closes with Delete. Keys:
// F9 applies and closes, F12 starts "command.com", F2 acts as the Down key (and the keys of every
// dialog: ESC, ENTER by handling style, F10, F11).
#include "BaseDialog.h"
#include "LayoutDesign.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QSpinBox;

class ElementDialog : public BaseDialog {
    Q_OBJECT
public:
    /// Result of the dialog when the element is to be removed.
    static constexpr int Delete = 2;

    design::DesignElement& element() const { return element_; }

protected:
    struct Range {
        int min, max;
    };
    ElementDialog(design::DesignElement& element, design::ElementClipboard& clipboard, const layout::FontScale& scale,
                  const QString& title, const QString& deleteCaption, QWidget* parent);

    /// The form the dialogs put their fields into.
    QFormLayout* form() const { return form_; }
    /// Adds the four geometry fields in this order with these captions and ranges.
    void addGeometry(const QList<std::pair<QString, Range>>& fields);
    /// Adds the font fields of TXT and FIELD.
    void addFontFields();
    /// Adds the button rows; call last.
    void finish();

    /// Writes the kind's own fields into the element (the geometry and font are done here).
    virtual void applyFields() = 0;
    /// The direction the geometry is written with (lines).
    virtual int direction() const { return element_.direction(); }
    bool handleDialogKey(QKeyEvent* event) override;

    QSpinBox* geometry(int i) const { return geometry_[i]; }

private:
    void apply();

    design::DesignElement& element_;
    design::ElementClipboard& clipboard_;
    layout::FontScale scale_;
    QFormLayout* form_;
    QList<QSpinBox*> geometry_; ///< order: height, width, x, y (as passed by tag)
    QList<int> geometryRole_;   ///< 0 height, 1 width, 2 x, 3 y
    QComboBox* fontName_ = nullptr;
    QSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QRect original_;
    int originalDirection_ = 0;
};
