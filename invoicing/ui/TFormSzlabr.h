#pragma once
#include "BaseDialog.h"
#include "BrowseCursor.h"
#include "InvoiceEntry.h"
#include "TUniSQLTable.h"

#include <QStringList>

#include <functional>

class DatasetModel;
class QLineEdit;
class QPushButton;
class QTableView;
class TAfak;
class TFormDB;
class TFormKeres;
class ToszlopKezelo;
struct StartUpResult;

/// The invoice browser "Számla adatok böngésző" over the invoice headers (SZLAFEJ), ordered by
/// number or by partner name, with the deduction table (Levonas) opened beside it for the header
/// screen. From it invoices are started, changed, viewed, finalised, searched, remembered and
/// pasted, cancelled by a storno invoice, and a finalised invoice is reopened (Ctrl+F8, with the
/// access code).
///
/// Keys in the grid: Insert starts a new invoice, F4 changes the current draft, Escape closes,
/// Ctrl+F8 reopens a finalised invoice, Enter chooses in choose mode. A click on the number or the
/// partner name column title orders by that column. Every activation after the first (coming back
/// from another window) reopens the table on the current invoice and relabels the columns.
class TFormSzlabr : public BaseDialog {
    Q_OBJECT
public:
    enum class Order { Number, Name };
    /// How an opening from the main menu starts: "&Keresés" on the last invoice, "&Felvitel" with
    /// a new invoice at once; Configured follows SZLABRLAST.
    enum class Start { Configured, Last, NewInvoice };

    /// Works on the running program's context (`context`: data window, settings record, VAT key
    /// register, folders, workstation number).
    explicit TFormSzlabr(StartUpResult& context, QWidget* parent = nullptr);
    /// The same on appContext().
    explicit TFormSzlabr(QWidget* parent = nullptr);
    ~TFormSzlabr() override;

    /// Prepares the next showing: number order, the start row by `start`, "Beilleszt" disabled.
    void prepareOpening(Start start);
    /// prepareOpening and exec().
    int execFrom(Start start);

    /// Choose mode: "&Választ" is enabled and Enter in the grid chooses the current invoice.
    void setChooseMode(bool on);
    bool chooseMode() const { return choose_; }
    /// The invoice number chosen in choose mode (0 when none).
    int chosenNumber() const { return chosen_; }

    /// Opens the header and deduction tables when they are closed (also done by showing the
    /// window). False when the header table could not be opened (the "HIBA" message was shown).
    bool openTable();

    // The actions of the buttons and keys.
    void setOrder(Order order);
    Order order() const { return order_; }
    void newInvoice();
    void modifyInvoice();
    void viewInvoice();
    void finalise();
    void rememberInvoice();
    void pasteInvoice();
    void storno();
    void search();
    void refresh();
    void reopenFinalised();
    void choose();
    void printInvoice();
    void printEnvelope();

    TUniSQLTable& table() { return table_; }
    TUniSQLTable& deductions() { return levonas_; }
    QTableView* grid() const { return grid_; }
    DatasetModel* model() const { return model_; }
    TFormKeres& searchDialog();
    /// The number of the current invoice, 0 when there is none.
    int currentNumber();

    QPushButton* numberOrderButton() const { return btnNumber_; }
    QPushButton* nameOrderButton() const { return btnName_; }
    QPushButton* rememberButton() const { return btnRemember_; }
    QPushButton* pasteButton() const { return btnPaste_; }
    QPushButton* viewButton() const { return btnView_; }
    QPushButton* finaliseButton() const { return btnFinalise_; }
    QPushButton* stornoButton() const { return btnStorno_; }
    QPushButton* modifyButton() const { return btnModify_; }
    QPushButton* addButton() const { return btnAdd_; }
    QPushButton* printButton() const { return btnPrint_; }
    QPushButton* searchButton() const { return btnSearch_; }
    QPushButton* envelopeButton() const { return btnEnvelope_; }
    QPushButton* refreshButton() const { return btnRefresh_; }
    QPushButton* exitButton() const { return btnExit_; }
    QPushButton* chooseButton() const { return btnChoose_; }
    QLineEdit* issueDateField() const { return edKelt_; }
    QLineEdit* grossField() const { return edBrutto_; }
    QLineEdit* creditField() const { return edJovairas_; }
    QLineEdit* stornoField() const { return edStorno_; }

