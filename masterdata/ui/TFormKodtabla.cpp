/*
 * Edits a small code table in place in a grid whose last row can be a pending new record.
 * Subclasses such as the article-type and payment-method windows only supply the table name and
 * column labels. startInsert() puts the table in Insert state. postInsert() stores the row when
 * ENTER closes its cell editor, when the cursor leaves it for a stored row, or when the window
 * closes with something typed in it; cancel() abandons it. Keys arrive by three routes (the grid's
 * event filter, keyPressEvent and handleDialogKey), and on each an open cell editor keeps ENTER
 * and ESC for itself.
 */
#include "TFormKodtabla.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "PendingRowModel.h"
#include "Prompt.h"
#include "TUniSQLTable.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>


TFormKodtabla::TFormKodtabla(const QString& objectName, const QString& title, const QString& tableName,
                             const QStringList& columnLabels, QWidget* parent)
    : BaseDialog(parent), ctx_(*appContext()) {
    setObjectName(objectName);
    setWindowTitle(title);
    setHelpTopic(QStringLiteral("torzsadatok"));
    table_ = new TUniSQLTable(this);
    table_->setDatabase(&ctx_.formDB->DB1);
    table_->Tablename = tableName;

    grid_ = new PendingRowGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a stored row open its cell at once, besides a double click and
    // the platform's edit key.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setMinimumSize(420, 300);
    grid_->horizontalHeader()->setStretchLastSection(true);
    model_ = new PendingRowModel(table_, this);
    grid_->setModel(model_);
    model_->setColumnLabels(columnLabels);
    // The filter takes the grid's Insert, Delete, ENTER and ESC before the grid itself handles
    // them.
    grid_->installEventFilter(this);
    // Leaving the new row stores it.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                auto* m = static_cast<PendingRowModel*>(model_);
                // Only a move from the pending row to a stored one posts. A row change that does
                // not start on the pending row, or that stays on it, stores nothing.
                if (inserting() && m->isPending(previous) && !m->isPending(current)) postInsert();
            });
    // ENTER in the cell of a new row stores the row.
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // SubmitModelCache is the hint ENTER gives. Tab (EditNextItem) and ESC
                // (RevertModelCache) give other hints, so they never store the row here.
                if (hint == QAbstractItemDelegate::SubmitModelCache && inserting()) postInsert();
            });

    delete_ = new QPushButton(QStringLiteral("Del &Törlés"), this);
    delete_->setObjectName(QStringLiteral("BtnTorles"));
    // The button is not auto-default, so it does not become the dialog's default button by taking
    // focus.
    delete_->setAutoDefault(false);
    connect(delete_, &QPushButton::clicked, this, &TFormKodtabla::deleteCurrent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(delete_, 0, Qt::AlignLeft);
    grid_->setFocus();
}

TFormKodtabla::~TFormKodtabla() = default;

bool TFormKodtabla::inserting() const { return table_->state() == DatasetState::Insert; }

void TFormKodtabla::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    if (table_->active()) return;
    // The first row becomes current only when the table opened and has rows; showing an already
    // open table again keeps its position.
    if (ctx_.formDB->openTable(*table_) && !table_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
}

bool TFormKodtabla::editorOpen() const { return static_cast<PendingRowGrid*>(grid_)->editing(); }

void TFormKodtabla::done(int result) {
    // A cell being typed in is taken first (moving off it stores it).
    if (editorOpen()) grid_->setCurrentIndex(QModelIndex());
    // When the table is not open, the window simply closes.
    if (table_->active()) {
        if (inserting()) {
            // A row with anything typed in it is kept; an untouched one is abandoned.
            bool typed = false;
            for (const auto& f : table_->fields()) typed = typed || !f->asString().isEmpty();
            // Any field with a non-empty string counts as typed; for example, a code with an empty
            // name is still posted. If nothing was typed the row is dropped. Otherwise a refused
            // post returns before closing, and the window stays open on the unsaved row after the
            // error message.
            if (!typed) table_->cancel();
            else if (!postInsert()) return;
        }
        table_->close();
    }
    BaseDialog::done(result);
}

void TFormKodtabla::startInsert() {
    // The grid adds the pending row at the end and opens its first cell.
    grid_->startInsert();
}

void TFormKodtabla::editCurrent() {
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid()) grid_->edit(current);
}

bool TFormKodtabla::postInsert() {
    // Outside Insert state there is nothing to store. That counts as success, so done() can go on
    // and close.
    if (!inserting()) return true;
    try {
        table_->post();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    // After the post, the stored record's number is mapped back to a grid row so the cursor
    // follows it. A result of -1 leaves the cursor where it is.
    const int row = model_->rowOfRecNo(table_->recNo());
    if (row >= 0) grid_->setCurrentIndex(model_->index(row, 0));
    return true;
}

void TFormKodtabla::deleteCurrent() {
    if (!table_->active()) return;
    // A pending new row is abandoned without the question.
    if (inserting()) {
        table_->cancel();
        return;
    }
    if (table_->isEmpty() || !grid_->currentIndex().isValid()) return;
    if (!prompt::question(QStringLiteral("Törlés"), QStringLiteral("Törölni akarja ezt az adatot?"), false)) return;
    // The row index is kept so that the cursor lands next to the deleted row afterwards.
    const int row = grid_->currentIndex().row();
    try {
        // The table is moved to the grid's current row first, so the record deleted is the one the
        // user sees.
        grid_->syncTable();
        table_->deleteRecord();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // The old index is clamped to the last row. Deleting row 4 of rows 0–4 leaves four rows and
    // the cursor on row 3; deleting row 2 puts the cursor on the next record, now row 2; deleting
    // the only row leaves no current row.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(qMin(row, model_->rowCount() - 1), 0));
}

void TFormKodtabla::keyPressEvent(QKeyEvent* event) {
    // ENTER and ESC that a cell editor passed on belong to the cell, not to the window.
    const int key = event->key();
    if (editorOpen() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->accept();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

bool TFormKodtabla::handleDialogKey(QKeyEvent* event) {
    const int key = event->key();
    // A cell editor handles its own ENTER and ESC (store and abandon the cell), also where the
    // key travels on to the grid and the window.
    if (editorOpen() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) return false;
    return BaseDialog::handleDialogKey(event);
}

bool TFormKodtabla::eventFilter(QObject* watched, QEvent* event) {
    // The grid's keys, whether or not the window is the active one; not those a cell editor
    // passes on.
    if (watched == grid_ && event->type() == QEvent::KeyPress && !editorOpen()) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert: startInsert(); return true;
        case Qt::Key_Delete: deleteCurrent(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On the pending row ENTER stores it; on a stored row ENTER opens the current cell for
            // typing.
            if (inserting()) postInsert();
            else editCurrent();
            return true;
        case Qt::Key_Escape:
            // ESC abandons only a pending row. On a stored row it goes on to the base class.
            if (inserting()) {
                table_->cancel();
                return true;
            }
            break;
        default: break;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
