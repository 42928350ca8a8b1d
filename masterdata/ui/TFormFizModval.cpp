/*
 * Shows the payment methods in a read-only grid, with a language list below it, and reports which
 * method and language were picked. The table opens on the first show and closes in done(). done()
 * clears the earlier choice before reading the grid. So only an OK with a current row leaves a
 * code and a position behind, and callers read chosenCode(), chosenPosition() and language() after
 * exec() returns.
 */
#include "TFormFizModval.h"

#include "BrowseGrid.h"

#include "AppContext.h"
#include "DatasetModel.h"
#include "TUniSQLTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormFizModval::TFormFizModval(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormFizModval"));
    setWindowTitle(QStringLiteral("Fizetési módok"));
    setHelpTopic(QStringLiteral("torzsadatok"));
    StartUpResult& ctx = *appContext();
    table_ = new TUniSQLTable(this);
    // The table belongs to the program's form database and is opened ReadOnly, so this window only
    // picks a method and never changes one.
    table_->setDatabase(&ctx.formDB->DB1);
    table_->Tablename = ctx.formDB->fizmod;
    table_->ReadOnly = true;

    grid_ = makeBrowseGrid(this);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumSize(380, 260);
    model_ = new DatasetModel(table_, this);
    grid_->setModel(model_);
    model_->setColumnLabels({QStringLiteral("Kód"), QStringLiteral("Megnevezés")});

    languages_ = new QComboBox(this);
    languages_->setObjectName(QStringLiteral("CBNyelv"));
    windowtreatment::setTextsFromCode(languages_);  // the settings' list, not the translation's
    languages_->addItems(ctx.ini.languages);
    // Index -1 leaves the box blank when the settings list no languages, so language() then
    // returns an empty string.
    languages_->setCurrentIndex(languages_->count() > 0 ? 0 : -1);

    ok_ = new QPushButton(QStringLiteral("&Rendben"), this);
    ok_->setObjectName(QStringLiteral("BitBtnOK"));
    auto* cancel = new QPushButton(QStringLiteral("&Mégsem"), this);
    cancel->setObjectName(QStringLiteral("BitBtnMegsem"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row picks it in the same way as "&Rendben".
    connect(grid_, &QTableView::doubleClicked, this, &QDialog::accept);
    setOkButton(ok_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nyelv:"), languages_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    grid_->setFocus();
}

TFormFizModval::~TFormFizModval() = default;

void TFormFizModval::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // If the window is shown again while the table is still open, the current row is kept.
    if (table_->active()) return;
    chosenRow_ = -1;
    chosenCode_.clear();
    // If the open fails or the table is empty, the grid has no current row, and done() then reads
    // that as no choice.
    if (appContext()->formDB->openTable(*table_) && !table_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
}

void TFormFizModval::done(int result) {
    chosenRow_ = -1;
    chosenCode_.clear();
    if (table_->active()) {
        // recNoOfRow maps the grid row to the table's one-based record number. Only a positive
        // record number together with OK counts as a choice.
        const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
        if (result == Accepted && recNo > 0) {
            table_->setRecNo(recNo);
            // The position is zero-based: the third record (recNo 3) gives chosenPosition() 2.
            chosenRow_ = recNo - 1;
            if (Field* f = table_->findField(QStringLiteral("FIZKOD"))) chosenCode_ = f->asString();
        }
        // The table is closed on every exit, so the next show reopens it and reads the methods
        // again.
        table_->close();
    }
    BaseDialog::done(result);
}

QString TFormFizModval::chosenCode() const { return chosenCode_; }
int TFormFizModval::chosenPosition() const { return chosenRow_; }
QString TFormFizModval::language() const { return languages_->currentText(); }
