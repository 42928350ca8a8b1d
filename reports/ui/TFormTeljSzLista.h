#pragma once
#include "BaseDialog.h"
#include "ListControls.h"

class QComboBox;
class QPushButton;
class TUniSQLDatabase;

/// "Teljes számla lista": every invoice of a number range with its kind, cancellation and
/// credit-note marks and the "Extra mező:" chosen (voucher number or performance date), written
/// as report "TeljSzamla" into the program folder and shown by the previewer.
class TFormTeljSzLista : public BaseDialog {
    Q_OBJECT
public:
    TFormTeljSzLista(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent = nullptr);

    void confirm();

    QLineEdit* fromEdit() const { return c_.from; }
    QLineEdit* toEdit() const { return c_.to; }
    QComboBox* orderCombo() const { return c_.order; }
    QDateEdit* dateEdit() const { return c_.date; }
    QComboBox* extraCombo() const { return extra_; }
    QPushButton* rendbenButton() const { return ok_; }

private:
    TUniSQLDatabase& db_;
    QString folder_;
    listcontrols::Common c_;
    QComboBox* extra_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

namespace listscreens {
/// The windows of the "&Munka" menu's lists, shown modally.
void openInvoiceList(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder);
void openFullInvoiceList(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder);
} // namespace listscreens
