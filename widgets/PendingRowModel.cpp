/*
 * Shows a dataset that is being appended to as its stored rows plus one extra model row after
 * them. The extra row appears and disappears through a model reset whenever the dataset's state
 * enters or leaves Insert. Its cells read and write the dataset's fields directly, while all other
 * cells go to DatasetModel. The grid's startInsert appends a record and opens the editor on that
 * row; syncTable moves the dataset to the grid's current row.
 */
#include "PendingRowModel.h"

#include "DatabaseError.h"
#include "Prompt.h"

PendingRowModel::PendingRowModel(Dataset* dataset, QObject* parent) : DatasetModel(dataset, parent) {
    connect(dataset, &Dataset::stateChanged, this, [this] {
        // Only a move into or out of Insert resets the model; other state changes leave the view
        // and its open editors alone.
        if (isInserting() == pendingShown_) return;
        beginResetModel();
        pendingShown_ = isInserting();
        endResetModel();
    });
}

bool PendingRowModel::isInserting() const { return dataset() && dataset()->state() == DatasetState::Insert; }

int PendingRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DatasetModel::rowCount() + (pendingShown_ ? 1 : 0);
}

QVariant PendingRowModel::data(const QModelIndex& index, int role) const {
    if (!isPending(index)) return DatasetModel::data(index, role);
    Field* f = fieldOfColumn(index.column());
    if (!f || (role != Qt::DisplayRole && role != Qt::EditRole)) return DatasetModel::data(index, role);
    // The new row's display and edit values are the dataset's current field values as text; other
    // roles go to the base model.
    return f->asString();
}

Qt::ItemFlags PendingRowModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = DatasetModel::flags(index);
    if (isPending(index)) fl |= Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return fl;
}

bool PendingRowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!isPending(index)) {
        if (DatasetModel::setData(index, value, role)) return true;
        if (!lastError().isEmpty()) prompt::error(QStringLiteral("HIBA!"), lastError());
        return false;
    }
    Field* f = fieldOfColumn(index.column());
    if (!f || role != Qt::EditRole) return false;
    const QString before = f->asString();
    try {
        f->setAsString(value.toString());
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    emit dataChanged(index, index);
    // An editor closed on the text it opened with changed nothing.
    if (f->asString() != before) emit pendingEdited();
    return true;
}

PendingRowModel* PendingRowGrid::pendingModel() const { return qobject_cast<PendingRowModel*>(model()); }

void PendingRowGrid::syncTable() {
    PendingRowModel* m = pendingModel();
    if (!m) return;
    Dataset* table = m->dataset();
    const int recNo = m->recNoOfRow(currentIndex().row());
    // Nothing moves when the row maps to no record (0 or less) or when the dataset is already on
    // that record.
    if (recNo > 0 && recNo != table->recNo()) table->setRecNo(recNo);
}

void PendingRowGrid::startInsert() {
    PendingRowModel* m = pendingModel();
    if (!m) return;
    Dataset* table = m->dataset();
    if (!table->active() || m->isInserting()) return;
    try {
        table->append();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    const QModelIndex first = m->index(m->rowCount() - 1, 0);
    setCurrentIndex(first);
    edit(first);
}
