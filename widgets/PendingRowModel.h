#pragma once
// An editable grid over a table component: the stored rows, and while a row is being added, that
// row after them. Stored cells post when edited; the cells of the new row take the typed values
// without storing them, and the window stores the row.
#include "DatasetModel.h"

#include <QTableView>

class PendingRowModel : public DatasetModel {
    Q_OBJECT
public:
    explicit PendingRowModel(Dataset* dataset, QObject* parent = nullptr);

    bool isInserting() const;
    /// The model row of the new row (after the stored rows).
    int pendingRow() const { return DatasetModel::rowCount(); }
    bool isPending(const QModelIndex& index) const { return pendingShown_ && index.row() == pendingRow(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// A stored cell posts (a refusal is shown, caption "HIBA!"); a cell of the new row takes the
    /// value (a value that does not convert is shown and refused) and emits pendingEdited.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    /// A cell of the new row was given another value.
    void pendingEdited();

private:
    bool pendingShown_ = false;
};

/// The grid of such a model, telling whether a cell editor is open.
class PendingRowGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    bool editing() const { return state() == EditingState; }
    /// Makes the record of the current row the dataset's current record.
    void syncTable();
    /// Appends a record to the model's dataset and opens the editor on the new row's first cell.
    /// A refused append is shown; nothing else happens then.
    void startInsert();

private:
    PendingRowModel* pendingModel() const;
};
