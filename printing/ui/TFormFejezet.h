#pragma once
// Property dialog "Fejezet" of a band: "Név:", "Magasság:" in pixels, the screen frame "Keret"
// with its width, "Min.szabad hely az oldalon (mm):" (frame and free space act on the screen
// only), and "Tartalom:" the captions of the band's elements, where a double-click opens that
// element's dialog.
#include "BaseDialog.h"
#include "LayoutDesign.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

class TFormFejezet : public BaseDialog {
    Q_OBJECT
public:
    /// `openElement` opens the dialog of element `index` of the band (it may remove it).
    TFormFejezet(design::DesignSection& section, std::function<void(int index)> openElement, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QSpinBox* heightBox() const { return height_; }
    QListWidget* contents() const { return contents_; }

private:
    void fillContents();
    void apply();

    design::DesignSection& section_;
    std::function<void(int)> openElement_;
    QLineEdit* name_;
    QSpinBox* height_;
    QCheckBox* frame_;
    QSpinBox* frameWidth_;
    QSpinBox* minFree_;
    QListWidget* contents_;
};
