/*
 * Shows the article table in a grid for browsing. From it the user can add or change rows through
 * the article form, delete rows, switch between code and name order, and run an import hook. The
 * table opens when the window is first shown. syncGrid and syncTable keep the grid's current row
 * and the table's cursor in step, each doing nothing when they already agree. Adding and changing
 * put the table into insert or edit state, hand it to TFormCikk, and cancel the row unless the
 * form was accepted. With choosing on, the chosen article is returned by accepting the dialog and
 * stays readable through currentCode until the window is destroyed.
 */
#include "TFormCikkbr.h"

#include "BrowseGrid.h"

#include "AppContext.h"
#include "Articles.h"
#include "CodeTables.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "Prompt.h"
#include "TFormCikk.h"
#include "TUniSQLTable.h"
#include "ToszlopKezelo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// CIKK by position: 0..6 shown, 7..35 (further prices and tier limits) hidden, 36 and 37 shown.
constexpr int kFirstHidden = 7;
constexpr int kLastHidden = 35;
// Column 36 holds CIKKJEL, shown through the type names.
constexpr int kTypeColumn = 36;

/// The article rows, with CIKKJEL (a position in the article types) shown by the type's name.
class ArticleGridModel : public DatasetModel {
public:
    ArticleGridModel(Dataset* dataset, const QStringList* typeNames, QObject* parent)
        : DatasetModel(dataset, parent), typeNames_(typeNames) {}
    QVariant data(const QModelIndex& index, int role) const override {
        // A stored position that has a name shows the name, e.g. 1 with names
        // {"Áru","Szolgáltatás"} shows "Szolgáltatás"; any other value falls through to the stored
        // number.
        if (role == Qt::DisplayRole && index.column() == kTypeColumn) {
            const QVariant v = DatasetModel::data(index, Qt::EditRole);
            bool ok = false;
            const int position = v.toInt(&ok);
            if (ok && position >= 0 && position < typeNames_->size()) return typeNames_->at(position);
        }
        // The column is left-aligned like text, even when it shows a number.
        if (role == Qt::TextAlignmentRole && index.column() == kTypeColumn) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return DatasetModel::data(index, role);
    }

private:
    // Points at the window's list, so names read again by refresh show without a new model.
    const QStringList* typeNames_;
};

// One process-wide hook set through setImportHook; the function-local static is built on first
// use.
std::function<bool(QWidget*)>& importHook() {
    static std::function<bool(QWidget*)> hook;
    return hook;
}

QStringList columnLabels(TFormCikkbr::Order order) {
    QStringList l{QStringLiteral("Cikkszám"), QStringLiteral("Megnevezés"), QStringLiteral("Vtsz/SZJ"),
                  QStringLiteral("M.e."),     QStringLiteral("ÁFA"),        QStringLiteral("Munkaszám"),
                  QStringLiteral("Egységár")};
    while (l.size() < kLastHidden + 1) l << QString();
    l << QStringLiteral("Jelleg") << QStringLiteral("Kerekités");
    // The sort column is marked with " *", e.g. "Megnevezés *" in name order.
    l[order == TFormCikkbr::Order::Code ? 0 : 1] += QStringLiteral(" *");
    return l;
}

} // namespace

