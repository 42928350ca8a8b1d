#pragma once
#include "BaseDialog.h"
#include "BrowseCursor.h"
#include "TUniSQLTable.h"

#include <QVariantMap>

class DatasetModel;
class QPushButton;
class QTableView;
class TFormDB;
class TFormKeres;
class ToszlopKezelo;

/// The partner browser "Partner böngésző" over the partner table: ordering by code or name,
/// adding, changing, deleting and searching partners, and choosing one (for the invoice header).
/// The table is opened when the window is first shown (on the last row or the first, see
/// setStartOnLastRow) and closed when the window closes.
///
/// Keys in the grid: F4 changes, Insert adds, Delete deletes, Escape closes, Enter chooses (in
/// choose mode). A click on the code or name column title orders by that column.
class TFormPartBr : public BaseDialog {
    Q_OBJECT
public:
    enum class Order { Code, Name };

    /// Works on the company connection and the configured partner table of `formDB`.
    explicit TFormPartBr(TFormDB& formDB, QWidget* parent = nullptr);
    /// The same on the running program's data window (appContext()); the start row follows the
    /// setting PARTBRLAST ("I": the last row).
    explicit TFormPartBr(QWidget* parent = nullptr);
    ~TFormPartBr() override;

    /// Choose mode: "&Választ" is shown and enabled, and Enter in the grid chooses the current
    /// row (the window closes with OK). Off by default.
    void setChooseMode(bool on);
    bool chooseMode() const { return choose_; }
    /// Whether the browser opens on its last row (else the first). Before the window is shown.
    void setStartOnLastRow(bool last) { startOnLast_ = last; }

    /// Opens the table when it is closed (also done by showing the window). False when it could
    /// not be opened (the "HIBA" message was shown).
    bool openTable();

    /// The values of the row chosen in choose mode, by column name (empty when none).
    const QVariantMap& chosen() const { return chosen_; }
    QString chosenCode() const { return chosen_.value(QStringLiteral("PKOD")).toString(); }

    // The actions of the buttons and keys.
    void setOrder(Order order);
    Order order() const { return order_; }
    void addPartner();
    void modifyPartner();
    void deletePartner();
    void searchByName();
    void refresh();
    void choose();

    TUniSQLTable& table() { return table_; }
    QTableView* grid() const { return grid_; }
    DatasetModel* model() const { return model_; }
    TFormKeres& searchDialog();
    ToszlopKezelo* layoutKeeper() const { return keeper_; }
    QPushButton* codeOrderButton() const { return btnCode_; }
    QPushButton* nameOrderButton() const { return btnName_; }
    QPushButton* chooseButton() const { return btnChoose_; }
    QPushButton* modifyButton() const { return btnModify_; }
    QPushButton* addButton() const { return btnAdd_; }
    QPushButton* deleteButton() const { return btnDelete_; }
    QPushButton* searchButton() const { return btnSearch_; }
    QPushButton* refreshButton() const { return btnRefresh_; }
    QPushButton* exitButton() const { return btnExit_; }

    /// The column labels by position for an order ("Kód *" and "Név első sor" in code order...).
    static QStringList columnLabels(Order order);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    /// The browser's keys: F4, Insert and Delete in the grid, ENTER and F9 choose.
    bool handleDialogKey(QKeyEvent* event) override;

private:
    void build();
    void relabel();
    /// Reopens the table in the order in force, on the partner that was current.
    void reopenOnCurrent();
    /// Moves to the row with the code (first visible match from `fromRow`, ignoring case); false
    /// when there is none.
    bool moveToCode(const QString& code, int fromRow);
    void postOrCancel(bool accepted);
    bool hasRow();

    TFormDB& formDB_;
    TUniSQLTable table_;
    DatasetModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    BrowseCursor cursor_;
    ToszlopKezelo* keeper_ = nullptr;
    TFormKeres* keres_ = nullptr;
    QPushButton* btnCode_ = nullptr;
    QPushButton* btnName_ = nullptr;
    QPushButton* btnChoose_ = nullptr;
    QPushButton* btnModify_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnSearch_ = nullptr;
    QPushButton* btnRefresh_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    Order order_ = Order::Code;
    bool choose_ = false;
    bool startOnLast_ = false;
    QVariantMap chosen_;
};
