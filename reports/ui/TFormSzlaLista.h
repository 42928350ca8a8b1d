#pragma once
#include "BaseDialog.h"
#include "ListControls.h"

class QComboBox;
class QPushButton;
class TUniSQLDatabase;

/// "Számla lista": the invoices of a number range of one kind ("Választható számla típusok") and
/// payment method ("Fizrtési módok:", emptied for all), in the order chosen, written as report
/// "Szamla" into the program folder and shown by the previewer.
class TFormSzlaLista : public BaseDialog {
    Q_OBJECT
public:
    TFormSzlaLista(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent = nullptr);

    /// "&Rendben": writes the report and starts the previewer; the window closes once written.
    void confirm();

    QLineEdit* fromEdit() const { return c_.from; }
    QLineEdit* toEdit() const { return c_.to; }
    QComboBox* orderCombo() const { return c_.order; }
    QDateEdit* dateEdit() const { return c_.date; }
    QComboBox* kindCombo() const { return kind_; }
    QComboBox* paymentCombo() const { return payment_; }
    QPushButton* rendbenButton() const { return ok_; }

private:
    TUniSQLDatabase& db_;
    QString folder_;
    listcontrols::Common c_;
    QComboBox* kind_;
    QComboBox* payment_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
