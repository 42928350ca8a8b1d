#pragma once
#include "BaseDialog.h"
#include "BrowseCursor.h"
#include "LineRules.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <memory>

class Dataset;
class DatasetModel;
class InvoiceEntry;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TAmountEdit;
class TUniSQLDatabase;
class TUniSQLTable;

/// The line screen: the item lines (SZLATET) of the invoice on the current row of the header.
/// Lines are edited in the fields below the grid, one at a time, in the modes insert ("I", before
/// the current line), append ("F", after the last) and modify ("M"); line numbers stay 1..n
/// without gaps. "&Rögzítés" totals the invoice and closes with OK; "ESC &Vissza" totals and
/// closes without OK; Escape in the grid closes without totalling.
class TFormSzlatet : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Insert, Append, Modify };

    /// `header`: the invoice's header row (its number, supply date, currency, category and state
    /// are read from it; the totals are written into it while it is inserted or changed).
    /// `viewOnly`: nothing can be changed.
    TFormSzlatet(TUniSQLDatabase& db, Dataset& header, bool viewOnly, QWidget* parent = nullptr);
    ~TFormSzlatet() override;

    /// Start appending as soon as the screen is shown (a new invoice).
    void setStartAppend(bool on) { startAppend_ = on; }

    Mode mode() const { return mode_; }
    /// True when a line was posted or deleted.
    bool linesChanged() const { return linesChanged_; }
    /// True when the header is a draft being inserted or changed (the lines may change).
    bool editable() const { return editable_; }
    int invoiceNumber() const { return number_; }

    // The actions of the buttons and keys.
    void startAppend();   ///< "F3 &Hozzáir"
    void startInsert();   ///< "Ins &Beszúr"
    void startModify();   ///< "F4 M&ódosit"
    void deleteLine();    ///< "&Del Töröl"
    bool saveLine();      ///< "&Rendben"; false when a check refused it
    void abandonLine();   ///< "&Mégsem"
    void summarize();     ///< "&Összegez"
    void record();        ///< "&Rögzítés"
    void back();          ///< "ESC &Vissza"
    void append200();     ///< F5 in the grid
    /// Opens the article browser for choosing; a chosen article is taken into the line.
    void chooseArticle();
    /// The leave steps of the article, quantity and VAT fields (run when the focus leaves them).
    void articleExited();
    void quantityExited();
    void priceExited();
    void vatExited();

    TUniSQLTable& table() const { return *table_; }
    QTableView* grid() const { return grid_; }
    DatasetModel* model() const { return model_; }
    QLineEdit* articleEdit() const { return article_; }
    QPushButton* articleButton() const { return articleButton_; }
    TAmountEdit* quantityEdit() const { return quantity_; }
    TAmountEdit* priceEdit() const { return price_; }
    QLineEdit* unitEdit() const { return unit_; }
    QComboBox* vatBox() const { return vat_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* tariffEdit() const { return tariff_; }
    QLineEdit* linkEdit() const { return link_; }
    QComboBox* workNumberBox() const { return workNumber_; }
    QPushButton* button(const QString& objectName) const;

    /// The column labels of the grid by position.
    static QStringList columnLabels();
    /// The titles of the modes.
    static QString title(Mode mode);

protected:
    void showEvent(QShowEvent* event) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void build();
    void openLines(int tetel = 0);
    void setMode(Mode mode);
    /// A new line at the end (Append) or before the current one (Insert), opened for typing.
    void startNewLine(Mode mode);
    void loadFields();
    void clearFields();
    void fillVatList();
    void fillWorkNumbers();
    void applyArticleType(int type);
    /// Looks the article up (CIKK); false when it does not exist.
    bool lookUpArticle(const QString& code);
    void takeArticle();
    void writeFields();
    int lastTetel();
    void moveToTetel(int tetel);
    void syncGridToTable();
    void syncTableToGrid();
    bool inGrid() const;
    void runTotals();
    /// False (after the message, the focus back in `field`) when the typed amount is larger than
    /// the amount columns hold. `leaving`: the field is being left (a value already refused is
    /// not refused aloud again).
    bool magnitudeAccepted(TAmountEdit* field, const QString& name, bool leaving = false);
    void firstShow();

    TUniSQLDatabase& db_;
    Dataset& header_;
    bool viewOnly_;
    bool editable_;
    int number_;
    QDate supplyDate_;
    QString currency_;
    std::unique_ptr<TUniSQLTable> table_;
    std::unique_ptr<InvoiceEntry> entry_;
    DatasetModel* model_ = nullptr;
    QTableView* grid_ = nullptr;

    Mode mode_ = Mode::Browse;
    int nextTetel_ = 0;
    QString lastWorkNumber_;
    QString workNumberRule_;
    bool articleValid_ = false;
    bool linesChanged_ = false;
    bool startAppend_ = false;
    bool shown_ = false;
    BrowseCursor cursor_;
    // The article as found by the last look-up.
    struct Article {
        QString code, name, unit, tariff, msz;
        double price = 0;
        int vat = 0;
        int type = 0;
        linerules::PriceTiers tiers{};
    } articleRow_;
    QString codeOnEnter_;     // the code held when the article field was entered
    QString quantityOnEnter_; // the quantity held when the quantity field was entered
    QString vatListText_;
    QHash<TAmountEdit*, QString> refusedText_; // the text last refused as too large, per field

    QLineEdit* article_ = nullptr;
    QPushButton* articleButton_ = nullptr;
    TAmountEdit* quantity_ = nullptr;
    TAmountEdit* price_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QComboBox* vat_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* tariff_ = nullptr;
    QLineEdit* link_ = nullptr;
    QComboBox* workNumber_ = nullptr;
    QList<QPushButton*> modifying_;
    QPushButton* btnAppend_ = nullptr;
    QPushButton* btnInsert_ = nullptr;
    QPushButton* btnModify_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnSum_ = nullptr;
    QPushButton* btnRecord_ = nullptr;
    QPushButton* btnBack_ = nullptr;
};
