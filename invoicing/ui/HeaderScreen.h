#pragma once
// What the two invoice header screens (TFormSzlafej, TFormSzlafejSp) share: the fields of the
// header row, partner selection and due date, the deduction record, the confirmation steps and
// closing checks, and the view mode. The screens lay the fields out and add their own fields.
#include "BaseDialog.h"
#include "InvoiceEntry.h"
#include "InvoiceScreens.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TAmountEdit;
class TKiegyGrid;
class TUniSQLDatabase;
class TUniSQLTable;
class TdateEdit;

class HeaderScreen : public BaseDialog {
    Q_OBJECT
public:
    ~HeaderScreen() override;

    bool extended() const { return extended_; }
    /// True when the line screen posted or deleted lines.
    bool linesChanged() const { return linesChanged_; }

    /// Fills the lists, shows the row's values, sets the title, the storno caption and the
    /// deduction record. Called by the screens after they built their fields.
    void load();

    // The actions.
    /// "&Rendben", F9, ENTER in handling style 2: confirmation steps, closing checks, the
    /// exchange-rate step, the line screen and the totals. True when the screen closed with OK.
    bool confirm();
    /// The partner browser in choose mode; the chosen partner is copied.
    void choosePartner();
    /// Copies the partner with this code (when it exists) and sets the due date.
    void copyPartner(const QString& code);
    /// The partner code's leave step: a code changed since the field was entered copies its
    /// partner.
    void partnerCodeLeft();
    /// Totals the invoice into the header row and shows them.
    void showTotals();
    /// "&Tételsorok" of the view mode.
    void viewLines();
    /// Leaving without OK: refused while cancelling is disabled; a new invoice's lines and
    /// deduction under the temporary number are removed.
    void reject() override;

    // Controls, for the key handling and tests.
    QLineEdit* partnerCode() const { return pkod_; }
    QPushButton* partnerButton() const { return partnerButton_; }
    QLineEdit* name1() const { return pnev1_; }
    QLineEdit* name2() const { return pnev2_; }
    QLineEdit* postalCode() const { return irsz_; }
    QLineEdit* town() const { return varos_; }
    QLineEdit* address() const { return cim_; }
    QLineEdit* taxNumber() const { return adosz_; }
    QLineEdit* euTaxNumber() const { return euadosz_; }
    QLineEdit* bank() const { return bank_; }
    QComboBox* methodBox() const { return fizmod_; }
    QComboBox* categoryBox() const { return szkat_; }
    QComboBox* stateBox() const { return state_; }
    QComboBox* currencyBox() const { return currency_; }
    TdateEdit* issueDate() const { return kelt_; }
    TdateEdit* supplyDate() const { return telj_; }
    TdateEdit* dueDate() const { return hati_; }
    QCheckBox* creditBox() const { return credit_; }
    QCheckBox* stornoBox() const { return storno_; }
    QLabel* stornoCaption() const { return stornoCaption_; }
    QCheckBox* deductionBox() const { return deduction_; }
    QLineEdit* deductionText() const { return deductionText_; }
    TAmountEdit* deductionAmount() const { return deductionAmount_; }
    QPushButton* rendbenButton() const { return ok_; }
    QPushButton* megsemButton() const { return cancel_; }
    QPushButton* linesButton() const { return linesButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    TKiegyGrid* settlementGrid() const { return settlements_; }

    /// The window titles by the header row's state.
    static QString title(bool inserting, bool changing, bool extended);

protected:
    HeaderScreen(TUniSQLDatabase& db, TUniSQLTable& header, TUniSQLTable& deductions,
                 const invoicescreens::HeaderOptions& options, bool extended, QWidget* parent);

    /// The remark fields of the standard screen and the packed texts of the extended one.
    virtual void loadTexts() = 0;
    virtual void writeTexts() = 0;

    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    /// The deduction row of the box, text and amount, for the layouts.
    QWidget* deductionPanel() const { return deductionPanel_; }
    /// The totals panel (clicking it totals the invoice).
    QWidget* totalsPanel() const { return totalsPanel_; }
    /// The OK / cancel row, or the view bar.
    QWidget* buttonPanel() const { return buttonPanel_; }
    QLineEdit* makeEdit(const char* name, int maxLength);

    /// The captions of the rows both screens lay out the same way, in the screen's language(s).
    struct Captions {
        QString partnerCode, name1, name2, postalCode, town, address, taxNumber, euTaxNumber, bank, method,
            category, issueDate, supplyDate, dueDate;
    };
    /// A caption whose buddy is `field`, named after it so that the translation finds it.
    QLabel* caption(const QString& text, QWidget* field);
    /// Lays out from row `r` of `g` the partner rows (code with the storno caption, names, address,
    /// tax numbers, bank) and the payment method and category row; returns the row after them.
    int addPartnerRows(QGridLayout* g, int r, const Captions& c);
    /// The issue, supply and due dates, side by side in row `r` of `g`.
    void addDateRow(QGridLayout* g, int r, const Captions& c);
    /// The screen from top to bottom: the fields in `g`, the deduction, the totals, the
    /// settlements (when on) and the buttons.
    void setScreenLayout(QGridLayout* g);
    /// The text of a header field, and setting it.
    QString field(const char* name) const;
    void setField(const char* name, const QString& value);
    /// All controls that edit the row (disabled when finalised or viewed).
    QList<QWidget*> editors_;

    TUniSQLDatabase& db_;
    TUniSQLTable& header_;
    TUniSQLTable& deductions_;
    invoicescreens::HeaderOptions options_;

private:
    void build();
    void openDeduction();
    void setDueDateFromPartner(int days);
    bool closingChecks();
    bool writeRow();
    bool postDeduction();
    void methodChanged(int index);
    void categoryChanged(int index);
    bool editingRow() const;
    int number() const;
    void removeTemporaryRows();
    /// The rules of the invoice on the row (its number from the row).
    InvoiceEntry entry() const;

    bool extended_;
    bool linesChanged_ = false;
    bool loading_ = false;
    bool shown_ = false;
    QString codeOnEnter_;
    QString kponlynow_ = QStringLiteral("N");
    int partnerDays_ = -1;

    QLineEdit* pkod_ = nullptr;
    QPushButton* partnerButton_ = nullptr;
    QLineEdit* pnev1_ = nullptr;
    QLineEdit* pnev2_ = nullptr;
    QLineEdit* irsz_ = nullptr;
    QLineEdit* varos_ = nullptr;
    QLineEdit* cim_ = nullptr;
    QLineEdit* adosz_ = nullptr;
    QLineEdit* euadosz_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QComboBox* fizmod_ = nullptr;
    QComboBox* szkat_ = nullptr;
    QComboBox* state_ = nullptr;
    QComboBox* currency_ = nullptr;
    TdateEdit* kelt_ = nullptr;
    TdateEdit* telj_ = nullptr;
    TdateEdit* hati_ = nullptr;
    QCheckBox* credit_ = nullptr;
    QCheckBox* storno_ = nullptr;
    QLabel* stornoCaption_ = nullptr;
    QCheckBox* deduction_ = nullptr;
    QLineEdit* deductionText_ = nullptr;
    TAmountEdit* deductionAmount_ = nullptr;
    QWidget* deductionPanel_ = nullptr;
    QWidget* totalsPanel_ = nullptr;
    QLabel* netValue_ = nullptr;
    QLabel* grossValue_ = nullptr;
    QWidget* buttonPanel_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* linesButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    TKiegyGrid* settlements_ = nullptr;
};
