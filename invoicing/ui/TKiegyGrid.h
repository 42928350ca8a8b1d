#pragma once
// The settlements of one invoice as an editable grid, shown in the header screen when the
// settlements are switched on (settlements::enabled); the settlement screen shows all of them in it.
#include <QDate>
#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>

class QKeyEvent;
class QStyledItemDelegate;
class PendingRowGrid;
class PendingRowModel;
class TUniSQLDatabase;
class TUniSQLTable;

/// Rows are entered and edited in the grid: Insert adds a row with the defaults and opens its
/// first cell (ENTER or leaving the row stores it, ESC abandons it), a stored cell is stored when
/// it is left, Delete removes the current row after the question "Törölni akarja ezt az adatot?"
/// (caption "Törlés", default No). The key SORSZAM is never shown. Refusals of the server are
/// shown (caption "HIBA!").
class TKiegyGrid : public QWidget {
    Q_OBJECT
public:
    /// Creates KIEGY when missing; shows nothing until setInvoice (or showAll).
    TKiegyGrid(TUniSQLDatabase& db, QWidget* parent = nullptr);
    ~TKiegyGrid() override;

    /// Shows the rows of invoice `number` (server filter "SZLASZAM = <number>"). A new row gets the
    /// number, the current date and time, FIZMOD "B", OSSZEG 0, empty KIEGYBIZ and NAPLO "F1".
    void setInvoice(int number);
    /// The settlement screen: every row, ordered by DATUM and SZLASZAM. A new row gets the default
    /// date, SZLASZAM 0, FIZMOD "B", OSSZEG 0, empty KIEGYBIZ and NAPLO; the date of each posted row
    /// becomes the default date of the next one (the first default is today).
    void showAll();

    /// Posts a pending row; a new row left as the defaults made it is abandoned. True when nothing
    /// is pending any more; false (after showing why) when the server refused the row or a cell
    /// of it holds a value that was refused when typed; the row then stays pending.
    bool postPending();
    /// Closes the table (a pending row is abandoned: call postPending first).
    void closeTable();

    /// Insert: a new row at the end with its first cell open.
    void startInsert();
    /// Delete: the question, then the current row is removed (a new row is abandoned instead).
    void deleteCurrent();

    /// True when `event` belongs to the grid: ENTER and ESC while a cell is being typed in; with the
    /// focus on the grid ENTER (edit the cell, store a new row) and ESC while a new row is pending
    /// (abandon it). A window that previews keys (BaseDialog) lets these through.
    bool ownsKey(const QKeyEvent* event) const;

    /// The default date of the next new row in the settlement screen.
    QDate defaultDate() const { return defaultDate_; }

    TUniSQLTable& table() const;
    PendingRowGrid* grid() const { return grid_; }
    PendingRowModel* model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void setDefaults();
    bool inserting() const;
    bool editorOpen() const;
    /// A cell editor gave `text` to the model (`ok` false: refused).
    void cellStored(const QModelIndex& index, const QString& text, bool ok);
    /// Opens the cell whose value was refused again, with the refused text.
    void reopenRefused();
    /// Tab, Shift+Tab and ENTER in a cell editor; true when used.
    bool editorKey(QWidget* editor, const QKeyEvent* event);

    TUniSQLDatabase& db_;
    std::unique_ptr<TUniSQLTable> table_;
    PendingRowGrid* grid_ = nullptr;
    PendingRowModel* model_ = nullptr;
    QStyledItemDelegate* delegate_ = nullptr;
    int number_ = 0;
    bool all_ = false;
    bool touched_ = false; // the pending row was typed in
    bool posting_ = false;
    QDate defaultDate_;
    QPersistentModelIndex refusedCell_; // a cell of the new row whose typed value was refused
    QString refusedText_;
    int refusals_ = 0;
};