    /// The column labels of a header table with the columns `fieldNames` (in table order) in
    /// `order`: positions 0..29 by position, the ordering column marked with " *", the columns
    /// from position 30 on by name (the VAT columns by the labels of the union of `afak`).
    static QStringList columnLabels(Order order, const QStringList& fieldNames, TAfak& afak);
    /// The text shown for `value` of column `column` (SZLAJEL, JOVAIRAS, STORNOKOD, STORNO), before
    /// translation; `stornoCode` is the row's STORNOKOD (JOVAIRAS depends on it). Other columns:
    /// the value's own text.
    static QString displayText(const QString& column, const QString& value, const QString& stornoCode = {});

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool handleDialogKey(QKeyEvent* event) override;

private:
    /// Marks a flow in progress: the activation reopen waits until it ends.
    struct Busy {
        explicit Busy(TFormSzlabr& f) : f_(f) { ++f_.busy_; }
        ~Busy() { --f_.busy_; }
        TFormSzlabr& f_;
    };

    void build();
    /// "N&yomtat" and "&Boriték" are on when the program installed their hooks.
    void updatePrintButtons();
    void relabel();
    void updateFieldsBelow();
    bool hasRow();
    /// Reopens the header table in the order in force (and the deduction table), on invoice
    /// `number`; on the first row when it is not there.
    void reopenOn(int number);
    void reopenOnCurrent();
    /// Moves to the invoice `number`, looking from row `fromRow` (0-based) on; false when none.
    bool moveToNumber(int number, int fromRow = 0);
    /// The FIZMOD text of payment method position `method` (for messages).
    QString methodName(int method);
    /// Tables besides lines and deduction whose rows follow the invoice's number (KIEGY when the
    /// settlements are switched on).
    QStringList followingTables();
    /// The rules of an invoice entered on this workstation.
    InvoiceEntry makeEntry();
    /// Runs `start` (InvoiceEntry::start, before a new invoice or storno): an unfinished invoice
    /// under the temporary number is shown with its message and false returned; rows left there
    /// without a header were removed and are named once.
    bool startEntry(InvoiceEntry& entry, const std::function<InvoiceEntry::Leftovers()>& start);
    /// False (after the warning) when `number` is another workstation's invoice being entered.
    bool refused(InvoiceEntry& entry, int number, const QString& action);
    /// The header screens' save step: posts the header row; a refusal is shown and keeps the screen.
    std::function<bool()> headerSave();
    /// After a header under the temporary number was confirmed and posted: final number, reopen in
    /// number order on it, and Finalise when it is a draft. When the number cannot be taken the
    /// invoice stays under its temporary number (the message was shown).
    void saveUnderFinalNumber(InvoiceEntry& entry, int method);
    /// Finalise on the current row; `afterSave`: called right after saving a new invoice.
    void finaliseCurrent();
    /// The automatic cash-desk export (the program's hook) of a just finalised invoice; the browser
    /// is then reopened on it, as the export may have written its receipt number.
    void cashDeskExport(int number);
    bool postHeader();
    /// Posts the header row (see the .cpp for a draft confirmed as final). Throws EDatabaseError.
    void writeHeader();
    void searchByNumber();
    void searchByName();

    StartUpResult& ctx_;
    TFormDB& formDB_;
    TUniSQLTable table_;
    TUniSQLTable levonas_;
    DatasetModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    BrowseCursor cursor_;
    ToszlopKezelo* keeper_ = nullptr;
    TFormKeres* keres_ = nullptr;
    QPushButton* btnNumber_ = nullptr;
    QPushButton* btnName_ = nullptr;
    QPushButton* btnRemember_ = nullptr;
    QPushButton* btnPaste_ = nullptr;
    QPushButton* btnView_ = nullptr;
    QPushButton* btnFinalise_ = nullptr;
    QPushButton* btnStorno_ = nullptr;
    QPushButton* btnModify_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnSearch_ = nullptr;
    QPushButton* btnEnvelope_ = nullptr;
    QPushButton* btnRefresh_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QPushButton* btnChoose_ = nullptr;
    QLineEdit* edKelt_ = nullptr;
    QLineEdit* edBrutto_ = nullptr;
    QLineEdit* edJovairas_ = nullptr;
    QLineEdit* edStorno_ = nullptr;
    Order order_ = Order::Number;
    Start start_ = Start::Configured;
    bool choose_ = false;
    int busy_ = 0;
    int activations_ = 0;
    int chosen_ = 0;
};
