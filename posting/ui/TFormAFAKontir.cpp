/*
 * Edits the AFAKONT table, which gives the account for each VAT key, through a browse grid with an
 * edit panel below it. The grid shows the table through a DatasetModel. Moving the grid's current
 * row moves the table's record in syncTable, and the table's scrolled signal refills the panel in
 * showRow. Insert and Modify put the table into an editing state, which updateMode turns into an
 * enabled panel with a disabled grid and buttons. save posts the panel's values and abandon
 * cancels them, and both return to browsing. The key is checked against the VAT keys valid today
 * when it loses focus to another panel field, and again on save.
 */
#include "TFormAFAKontir.h"

#include "BrowseGrid.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "PostingRules.h"
#include "Prompt.h"
#include "StartUp.h"
#include "TUniSQLTable.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormAFAKontir::TFormAFAKontir(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormAFAKontir"));
    setHelpTopic(QStringLiteral("feladas"));
    setWindowTitle(QStringLiteral("ÁFA kontirozás"));
    table_ = new TUniSQLTable(this);
    table_->setDatabase(&appContext()->formDB->DB1);
    table_->Tablename = QStringLiteral("AFAKONT");

    grid_ = makeBrowseGrid(this);
    grid_->setMinimumSize(360, 240);
    model_ = new DatasetModel(table_, this);
    grid_->setModel(model_);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The name column is hidden only when the table has an AFANEV field. The labels are set by
        // position: key, name, account.
        if (table_->findField(QStringLiteral("AFANEV"))) grid_->setColumnHidden(1, true);
        model_->setColumnLabels({QStringLiteral("ÁFA %"), QStringLiteral("Név"), QStringLiteral("Kontirszám")});
    });
    // The grid's current row drives the table's record, and the table's scrolled signal then
    // refills the panel, so the grid and the panel stay in step.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncTable(); });
    connect(table_, &Dataset::scrolled, this, [this] { showRow(); });
    // The filter turns Insert, F4 and Delete pressed in the grid into the insert, modify and
    // delete actions.
    grid_->installEventFilter(this);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("PanelEdit"));
    key_ = new QLineEdit(panel_);
    key_->setObjectName(QStringLiteral("EditAFAKULCS"));
    key_->setMaxLength(4);
    // Watched so that leaving the key field can trigger the key check in eventFilter.
    key_->installEventFilter(this);
    name_ = new QLineEdit(panel_);
    name_->setObjectName(QStringLiteral("EditAFANEV"));
    name_->setMaxLength(60);
    account_ = new QLineEdit(panel_);
    account_->setObjectName(QStringLiteral("EditKONTIR"));
    account_->setMaxLength(12);
    auto* hint = new QLabel(QStringLiteral("(N: Nettó szerint)"), panel_);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(account_);
    accountRow->addWidget(hint);

    auto button = [this](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        // None of the buttons is auto-default, so Enter in a field does not press whichever button
        // last had focus. The OK button is registered separately through setOkButton.
        b->setAutoDefault(false);
        Q_UNUSED(this)
        return b;
    };
    cancel_ = button(panel_, "BitBtnMegsem", QStringLiteral("&Mégsem"));
    ok_ = button(panel_, "BitBtnOK", QStringLiteral("&Rendben"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ÁFA jel:"), key_);
    form->addRow(QString(), name_);
    form->addRow(QStringLiteral("Kontir:"), accountRow);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch(1);
    panelButtons->addWidget(cancel_);
    panelButtons->addWidget(ok_);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->addLayout(form);
    panelLayout->addLayout(panelButtons);

    modify_ = button(this, "BtnModosit", QStringLiteral("F4 &Módosit"));
    insert_ = button(this, "BtnFelvitel", QStringLiteral("&Insert Felvitel"));
    delete_ = button(this, "BtnTorles", QStringLiteral("DEL &Törlés"));
    exit_ = button(this, "BtnKilep", QStringLiteral("&Kilép"));
    connect(modify_, &QPushButton::clicked, this, &TFormAFAKontir::startModify);
    connect(insert_, &QPushButton::clicked, this, &TFormAFAKontir::startInsert);
    connect(delete_, &QPushButton::clicked, this, &TFormAFAKontir::deleteCurrent);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel_, &QPushButton::clicked, this, &TFormAFAKontir::abandon);
    connect(ok_, &QPushButton::clicked, this, &TFormAFAKontir::save);
    setOkButton(ok_);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {modify_, insert_, delete_, exit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(panel_);
    layout->addLayout(buttons);

    // On a database error the message names the table, and the form still opens with an inactive
    // table. In that case insert, modify, delete and save all return without doing anything.
    try {
        postingrules::openOrCreate(*table_);
        table_->first();
    } catch (const EDatabaseError&) {
        prompt::error(QStringLiteral("HIBA"), QStringLiteral("Hiba az adattábla megnyitása közben.") + table_->Tablename);
    }
    // The first grid row is selected only when there is data, so the current index and the table's
    // record start out together.
    if (table_->active() && !table_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
    showRow();
    updateMode();
}

TFormAFAKontir::~TFormAFAKontir() = default;

// Editing means any dataset state other than Browse on an active table. Every mode switch of the
// form is derived from this, not from a flag of its own.
bool TFormAFAKontir::editing() const { return table_->active() && table_->state() != DatasetState::Browse; }

void TFormAFAKontir::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    grid_->setFocus();
}

void TFormAFAKontir::done(int result) {
    if (table_->active()) {
        // An insert or edit that was not posted is cancelled before the table closes, so closing
        // by Kilép, by Escape or by the window frame drops it.
        if (editing()) table_->cancel();
        table_->close();
    }
    BaseDialog::done(result);
}

// Edit mode enables only the panel, and browse mode enables only the grid and the four main
// buttons. This way the record cannot be moved while a row is being edited.
void TFormAFAKontir::updateMode() {
    const bool edit = editing();
    panel_->setEnabled(edit);
    grid_->setEnabled(!edit);
    for (QPushButton* b : {modify_, insert_, delete_, exit_}) b->setEnabled(!edit);
}

void TFormAFAKontir::showRow() {
    // While editing, the panel holds the user's input, so a scrolled signal during append or edit
    // must not overwrite it.
    if (editing()) return;
    const bool row = table_->active() && !table_->isEmpty();
    auto text = [&](const char* name) {
        // An inactive or empty table yields empty strings, which clears the three fields.
        return row ? table_->fieldByName(QString::fromLatin1(name))->asString() : QString();
    };
    key_->setText(text("AFAKULCS"));
    name_->setText(text("AFANEV"));
    account_->setText(text("KONTIR"));
}

void TFormAFAKontir::syncTable() {
    if (!table_->active() || editing()) return;
    // recNoOfRow maps the grid row to the table's 1-based record number. A value of zero or less
    // leaves the table where it is.
    const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
    if (recNo > 0 && recNo != table_->recNo()) table_->setRecNo(recNo);
}

void TFormAFAKontir::beginEdit() {
    updateMode();
    // Keeps the key as it stood when editing began (empty for an insert), so checkKey can tell
    // whether the user changed it.
    keyOnEntry_ = key_->text();
    key_->setFocus();
}

void TFormAFAKontir::startInsert() {
    if (!table_->active() || editing()) return;
    try {
        // On failure the table stays in browse mode and the panel stays disabled.
        table_->append();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // The fields are cleared here because showRow does nothing once the table is in insert state.
    key_->clear();
    name_->clear();
    account_->clear();
    beginEdit();
}

void TFormAFAKontir::startModify() {
    if (!table_->active() || editing()) return;
    // An empty table has no record to edit, so edit() is not attempted.
    if (table_->isEmpty()) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Nincs módosítandó rekord!"));
        return;
    }
    try {
        table_->edit();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    beginEdit();
}

void TFormAFAKontir::deleteCurrent() {
    if (!table_->active() || editing() || table_->isEmpty()) return;
    if (!prompt::question(QStringLiteral("Törlés"), QStringLiteral("Törölni akarja ezt az adatot?"), false)) return;
    try {
        table_->deleteRecord();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // Refills the panel from the record that is current after the delete attempt.
    showRow();
}

bool TFormAFAKontir::checkKey() {
    bool ok = false;
    // A key that is not a whole number, for example "A5", fails toInt and is treated like an
    // unknown key. Surrounding spaces are ignored, so " 27 " gives 27.
    const int key = key_->text().trimmed().toInt(&ok);
    const QString name = ok ? postingrules::vatKeyNameToday(*appContext()->afak, key) : QString();
    if (name.isNull()) {
        // checkingKey_ keeps the focus-out handler from starting this check again while the error
        // message takes focus away from the key field.
        checkingKey_ = true;
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Nem jó ÁFA kulcs!"));
        key_->setFocus();
        checkingKey_ = false;
        return false;
    }
    // The looked-up name replaces the field only when the field is empty or the key differs from
    // the last accepted one, so a name edited by hand survives a save with the same key. Example:
    // editing key 27 and saving keeps the typed name, but changing the key to 5 writes the name of
    // key 5.
    if (name_->text().isEmpty() || key_->text() != keyOnEntry_) name_->setText(name);
    // After a successful check the current key becomes the reference for the next comparison.
    keyOnEntry_ = key_->text();
    return true;
}

void TFormAFAKontir::save() {
    // The key is checked again here because the field may not have lost focus to another panel
    // control before saving.
    if (!editing() || !checkKey()) return;
    try {
        // The key is stored trimmed, the same text that checkKey validated.
        table_->fieldByName(QStringLiteral("AFAKULCS"))->setAsString(key_->text().trimmed());
        table_->fieldByName(QStringLiteral("AFANEV"))->setAsString(name_->text());
        table_->fieldByName(QStringLiteral("KONTIR"))->setAsString(account_->text());
        // If post throws, the table stays in its editing state and the panel remains open for
        // correction.
        table_->post();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    updateMode();
    showRow();
    grid_->setFocus();
}

void TFormAFAKontir::abandon() {
    if (editing()) table_->cancel();
    updateMode();
    showRow();
    grid_->setFocus();
}

bool TFormAFAKontir::handleDialogKey(QKeyEvent* event) {
    // Escape cancels an edit in progress. Only in browse mode does it close the dialog.
    if (event->key() == Qt::Key_Escape) {
        if (editing()) abandon();
        else reject();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

bool TFormAFAKontir::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert: startInsert(); return true;
        case Qt::Key_F4: startModify(); return true;
        case Qt::Key_Delete: deleteCurrent(); return true;
        default: break;
        }
    }
    // Leaving the key field for another field of the panel checks the key; "&Mégsem" abandons.
    if (watched == key_ && event->type() == QEvent::FocusOut && editing() && !checkingKey_) {
        QWidget* next = QApplication::focusWidget();
        // Moving focus outside the panel does not run the check here, but save still checks the
        // key.
        if (next != cancel_ && panel_->isAncestorOf(next)) checkKey();
    }
    return BaseDialog::eventFilter(watched, event);
}
