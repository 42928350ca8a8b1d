#pragma once
// The band dialog "Fejezet" of both layout editors: "Név:", "Magasság:" in pixels, the border
// "Keret" with its width (1-10), "Min.szabad hely az oldalon (mm):" (0-300) and "Tartalom:" the
// captions of the band's elements, where a double-click opens that element's dialog.
// "&Rendben" hands the fields to `store`.
#include "BaseDialog.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace designer {

struct BandProperties {
    QString name;
    int height = 100;
    bool border = false;
    int borderWidth = 1;
    int minFree = 0; ///< mm
};

class BandDialog : public BaseDialog {
    Q_OBJECT
public:
    /// `captions` lists the band's elements as the list shows them; `openElement` opens the
    /// dialog of element `index` (it may remove it), after which the list is filled again.
    BandDialog(const BandProperties& band, int maxHeight, std::function<QStringList()> captions,
               std::function<void(int index)> openElement, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QSpinBox* heightBox() const { return height_; }
    QListWidget* contents() const { return contents_; }
    /// The fields as they stand.
    BandProperties properties() const;

protected:
    /// Writes the confirmed fields into the band.
    virtual void store(const BandProperties& band) = 0;

private:
    void fillContents();

    std::function<QStringList()> captions_;
    std::function<void(int)> openElement_;
    QLineEdit* name_;
    QSpinBox* height_;
    QCheckBox* border_;
    QSpinBox* borderWidth_;
    QSpinBox* minFree_;
    QListWidget* contents_;
};

} // namespace designer
