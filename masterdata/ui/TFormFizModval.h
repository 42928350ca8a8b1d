#pragma once
#include "BaseDialog.h"

class DatasetModel;
class QComboBox;
class QPushButton;
class QTableView;
class TUniSQLTable;

/// The payment-method chooser "Fizetési módok": the payment methods (columns "Kód" and
/// "Megnevezés") and a language list filled from the settings' language list (the first selected).
/// The layout designer uses it to pick the invoice layout of a method and language. "&Rendben"
/// (F9; ENTER in handling style 2) closes with OK on the current method.
class TFormFizModval : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormFizModval(QWidget* parent = nullptr);
    ~TFormFizModval() override;

    /// FIZKOD of the chosen method; empty when there is none.
    QString chosenCode() const;
    /// Position of the chosen method in table order (what an invoice stores); -1 when none.
    int chosenPosition() const;
    /// The chosen language ("MAGYAR", ...).
    QString language() const;

    QTableView* grid() const { return grid_; }
    QComboBox* languageBox() const { return languages_; }
    QPushButton* rendbenButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TUniSQLTable* table_;
    DatasetModel* model_;
    QTableView* grid_;
    QComboBox* languages_;
    QPushButton* ok_;
    int chosenRow_ = -1;
    QString chosenCode_;
};
