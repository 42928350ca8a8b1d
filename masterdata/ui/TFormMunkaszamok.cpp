/*
 * Maintains the work-number table MSZ through a browse grid and two line edits. The window is
 * either browsing or editing, and updateMode() derives that from the table's state. On the first
 * show the table is opened or created and filled from the program folder's import file. startNew()
 * or startChange() put the table into Insert or Edit, save() posts, re-reads and selects the saved
 * code, and abandon() cancels. While browsing, grid row changes move the table (syncTable) and
 * table scrolls refill the fields (showRow). Both stop while a row is edited, so the typed text is
 * kept.
 */
#include "TFormMunkaszamok.h"

#include "BrowseGrid.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "Prompt.h"
#include "TUniSQLTable.h"
#include "WorkNumbers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormMunkaszamok::TFormMunkaszamok(QWidget* parent) : BaseDialog(parent), programFolder_(appContext()->programFolder) {
    setObjectName(QStringLiteral("TFormMunkaszamok"));
    setHelpTopic(QStringLiteral("torzsadatok"));
    table_ = new TUniSQLTable(this);
    table_->setDatabase(&appContext()->formDB->DB1);
    table_->Tablename = QStringLiteral("MSZ");
    // The rows come in KOD order; save() relies on this when it reopens and looks the code up
    // again.
    table_->IndexFields = QStringLiteral("KOD");

    grid_ = makeBrowseGrid(this);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumSize(480, 300);
    model_ = new DatasetModel(table_, this);
    grid_->setModel(model_);
    model_->setColumnLabels({QStringLiteral("Kód"), QStringLiteral("Megnevezés")});
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncTable(); });
    connect(table_, &Dataset::scrolled, this, [this] { showRow(); });
    grid_->installEventFilter(this);

    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EditKOD"));
    code_->setMaxLength(20);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EditNEV"));
    name_->setMaxLength(60);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // The button is not auto-default, so none of these becomes the dialog's default button by
        // taking focus.
        b->setAutoDefault(false);
        return b;
    };
    new_ = button("BtnUj", QStringLiteral("INS &Új felvitel"));
    change_ = button("BtnModosit", QStringLiteral("F4 &Módosítás"));
    delete_ = button("BtnTorles", QStringLiteral("Del &Törlés"));
    ok_ = button("BitBtnOK", QStringLiteral("&Rendben"));
    cancel_ = button("BitBtnMegsem", QStringLiteral("&Mégsem"));
    close_ = button("BtnBezaras", QStringLiteral("&Bezárás"));
    connect(new_, &QPushButton::clicked, this, &TFormMunkaszamok::startNew);
    connect(change_, &QPushButton::clicked, this, &TFormMunkaszamok::startChange);
    connect(delete_, &QPushButton::clicked, this, &TFormMunkaszamok::deleteCurrent);
    connect(ok_, &QPushButton::clicked, this, &TFormMunkaszamok::save);
    connect(cancel_, &QPushButton::clicked, this, &TFormMunkaszamok::abandon);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    setOkButton(ok_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kód:"), code_);
    form->addRow(QStringLiteral("Megnevezés:"), name_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {new_, change_, delete_, ok_, cancel_, close_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Starts in browsing mode. The table is not open yet, so the three editing buttons,
    // "&Rendben", "&Mégsem" and both fields are disabled, and only the grid and "&Bezárás" can be
    // used.
    updateMode();
}

TFormMunkaszamok::~TFormMunkaszamok() = default;

// Looks the button up by its object name, such as "BtnUj".
QPushButton* TFormMunkaszamok::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

// Editing means the table is open and in any state other than Browse.
bool TFormMunkaszamok::editing() const { return table_->active() && table_->state() != DatasetState::Browse; }

void TFormMunkaszamok::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Only the first show opens the table; later shows keep the current row.
    if (!table_->active()) openTable();
}

void TFormMunkaszamok::openTable() {
    try {
        worknumbers::openOrCreate(*table_);
        // A positive count of imported rows means the open table does not yet hold them, so it is
        // reopened before moving to the first row.
        if (worknumbers::importFile(*table_->Database(), programFolder_) > 0) table_->Reopen();
        table_->first();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // These steps run after an error too, so the window ends up browsing, with the editing buttons
    // enabled only if the table opened.
    if (table_->active() && !table_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
    showRow();
    updateMode();
    grid_->setFocus();
}

void TFormMunkaszamok::done(int result) {
    if (table_->active()) {
        // An unsaved new or changed row is cancelled, never stored, when the window closes.
        if (editing()) table_->cancel();
        table_->close();
    }
    BaseDialog::done(result);
}

void TFormMunkaszamok::updateMode() {
    const bool edit = editing();
    const bool inserting = edit && table_->state() == DatasetState::Insert;
    // For example, after startNew() the title reads "Munkaszám felvitele", after startChange()
    // "Munkaszám módosítása", and after save or abandon "Munkaszámok" again.
    setWindowTitle(!edit ? QStringLiteral("Munkaszámok")
                         : inserting ? QStringLiteral("Munkaszám felvitele") : QStringLiteral("Munkaszám módosítása"));
    // Disabling the grid while editing prevents row moves that would take the table off the record
    // being edited.
    grid_->setEnabled(!edit);
    for (QPushButton* b : {new_, change_, delete_}) b->setEnabled(!edit && table_->active());
    ok_->setEnabled(edit);
    cancel_->setEnabled(edit);
    code_->setEnabled(edit);
    name_->setEnabled(edit);
}

void TFormMunkaszamok::showRow() {
    // While editing, the fields hold the user's text, which a table scroll must not overwrite.
    if (editing()) return;
    const bool row = table_->active() && !table_->isEmpty();
    code_->setText(row ? table_->fieldByName(QStringLiteral("KOD"))->asString() : QString());
    name_->setText(row ? table_->fieldByName(QStringLiteral("NEV"))->asString() : QString());
}

void TFormMunkaszamok::syncTable() {
    if (!table_->active() || editing()) return;
    // The table moves only when the record differs, so a setRecNo that would repeat the current
    // record is skipped.
    const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
    if (recNo > 0 && recNo != table_->recNo()) table_->setRecNo(recNo);
}

void TFormMunkaszamok::selectCode(const QString& kod) {
    Field* f = table_->findField(QStringLiteral("KOD"));
    if (!f) return;
    // A linear scan over the loaded rows that skips rows rowVisible rejects. Record numbers are
    // one-based, so row 0 is recNo 1. When no row matches, the position stays where the reopen
    // left it.
    for (int row = 0; row < table_->recordCount(); ++row) {
        if (table_->rowVisible(row) && table_->peekValue(row, *f).toString() == kod) {
            table_->setRecNo(row + 1);
            const int gridRow = model_->rowOfRecNo(row + 1);
            if (gridRow >= 0) grid_->setCurrentIndex(model_->index(gridRow, 0));
            return;
        }
    }
}

void TFormMunkaszamok::startNew() {
    if (!table_->active() || editing()) return;
    try {
        // append() adds the new record in Insert state. The fields are cleared here because
        // showRow no longer updates them once editing has started.
        table_->append();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    code_->clear();
    name_->clear();
    updateMode();
    code_->setFocus();
}

void TFormMunkaszamok::startChange() {
    if (!table_->active() || editing() || table_->isEmpty()) return;
    try {
        table_->edit();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    updateMode();
    code_->setFocus();
}

void TFormMunkaszamok::deleteCurrent() {
    if (!table_->active() || editing() || table_->isEmpty()) return;
    // The question defaults to No, so an ENTER press does not delete.
    if (!prompt::question(QStringLiteral("FIGYELEM!"), QStringLiteral("Törölni akarja ezt a munkaszámot?"), false)) return;
    try {
        table_->deleteRecord();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // showRow puts the row that is now current into the fields, or blanks them when the table
    // became empty.
    showRow();
    updateMode();
}

void TFormMunkaszamok::save() {
    if (!editing()) return;
    const QString kod = code_->text();
    try {
        // The duplicate check applies only to a new row and asks the database through codeExists,
        // before any field is set.
        if (table_->state() == DatasetState::Insert && worknumbers::codeExists(*table_->Database(), kod)) {
            prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Már van ilyen"));
            code_->setFocus();
            return;
        }
        // The typed values go into the record only here, so abandoning never touches the record's
        // fields.
        table_->fieldByName(QStringLiteral("KOD"))->setAsString(kod);
        table_->fieldByName(QStringLiteral("NEV"))->setAsString(name_->text());
        table_->post();
        // Closing and reopening re-reads MSZ in KOD order, so the saved row sits at its sorted
        // place, and selectCode then finds it by the code just typed.
        table_->close();
        table_->open();
        selectCode(kod);
    } catch (const EDatabaseError& e) {
        // If the post fails and the table is still in Insert or Edit, updateMode keeps the window
        // in editing mode so the row can be corrected.
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    updateMode();
    showRow();
    // Focus goes back to the grid only when editing ended; after a failure it stays in the fields.
    if (!editing()) grid_->setFocus();
}

void TFormMunkaszamok::abandon() {
    if (editing()) table_->cancel();
    updateMode();
    showRow();
    grid_->setFocus();
}

bool TFormMunkaszamok::handleDialogKey(QKeyEvent* event) {
    // ESC abandons the row being edited; the window stays.
    if (event->key() == Qt::Key_Escape && editing()) {
        abandon();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

bool TFormMunkaszamok::eventFilter(QObject* watched, QEvent* event) {
    // The grid's keys, whether or not the window is the active one.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // Insert, F4 and Delete on the grid start the same actions as the buttons; other keys go
        // on to the base class.
        case Qt::Key_Insert: startNew(); return true;
        case Qt::Key_F4: startChange(); return true;
        case Qt::Key_Delete: deleteCurrent(); return true;
        default: break;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
