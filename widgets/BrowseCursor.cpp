#include "BrowseCursor.h"

#include "Dataset.h"
#include "DatasetModel.h"

#include <QTableView>

#include <algorithm>

void BrowseCursor::attach(Dataset& table, DatasetModel& model, QTableView& grid) {
    table_ = &table;
    model_ = &model;
    grid_ = &grid;
}

void BrowseCursor::syncGridToTable() {
    if (syncing_ || !table_ || !table_->active() || table_->state() != DatasetState::Browse || table_->isEmpty())
        return;
    const int row = model_->rowOfRecNo(table_->recNo());
    if (row < 0) return;
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid() && current.row() == row) return;
    syncing_ = true;
    grid_->setCurrentIndex(model_->index(row, current.isValid() ? current.column() : 0));
    grid_->scrollTo(grid_->currentIndex());
    syncing_ = false;
}

bool BrowseCursor::syncTableToGrid() {
    if (syncing_ || !table_ || !table_->active() || table_->state() != DatasetState::Browse) return false;
    const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
    if (recNo < 1 || recNo == table_->recNo()) return false;
    syncing_ = true;
    table_->setRecNo(recNo);
    syncing_ = false;
    return true;
}

bool BrowseCursor::moveTo(const QString& field, const std::function<bool(const QVariant&)>& match, int fromRow) {
    Field* f = table_ ? table_->findField(field) : nullptr;
    if (!f) return false;
    const int n = table_->recordCount();
    for (int row = std::max(fromRow, 0); row < n; ++row) {
        if (!table_->rowVisible(row)) continue;
        if (match(table_->peekValue(row, *f))) {
            table_->setRecNo(row + 1);
            return true;
        }
    }
    return false;
}