TFormCikkbr::TFormCikkbr(QWidget* parent) : BaseDialog(parent), ctx_(*appContext()) {
    setObjectName(QStringLiteral("TFormCikkbr"));
    setWindowTitle(QStringLiteral("Cikk Böngésző"));
    setHelpTopic(QStringLiteral("torzsadatok"));
    table_ = new TUniSQLTable(this);
    table_->setObjectName(QStringLiteral("TableCikk"));
    table_->setDatabase(&ctx_.formDB->DB1);
    table_->Tablename = ctx_.formDB->cikk;
    table_->IndexFields = QStringLiteral("CIKKSZ");

    grid_ = makeBrowseGrid(this);
    grid_->setMinimumSize(760, 380);
    model_ = new ArticleGridModel(table_, &typeNames_, this);
    grid_->setModel(model_);
    model_->setColumnLabels(columnLabels(order_));
    // After every model reset the hidden columns are hidden again and the grid is realigned with
    // the table's cursor.
    auto hideColumns = [this] {
        for (int c = kFirstHidden; c <= kLastHidden && c < model_->columnCount(); ++c) grid_->setColumnHidden(c, true);
        syncGrid();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, hideColumns);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncTable(); });
    connect(table_, &Dataset::scrolled, this, [this] { syncGrid(); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0) setOrder(Order::Code);
        else if (column == 1) setOrder(Order::Name);
    });
    grid_->installEventFilter(this);
    new ToszlopKezelo(this, grid_, ctx_.programFolder);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* codeOrder = button("BtnKodSorrend", QStringLiteral("K&ód sorrend"));
    QPushButton* nameOrder = button("BtnNevSorrend", QStringLiteral("&Név sorrend"));
    QPushButton* import = button("BtnImport", QStringLiteral("Cikklista &importálása"));
    import->setEnabled(bool(importHook()));
    choose_ = button("BtnValaszt", QStringLiteral("&Választ"));
    // Choosing stays off until setChoosing turns it on.
    choose_->setEnabled(false);
    QPushButton* change = button("BtnModosit", QStringLiteral("F4 &Módosítás"));
    QPushButton* add = button("BtnFelvitel", QStringLiteral("&Insert Felvitel"));
    QPushButton* del = button("BtnTorles", QStringLiteral("DEL &Törlés"));
    QPushButton* refreshButton = button("BtnFrissites", QStringLiteral("&Frissités"));
    QPushButton* close = button("BtnKilep", QStringLiteral("ESC,&Kilép"));
    connect(codeOrder, &QPushButton::clicked, this, [this] { setOrder(Order::Code); });
    connect(nameOrder, &QPushButton::clicked, this, [this] { setOrder(Order::Name); });
    connect(import, &QPushButton::clicked, this, &TFormCikkbr::importArticles);
    connect(choose_, &QPushButton::clicked, this, [this] {
        // An empty table offers nothing to choose, so the dialog stays open.
        if (!table_->isEmpty()) accept();
    });
    connect(change, &QPushButton::clicked, this, &TFormCikkbr::changeArticle);
    connect(add, &QPushButton::clicked, this, &TFormCikkbr::addArticle);
    connect(del, &QPushButton::clicked, this, &TFormCikkbr::deleteArticle);
    connect(refreshButton, &QPushButton::clicked, this, &TFormCikkbr::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    setOkButton(choose_);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {codeOrder, nameOrder, import, choose_, change, add, del, refreshButton, close}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    grid_->setFocus();
}

TFormCikkbr::~TFormCikkbr() {
    // The layout keeper saves the grid while it still has its columns; then the table is closed
    // while this window's handlers still exist (children go only after this part of the window).
    delete findChild<ToszlopKezelo*>();
    // Cutting these connections first keeps the close below from driving syncGrid or the column
    // hiding.
    disconnect(table_, nullptr, this, nullptr);
    disconnect(model_, nullptr, this, nullptr);
    if (table_->active()) table_->close();
}

void TFormCikkbr::setImportHook(std::function<bool(QWidget*)> hook) { importHook() = std::move(hook); }

void TFormCikkbr::importArticles() {
    // A copy is called, so a hook that replaces itself while it runs is not destroyed mid-call.
    const std::function<bool(QWidget*)> hook = importHook();
    // Only a hook that reports success refreshes the grid.
    if (hook && hook(this)) refresh();
}

QPushButton* TFormCikkbr::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

void TFormCikkbr::setChoosing(bool choosing) {
    choosing_ = choosing;
    choose_->setEnabled(choosing);
}

QString TFormCikkbr::currentCode() const {
    // An inactive or empty table gives an empty code.
    if (!table_->active() || table_->isEmpty()) return {};
    return table_->fieldByName(QStringLiteral("CIKKSZ"))->asString();
}

void TFormCikkbr::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Opening waits for the first show; a later show finds the table active and keeps the cursor.
    if (!table_->active()) openTable();
}

void TFormCikkbr::readTypeNames() {
    try {
        typeNames_ = codetables::names(ctx_.formDB->DB1, ctx_.formDB->cikkjel);
    } catch (const EDatabaseError&) {
        typeNames_.clear(); // the column shows the stored number then
    }
}

void TFormCikkbr::openTable() {
    readTypeNames();
    if (!ctx_.formDB->openTable(*table_)) return;
    // The CIKKBRLAST setting "I" starts on the last article, any other value on the first.
    if (ctx_.ini.CIKKBRLAST == QLatin1String("I")) table_->last();
    else table_->first();
    syncGrid();
}

void TFormCikkbr::done(int result) {
    if (table_->active()) {
        // An unposted insert or edit is dropped before closing.
        if (table_->state() != DatasetState::Browse) table_->cancel();
        // The choice stays readable until the window is gone.
        if (result != Accepted) table_->close();
    }
    BaseDialog::done(result);
}

void TFormCikkbr::relabel() { model_->setColumnLabels(columnLabels(order_)); }

