/*
 * Presents a dataset as a flat Qt table whose columns are the dataset's visible fields, collected
 * at rebuild time, and whose rows are the records the dataset reports as visible. A dataset reset
 * collects columns and rows again, while a data modification only re-reads the row map; both go
 * through a model reset, so views query everything afresh. Cells are read through peekValue by
 * record index, except the record being edited, which shows its pending field value. Writes move
 * the dataset to the row, edit, set the field and post.
 */
#include "DatasetModel.h"

#include "DatabaseError.h"

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), dataset_(dataset) {
    // The field list may have changed, so columns and rows are both collected again between the
    // begin and end of the reset.
    connect(dataset, &Dataset::datasetReset, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(dataset, &Dataset::dataModified, this, [this] {
        // A re-read the dataset put off happens now, before the reset below (the grid is about
        // to read its rows anyway); it resets the model on its own.
        if (dataset_) dataset_->settle();
        // Posting or deleting changes one row or the count: re-read the row map and repaint.
        beginResetModel();
        refreshRows();
        endResetModel();
    });
    // An inactive dataset gives an empty model here and after every rebuild.
    rebuild();
}

void DatasetModel::setColumnLabels(const QStringList& labels) {
    labels_ = labels;
    // Only existing columns are announced; with no columns the labels are stored and read later by
    // headerData.
    if (!columns_.empty()) emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

void DatasetModel::setColumnLabel(int column, const QString& label) {
    while (labels_.size() <= column) labels_ << QString();
    labels_[column] = label;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetModel::rebuild() {
    // Hidden fields are skipped, so a model column can differ from Field::index(); fieldOfColumn
    // is the mapping.
    columns_.clear();
    if (dataset_ && dataset_->active())
        for (const auto& f : dataset_->fields())
            if (f->visible()) columns_.push_back(f.get());
    refreshRows();
}

void DatasetModel::refreshRows() {
    // When every record is visible the map stays empty and row i is record index i, so no vector
    // of n entries is built; the scan stops at the first hidden record.
    rows_.clear();
    count_ = 0;
    identity_ = true;
    if (!dataset_ || !dataset_->active()) return;
    const int n = dataset_->recordCount();
    for (int i = 0; i < n; ++i) {
        if (!dataset_->rowVisible(i)) {
            identity_ = false;
            break;
        }
    }
    if (identity_) {
        count_ = n;
        return;
    }
    // Record indices are pushed in ascending order, which the binary search in rowOfRecNo relies
    // on. Five records with index 1 hidden give rows_ = {0,2,3,4} and count_ 4.
    for (int i = 0; i < n; ++i)
        if (dataset_->rowVisible(i)) rows_.push_back(i);
    count_ = int(rows_.size());
}

int DatasetModel::recNoOfRow(int row) const {
    if (row < 0 || row >= count_) return -1;
    // With rows_ = {0,2,3,4}, row 1 maps to index 2 and so to record number 3.
    return (identity_ ? row : rows_[std::size_t(row)]) + 1;
}

int DatasetModel::rowOfRecNo(int recNo) const {
    if (identity_) return recNo >= 1 && recNo <= count_ ? recNo - 1 : -1;
    // Reverse of the example above: record 3 is index 2, found at position 1, so row 1; record 2
    // is index 1, absent, so -1.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), recNo - 1);
    return it != rows_.end() && *it == recNo - 1 ? int(it - rows_.begin()) : -1;
}

Field* DatasetModel::fieldOfColumn(int column) const {
    return column >= 0 && column < int(columns_.size()) ? columns_[std::size_t(column)] : nullptr;
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !dataset_ || !dataset_->active()) return {};
    Field* f = fieldOfColumn(index.column());
    if (!f) return {};
    // recNoOfRow counts from 1 and gives -1 out of range, so this yields a 0-based index or a
    // negative value that is rejected.
    const int row = recNoOfRow(index.row()) - 1;
    if (row < 0) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // The row being edited shows its pending values.
        if (dataset_->state() != DatasetState::Browse && dataset_->bookmark() == row)
            return role == Qt::EditRole ? f->value() : QVariant(f->asString());
        // EditRole gives the raw value to editors; DisplayRole gives the same text formatting that
        // asString uses.
        const QVariant v = dataset_->peekValue(row, *f);
        return role == Qt::EditRole ? v : QVariant(Field::formatValue(f->dataType(), v));
    }
    case Qt::TextAlignmentRole:
        if (f->dataType() == FieldType::Integer || f->dataType() == FieldType::Float)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers number model rows, not record numbers, so they stay consecutive when hidden
    // records are skipped.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < labels_.size() && !labels_[section].isEmpty()) return labels_[section];
    // While a closing dataset is being reset its fields are already gone.
    if (!dataset_ || !dataset_->active()) return {};
    if (Field* f = fieldOfColumn(section)) return f->displayLabel();
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    // Editability is the same for every cell and follows canModify at the moment the view asks.
    if (dataset_ && dataset_->canModify()) fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !dataset_ || !dataset_->canModify()) return false;
    Field* f = fieldOfColumn(index.column());
    const int recNo = recNoOfRow(index.row());
    if (!f || recNo < 1) return false;
    lastError_.clear();
    try {
        // The dataset is positioned first so that edit and the field setter act on the record
        // shown in this row; strings go through setAsString so typed text is parsed by the field's
        // type.
        dataset_->setRecNo(recNo);
        dataset_->edit();
        if (value.typeId() == QMetaType::QString) f->setAsString(value.toString());
        else f->setValue(value);
        dataset_->post();
    } catch (const EDatabaseError& e) {
        lastError_ = e.message();
        dataset_->cancel();
        return false;
    }
    emit dataChanged(index, index);
    return true;
}
