/*
 * Edits the posting rule of each article through a query grid, with a cash group and a transfer
 * group below it. The query opens on the first show, after ensureRuleTable has run for the rule
 * table. Moving in the grid moves the query's record and refills the groups through showRow.
 * Editing is tracked by the editing_ flag, not by a dataset state. startEdit enables the groups.
 * save validates the rule, writes it with saveRule and reopens the query on the same article,
 * while abandon only refills the groups from the query. Deleting clears the article's rule and
 * reopens the query in the same way.
 */
#include "TFormKontszab.h"

#include "BrowseGrid.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "PostingRuleGroup.h"
#include "Prompt.h"
#include "StartUp.h"
#include "TUniSQLQuery.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Könyvelési szabályok");

// findText returns -1 for a stored value that is not among the modes, such as an empty column,
// which leaves the combo with nothing chosen.
void setMode(QComboBox* box, const QString& stored) { box->setCurrentIndex(box->findText(stored)); }

} // namespace

TFormKontszab::TFormKontszab(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormKontszab"));
    setHelpTopic(QStringLiteral("feladas"));
    query_ = new TUniSQLQuery(this);
    query_->setDatabase(&appContext()->formDB->DB1);
    // showRow reads the columns of this SQL by position: 0 is the article, 1 to 4 are the cash
    // mode, debit, credit and journal, 5 to 8 are the same for transfer, and 9 is shown after the
    // article. The SQL's column order must stay in step with this.
    query_->setSQL(postingrules::kRuleGridSql);

    grid_ = makeBrowseGrid(this);
    grid_->setMinimumSize(640, 260);
    model_ = new DatasetModel(query_, this);
    grid_->setModel(model_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncQuery(); });
    connect(query_, &Dataset::scrolled, this, [this] { showRow(); });
    grid_->installEventFilter(this);

    article_ = new QLabel(this);
    article_->setObjectName(QStringLiteral("lblCikk"));

    const QStringList modes{postingrules::kInvoiceNumbering, postingrules::kVoucherNumbering};
    const PostingRuleGroup cash = PostingRuleGroup::make(this, true, modes);
    const PostingRuleGroup transfer = PostingRuleGroup::make(this, false, modes);
    cashGroup_ = cash.box;
    kpJournal_ = cash.journal;
    kpDebit_ = cash.debit;
    kpCredit_ = cash.credit;
    kpMode_ = cash.mode;
    transferGroup_ = transfer.box;
    bJournal_ = transfer.journal;
    bDebit_ = transfer.debit;
    bCredit_ = transfer.credit;
    bMode_ = transfer.mode;

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    new_ = button("BtnUj", QStringLiteral("INS &Új felvitel"));
    // The "Új felvitel" button is hidden, but Insert in the grid still reaches startEdit(true).
    new_->hide();
    change_ = button("BtnModosit", QStringLiteral("F4 &Módosítás"));
    delete_ = button("BtnTorles", QStringLiteral("DEL &Törlés"));
    close_ = button("BtnBezaras", QStringLiteral("&Bezárás"));
    cancel_ = button("BitBtnMegsem", QStringLiteral("&Mégsem"));
    ok_ = button("BitBtnOK", QStringLiteral("&Rendben"));
    ok_->setDefault(true);
    connect(new_, &QPushButton::clicked, this, [this] { startEdit(true); });
    connect(change_, &QPushButton::clicked, this, [this] { startEdit(false); });
    connect(delete_, &QPushButton::clicked, this, &TFormKontszab::deleteRule);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel_, &QPushButton::clicked, this, &TFormKontszab::abandon);
    connect(ok_, &QPushButton::clicked, this, &TFormKontszab::save);
    setOkButton(ok_);

    auto* groups = new QHBoxLayout;
    groups->addWidget(cashGroup_);
    groups->addWidget(transferGroup_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {new_, change_, delete_, close_}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(article_);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // The controls start in browse mode. The query is opened only when the dialog is shown.
    updateMode();
}

TFormKontszab::~TFormKontszab() = default;

void TFormKontszab::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Because only an inactive query is opened, showing the dialog again keeps the current
    // position.
    if (query_->active()) return;
    editing_ = false;
    try {
        // A failure here is shown, and opening the query is still attempted.
        postingrules::ensureRuleTable(*query_->Database());
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    openQuery();
    updateMode();
    grid_->setFocus();
}

void TFormKontszab::done(int result) {
    editing_ = false;
    // Closing the query lets a later show open it afresh, since showEvent opens only an inactive
    // query.
    if (query_->active()) query_->close();
    BaseDialog::done(result);
}

