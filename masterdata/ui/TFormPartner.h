#pragma once
#include "BaseDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TUniSQLTable;

/// The partner form "Partner adatok": edits the current row of the partner table, which the
/// caller has put into insert or edit state. "&Rendben" (F9; ENTER in handling style 2) makes all
/// the checks, shows the message of each failed one (caption "Hibás kitöltés") and keeps the form
/// open; when all pass it copies the fields into the row and closes with OK. The caller posts
/// the row after OK and cancels it otherwise.
class TFormPartner : public BaseDialog {
    Q_OBJECT
public:
    /// `newPartner`: the row is a new one (the code is editable and checked against the table,
    /// "&Új kódot kér" is offered); otherwise the code is read-only.
    TFormPartner(TUniSQLTable& table, bool newPartner, QWidget* parent = nullptr);

    bool newPartner() const { return new_; }

    /// "&Rendben": the checks, then the fields into the row and close with OK.
    void confirm();
    /// "&Új kódot kér": the largest code in the table + 1, padded to its length.
    void requestNewCode();

    // The controls, for the key conventions and tests.
    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name1_; }
    QLineEdit* name2Edit() const { return name2_; }
    QLineEdit* postCodeEdit() const { return irsz_; }
    QLineEdit* townEdit() const { return varos_; }
    QLineEdit* addressEdit() const { return cim_; }
    QLineEdit* taxNumberEdit() const { return adosz_; }
    QLineEdit* euTaxNumberEdit() const { return euadosz_; }
    QLineEdit* bankEdit() const { return bank_; }
    QLineEdit* phoneEdit() const { return ptel_; }
    QLineEdit* emailEdit() const { return email_; }
    QLineEdit* paymentTermEdit() const { return mfizhat_; }
    QComboBox* relationBox() const { return relacio_; }
    QPushButton* newCodeButton() const { return newCode_; }
    QPushButton* rendbenButton() const { return ok_; }
    QPushButton* megsemButton() const { return cancel_; }

private:
    bool codeExists(const QString& code);

    TUniSQLTable& table_;
    bool new_;
    QLineEdit* code_;
    QLineEdit* name1_;
    QLineEdit* name2_;
    QLineEdit* irsz_;
    QLineEdit* varos_;
    QLineEdit* cim_;
    QLineEdit* adosz_;
    QLineEdit* euadosz_;
    QLineEdit* bank_;
    QLineEdit* ptel_;
    QLineEdit* email_;
    QLineEdit* mfizhat_;
    QComboBox* relacio_;
    QPushButton* newCode_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
