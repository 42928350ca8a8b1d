#pragma once
#include "BaseDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TAmountEdit;
class TUniSQLTable;
struct StartUpResult;

/// The article form "Cikk adatok": edits the current row of the article table, which the caller
/// has put into insert or edit state. "&Rendben" (F9; ENTER in handling style 2) cuts the work
/// number to the text before its first blank, reads the VAT key from the VAT field's text into
/// AFA, makes all the checks (each failure shown with the caption "Hibás kitöltés", the form
/// staying open), then writes the fields into the row and posts it. The caller cancels the row
/// when the form closes otherwise.
class TFormCikk : public BaseDialog {
    Q_OBJECT
public:
    /// `newArticle`: the code is editable, checked against the table, and "&Új kódot kér" is
    /// offered; otherwise the code is read-only.
    TFormCikk(StartUpResult& context, TUniSQLTable& table, bool newArticle, QWidget* parent = nullptr);

    bool newArticle() const { return new_; }

    /// "&Rendben".
    void confirm();
    /// "&Új kódot kér": the largest code + 1, padded to its length.
    void requestNewCode();
    /// Selects the VAT list entry of the row's AFA (the bare value when no entry has it).
    void showVatOfRow();

    // The controls, for the key conventions and tests.
    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* tariffEdit() const { return tariff_; }
    QLineEdit* nameEdit() const { return name_; }
    QComboBox* vatBox() const { return vat_; }
    QLineEdit* unitEdit() const { return unit_; }
    QComboBox* typeBox() const { return type_; }
    TAmountEdit* priceEdit() const { return price_; }
    QComboBox* workNumberBox() const { return workNumber_; }
    QCheckBox* perLineBox() const { return perLine_; }
    QCheckBox* perLineInSummaryBox() const { return perLineInSummary_; }
    QPushButton* newCodeButton() const { return newCode_; }
    QPushButton* helpButton() const { return help_; }
    QPushButton* rendbenButton() const { return ok_; }
    QPushButton* megsemButton() const { return cancel_; }

protected:
    /// ESC in a price field that was changed brings back its stored value (the form stays).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    StartUpResult& ctx_;
    TUniSQLTable& table_;
    bool new_;
    QLineEdit* code_;
    QLineEdit* tariff_;
    QLineEdit* name_;
    QComboBox* vat_;
    QLineEdit* unit_;
    QComboBox* type_;
    TAmountEdit* price_;
    QString storedPrice_;
    QComboBox* workNumber_;
    QCheckBox* perLine_;
    QCheckBox* perLineInSummary_;
    QPushButton* newCode_;
    QPushButton* help_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
