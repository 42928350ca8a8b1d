#pragma once
#include "BaseDialog.h"
#include "PendingRowModel.h"

class DatasetModel;
class QPushButton;
class QTableView;
class TUniSQLTable;
struct StartUpResult;

/// A code table edited directly in a grid (article types, payment methods, invoice categories).
/// Insert adds a row at the end and opens its first cell (Tab goes on to the next cell, ENTER
/// stores the row, ESC abandons it); ENTER edits the current cell of a stored row, which is stored
/// as soon as the cell is left; "Del &Törlés" or Delete removes the current row after the question
/// "Törölni akarja ezt az adatot?" (caption "Törlés", default No). The table is opened when the
/// window is shown and closed when it closes (a new row with anything typed in it is stored first).
class TFormKodtabla : public BaseDialog {
    Q_OBJECT
public:
    TFormKodtabla(const QString& objectName, const QString& title, const QString& tableName,
                  const QStringList& columnLabels, QWidget* parent = nullptr);
    ~TFormKodtabla() override;

    /// Insert: a new row at the end with its first cell open for typing.
    void startInsert();
    /// ENTER: opens the current cell for typing.
    void editCurrent();
    /// Stores the new row; false (after saying why) when the server refuses it.
    bool postInsert();
    /// Delete: the question, then the current row is removed (a new row is abandoned instead).
    void deleteCurrent();

    TUniSQLTable& table() const { return *table_; }
    DatasetModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QPushButton* deleteButton() const { return delete_; }

protected:
    StartUpResult& context() const { return ctx_; }
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inserting() const;
    /// True while a cell editor of the grid is open.
    bool editorOpen() const;
    /// Moves the table to the grid's current row.

    StartUpResult& ctx_;
    TUniSQLTable* table_;
    DatasetModel* model_;
    PendingRowGrid* grid_;
    QPushButton* delete_;
};
