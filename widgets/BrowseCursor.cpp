/*
 * Keeps the grid's current row and the dataset's current record in step in both directions, and
 * runs the name search. syncing_ is raised around each programmatic move, so a sync called while
 * the other side is being moved returns at once. Rows map to records through the model's
 * rowOfRecNo and recNoOfRow; moveTo makes row r current as record r + 1.
 */
#include "BrowseCursor.h"

#include "DatabaseError.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Partners.h"
#include "Prompt.h"
#include "TFormKeres.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"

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
    // A negative row means the record has no row in the model, and the grid is left as it is.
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
    // A record number below 1 covers an invalid grid index. When the dataset is already on that
    // record, nothing moves and the call returns false.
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
        // Rows the dataset hides are skipped. A hit on row 4, for example, makes record 5 current.
        if (!table_->rowVisible(row)) continue;
        if (match(table_->peekValue(row, *f))) {
            table_->setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

void BrowseCursor::searchByName(const TFormKeres& k, TUniSQLTable& table, const QString& keyColumn) {
    partners::NameSearch s;
    s.table = table.Tablename;
    s.keyColumn = keyColumn;
    s.text = k.text();
    s.anywhere = k.anywhere();
    s.ignoreCase = k.ignoreCase();
    s.afterCurrent = k.mode() == TFormKeres::Mode::AfterCurrent;
    if (table.active() && !table.isEmpty()) {
        s.currentName = table.fieldByName(QStringLiteral("PNEV1"))->asString();
        s.currentKey = table.fieldByName(keyColumn)->asString();
    }

    // The grid stays hidden during the query and is shown again on every path, including the error
    // return.
    grid_->hide();
    QString hit;
    bool found = false;
    try {
        TUniSQLQuery q;
        q.setDatabase(table.Database());
        partners::prepareNameSearch(q, s);
        q.open();
        found = !q.isEmpty();
        if (found) hit = q.field(0)->asString();
    } catch (const EDatabaseError& e) {
        grid_->show();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    bool notFoundMessage = false;
    if (!found) {
        if (s.anywhere) notFoundMessage = true;
        else table.last();
    } else {
        // From the first row, or from the row after the current one, to the first hit.
        const int from = s.afterCurrent ? table.recNo() : 0;
        const auto sameKey = [&hit](const QVariant& v) { return v.toString().compare(hit, Qt::CaseInsensitive) == 0; };
        if (!moveTo(keyColumn, sameKey, from)) table.last();
    }
    grid_->show();
    syncGridToTable();
    grid_->setFocus();
    if (notFoundMessage) prompt::message(QStringLiteral("KERESÉS"), partners::notFoundMessage(s.text));
}
