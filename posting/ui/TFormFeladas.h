#pragma once
#include "BaseDialog.h"
#include "IniFile.h"
#include "PostingExport.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// "Könyvelési feladás": the invoice-number range per range row, the book-keeping year and month
/// rules, the storno and EU choices, the posting file, the command to run and the character code.
/// "&Rendben" runs the checks, writes the posting file, marks its invoices as posted, runs the
/// command and closes with OK.
class TFormFeladas : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormFeladas(QWidget* parent = nullptr);
    ~TFormFeladas() override;

    /// "&Rendben": true when the export was made (the dialog then closes with OK).
    bool runExport();

    postingexport::TfizmodFeladas& rows() { return *rows_; }
    /// The two boxes and the label of a range row.
    QLineEdit* lowerBox(int row) const { return boxes_[std::size_t(row)].lower; }
    QLineEdit* upperBox(int row) const { return boxes_[std::size_t(row)].upper; }
    QLabel* rowLabel(int row) const { return boxes_[std::size_t(row)].label; }

private:
    struct Boxes {
        QLineEdit* lower;
        QLineEdit* upper;
        QLabel* label;
    };
    void browse();
    /// Writes the dialog's values into "Feladas.ini"; the ranges only with `ranges`.
    void storeSettings(bool ranges);

    QString programFolder_;
    IniFile settings_;
    std::unique_ptr<postingexport::TfizmodFeladas> rows_;
    std::vector<Boxes> boxes_;
    QLineEdit *year_, *xmlName_, *run_;
    QComboBox *monthCash_, *monthOther_, *charCode_;
    QCheckBox *storno_, *eu_, *runIt_, *voucherRequired_;
    QPushButton* ok_;
};
