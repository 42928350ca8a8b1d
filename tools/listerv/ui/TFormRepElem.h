#pragma once
// The report layout editor's element property dialogs on the shared dialog frame, one per kind:
// "Fix szöveg" (text, font, "Igazitás:", "Sor tördelés", "Keret", geometry), "Adat mező"
// ("Adat azonosító:" from the field list, "Formátum:", font, "Igazitás:", "Keret", geometry),
// "Kép" (file with "tallózás", "Keret", geometry) and "Vonal" ("Vastagság:" the box height,
// "Szélesség", "X pozició", "Y pozició:"). Values are pixels at zoom 1.
#include "DesignGeometry.h"
#include "ElementDialogFrame.h"
#include "ReportLayout.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace listerv {

using ElementClipboard = designer::Clipboard<LayoutElement>;

class TFormRepElem : public designer::ElementDialogFrame {
    Q_OBJECT
public:
    /// `element` is edited in place on "&Rendben" (and cut, copy, paste); `fields` are offered
    /// for data fields; `folder` is where "tallózás" starts.
    TFormRepElem(LayoutElement& element, ElementClipboard& clipboard, const QStringList& fields,
                 const QString& folder, QWidget* parent = nullptr);

    QLineEdit* textEdit() const { return text_; }
    QComboBox* fieldBox() const { return field_; }
    QLineEdit* formatEdit() const { return format_; }

private:
    void apply() override;
    void copyToClipboard() override { clipboard_.copy(element_); }
    void pasteFromClipboard() override;
    void addAlignment();
    void addBorder();

    LayoutElement& element_;
    ElementClipboard& clipboard_;
    QLineEdit* text_ = nullptr;
    QComboBox* field_ = nullptr;
    QLineEdit* format_ = nullptr;
    QComboBox* align_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QCheckBox* border_ = nullptr;
    QSpinBox* borderWidth_ = nullptr;
    QSpinBox* thickness_ = nullptr;
};

} // namespace listerv
