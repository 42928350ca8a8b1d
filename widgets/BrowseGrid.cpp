#include "BrowseGrid.h"

#include <QHeaderView>

QTableView* makeBrowseGrid(QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No row-number column: the rows are known by their codes.
    grid->verticalHeader()->hide();
    // One line per row: a text wider than its column is cut with "...", never wrapped.
    grid->setWordWrap(false);
    return grid;
}