void TFormCikkbr::setOrder(Order order) {
    order_ = order;
    // The order is the table's index field; relabel moves the " *" mark.
    table_->IndexFields = order == Order::Code ? QStringLiteral("CIKKSZ") : QStringLiteral("MEGN");
    relabel();
    // Before the table is opened, only the order and the labels change.
    if (!table_->active()) return;
    // The article under the cursor stays under it in the new order.
    const QString code = currentCode();
    try {
        table_->close();
        table_->open();
        if (Field* f = table_->findField(QStringLiteral("CIKKSZ"))) {
            const int n = table_->recordCount();
            // Rows the dataset hides are skipped; record numbers start at 1, so row 3 becomes
            // record 4. With no match, e.g. an empty code, the cursor stays where open left it.
            for (int row = 0; row < n; ++row) {
                if (table_->rowVisible(row) && table_->peekValue(row, *f).toString() == code) {
                    table_->setRecNo(row + 1);
                    break;
                }
            }
        }
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    syncGrid();
}

void TFormCikkbr::refresh() {
    readTypeNames();
    try {
        // Reopen reads the rows again; the names read above reach the grid through the model's
        // pointer.
        table_->Reopen();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    relabel();
    syncGrid();
}

void TFormCikkbr::addArticle() {
    if (!table_->active()) return;
    try {
        // Code order puts the largest code last, so it is the one read as the base of the proposed
        // code.
        if (order_ != Order::Code) setOrder(Order::Code);
        table_->last();
        const QString last = currentCode();
        table_->append();
        const QString proposed = articles::proposeNextCode(last);
        // An empty proposal leaves CIKKSZ blank, for the user or "Új kódot kér" to fill.
        if (!proposed.isEmpty()) table_->fieldByName(QStringLiteral("CIKKSZ"))->setAsString(proposed);
        // Set before the form opens, because the form has no field for IG1.
        table_->fieldByName(QStringLiteral("IG1"))->setAsFloat(999999);
    } catch (const EDatabaseError& e) {
        // A failure after append drops the half-made row before the message.
        if (table_->state() != DatasetState::Browse) table_->cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    TFormCikk form(ctx_, *table_, true, this);
    // Any close other than accept cancels the row; an accepted form has already posted it.
    if (form.exec() != Accepted && table_->state() != DatasetState::Browse) table_->cancel();
    syncGrid();
}

void TFormCikkbr::changeArticle() {
    if (!table_->active() || table_->isEmpty()) return;
    try {
        // edit puts the current row into edit state for the form.
        table_->edit();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    TFormCikk form(ctx_, *table_, false, this);
    if (form.exec() != Accepted && table_->state() != DatasetState::Browse) table_->cancel();
    syncGrid();
}

void TFormCikkbr::deleteArticle() {
    if (!table_->active() || table_->isEmpty()) return;
    if (!prompt::question(QStringLiteral("Törlés"), QStringLiteral("Törölni akarja ezt az adatot?"), false)) return;
    try {
        // The posting rules go with the article, once no article of that code is left: a delete
        // that failed never loses them.
        const QString code = currentCode();
        table_->deleteRecord();
        if (!articles::codeExists(ctx_.formDB->DB1, code, table_->Tablename))
            articles::deletePostingRules(ctx_.formDB->DB1, code);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    syncGrid();
}

void TFormCikkbr::syncGrid() {
    if (!table_->active() || table_->isEmpty()) return;
    // Maps the table's record number to a grid row; a missing row, or one that is already current,
    // changes nothing, which ends the exchange with syncTable.
    const int row = model_->rowOfRecNo(table_->recNo());
    if (row < 0 || row == grid_->currentIndex().row()) return;
    // Keeps the user's column, or column 0 when nothing is current.
    const int column = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    grid_->setCurrentIndex(model_->index(row, column));
}

void TFormCikkbr::syncTable() {
    // The table follows the grid only while browsing, so a row being inserted or edited keeps the
    // cursor.
    if (!table_->active() || table_->state() != DatasetState::Browse) return;
    const int recNo = model_->recNoOfRow(grid_->currentIndex().row());
    // A record number of 0 or less means the grid row has no record.
    if (recNo > 0 && recNo != table_->recNo()) table_->setRecNo(recNo);
}

bool TFormCikkbr::eventFilter(QObject* watched, QEvent* event) {
    // The grid's keys, whether or not the window is the active one.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        // F4, Insert and Delete act on the grid and are consumed; other keys go on to the dialog.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F4: changeArticle(); return true;
        case Qt::Key_Insert: addArticle(); return true;
        case Qt::Key_Delete: deleteArticle(); return true;
        default: break;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
