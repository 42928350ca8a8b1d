#pragma once
// The frame of the layout editors' element property dialogs: a form the dialog puts its own
// fields into, the geometry fields in pixels ("Magasság:", "Szélesség", "X pozició", "Y pozició:"),
// the font fields ("Betü"), and the buttons "Kivágás", "Másolás", "Beillesztés", the delete
// button, "&Mégsem", "&Rendben" and, when the editor gives a help text, "&Súgó".
//
// "&Rendben" applies the fields to the element; "Kivágás" applies, copies the element to the
// clipboard and closes with Delete; "Másolás" applies and copies; "Beillesztés" (enabled while the
// clipboard holds an element) applies, then puts the clipboard's element on this one; the delete
// button closes with Delete. Keys: F9 applies and closes, F12 starts "command.com", F2 acts as
// the Down key (and the keys of every dialog: ESC, ENTER by handling style, F10, F11).
#include "BaseDialog.h"

#include <QRect>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QSpinBox;

namespace designer {

/// The font of a text element as the dialog shows it (size in points).
struct FontChoice {
    QString name;
    int size = 8;
    bool bold = false, italic = false, underline = false;
};

class ElementDialogFrame : public BaseDialog {
    Q_OBJECT
public:
    /// Result of the dialog when the element is to be removed.
    static constexpr int Delete = 2;

protected:
    struct Range {
        int min, max;
    };
    /// `box`: the element's box in pixels, shown in the geometry fields.
    ElementDialogFrame(const QString& title, const QString& deleteCaption, const QRect& box, QWidget* parent);

    /// The form the dialogs put their fields into.
    QFormLayout* form() const { return form_; }
    /// Adds the geometry fields in this order with these captions ("Magasság", "Szélesség",
    /// "X ...", "Y ...") and ranges.
    void addGeometry(const QList<std::pair<QString, Range>>& fields);
    /// Adds the font fields ("Betü") showing `font`; sizes from 1 to `maxSize`.
    void addFontFields(const FontChoice& font, int maxSize = 255);
    bool hasFontFields() const { return fontName_ != nullptr; }
    /// The font as the fields stand.
    FontChoice fontChoice() const;
    /// The box the dialog was opened with, and as the geometry fields stand now.
    QRect originalBox() const { return original_; }
    QRect editedBox() const;
    /// A geometry field left as it was shown keeps the element's own value even when that lies
    /// outside the field's range (the field could only show it clamped).
    void setKeepUntouchedGeometry(bool keep) { keepUntouched_ = keep; }
    /// "&Súgó" shows this text (the button is there only when one is given).
    void setHelpText(const QString& text) { help_ = text; }
    /// Adds the button rows; call last. `clipboardFilled` enables "Beillesztés".
    void finish(bool clipboardFilled);

    /// Writes every field into the element.
    virtual void apply() = 0;
    virtual void copyToClipboard() = 0;
    /// Puts the clipboard's element on this one (its position stays).
    virtual void pasteFromClipboard() = 0;
    bool handleDialogKey(QKeyEvent* event) override;

    QSpinBox* geometry(int i) const { return geometry_[i]; }

private:
    QString deleteCaption_;
    QString help_;
    QFormLayout* form_;
    QList<QSpinBox*> geometry_;
    QList<int> geometryRole_; ///< 0 height, 1 width, 2 x, 3 y
    QComboBox* fontName_ = nullptr;
    QSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QRect original_;
    QList<int> shown_; ///< the values the geometry fields were opened with
    bool keepUntouched_ = false;
};

} // namespace designer