void TFormKontszab::openQuery(const QString& article) {
    try {
        // Closing first makes the reopen run the SQL again, so saved or cleared rules appear in
        // the grid.
        if (query_->active()) query_->close();
        query_->open();
        query_->first();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // When an article is given, the grid returns to it. If that article is not found, or none was
    // given, the first row is selected.
    if (!article.isEmpty() && selectArticle(article)) return;
    if (!query_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
    showRow();
}

bool TFormKontszab::selectArticle(const QString& article) {
    if (!query_->active()) return false;
    Field* f = query_->field(0);
    // Searches every record in order by the first column, and the first match wins. Record numbers
    // are 1-based, so row 0 is record 1.
    for (int row = 0; row < query_->recordCount(); ++row) {
        if (query_->peekValue(row, *f).toString() != article) continue;
        query_->setRecNo(row + 1);
        const int gridRow = model_->rowOfRecNo(row + 1);
        // For a negative grid row the query still moves, but the grid selection does not follow.
        if (gridRow >= 0) grid_->setCurrentIndex(model_->index(gridRow, 0));
        showRow();
        return true;
    }
    return false;
}

QString TFormKontszab::currentArticle() const {
    if (!query_->active() || query_->isEmpty()) return {};
    return query_->field(0)->asString();
}

void TFormKontszab::syncQuery() {
    if (!query_->active() || editing_) return;
    const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
    if (recNo > 0 && recNo != query_->recNo()) query_->setRecNo(recNo);
    showRow();
}

void TFormKontszab::showRow() {
    if (editing_) return;
    const bool row = query_->active() && !query_->isEmpty();
    auto text = [&](int column) { return row ? query_->field(column)->asString() : QString(); };
    // The label joins column 0 and column 9 with two spaces, so "A100" and "Csavar" give "A100
    // Csavar".
    article_->setText(row ? text(0) + QStringLiteral("  ") + text(9) : QString());
    setMode(kpMode_, text(1));
    kpDebit_->setText(text(2));
    kpCredit_->setText(text(3));
    kpJournal_->setText(text(4));
    setMode(bMode_, text(5));
    bDebit_->setText(text(6));
    bCredit_->setText(text(7));
    bJournal_->setText(text(8));
}

void TFormKontszab::updateMode(bool fromInsert) {
    setWindowTitle(!editing_ ? kCaption
                   : fromInsert ? QStringLiteral("Könyvelési szabály felvitele")
                                : QStringLiteral("Könyvelési szabály módosítás"));
    grid_->setEnabled(!editing_);
    cashGroup_->setEnabled(editing_);
    transferGroup_->setEnabled(editing_);
    for (QPushButton* b : {new_, change_, delete_, close_}) b->setEnabled(!editing_);
    ok_->setEnabled(editing_);
}

void TFormKontszab::startEdit(bool fromInsert) {
    // Editing needs a current article. Insert and Modify both edit the selected article's rule and
    // differ only in the window title.
    if (editing_ || currentArticle().isEmpty()) return;
    editing_ = true;
    updateMode(fromInsert);
    kpJournal_->setFocus();
}

void TFormKontszab::abandon() {
    editing_ = false;
    updateMode();
    showRow();
    grid_->setFocus();
}

void TFormKontszab::save() {
    if (!editing_) return;
    postingrules::Rule rule;
    rule.kpJournal = kpJournal_->text();
    rule.kpDebit = kpDebit_->text();
    rule.kpCredit = kpCredit_->text();
    // A mode with nothing chosen (index -1) is saved as an empty string.
    rule.kpMode = kpMode_->currentIndex() >= 0 ? kpMode_->currentText() : QString();
    rule.bJournal = bJournal_->text();
    rule.bDebit = bDebit_->text();
    rule.bCredit = bCredit_->text();
    rule.bMode = bMode_->currentIndex() >= 0 ? bMode_->currentText() : QString();
    // An empty result means the rule is valid. A message keeps the groups open for correction.
    const QString problem = postingrules::checkRule(rule);
    if (!problem.isEmpty()) {
        prompt::error(QStringLiteral("HIBA!"), problem);
        return;
    }
    // The article is read before saving so that the reopened query can return to it.
    const QString article = currentArticle();
    try {
        postingrules::saveRule(*query_->Database(), article, rule);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    editing_ = false;
    updateMode();
    openQuery(article);
    grid_->setFocus();
}

void TFormKontszab::deleteRule() {
    const QString article = currentArticle();
    if (editing_ || article.isEmpty()) return;
    if (!prompt::question(QStringLiteral("FIGYELEM!"), QStringLiteral("Törölni akarja ezt a szabályt?"), false)) return;
    try {
        postingrules::clearRule(*query_->Database(), article);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // The query is reopened even after a failed clear, so the grid shows what the table now holds.
    openQuery(article);
}

bool TFormKontszab::handleDialogKey(QKeyEvent* event) {
    // Escape abandons an edit in progress. In browse mode it is passed on to BaseDialog's
    // handling.
    if (event->key() == Qt::Key_Escape && editing_) {
        abandon();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

bool TFormKontszab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert: startEdit(true); return true;
        case Qt::Key_F4: startEdit(false); return true;
        case Qt::Key_Delete: deleteRule(); return true;
        default: break;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
