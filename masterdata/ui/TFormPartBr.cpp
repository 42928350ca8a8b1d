/*
 * Browses the partner table in code or name order, with buttons and keys for picking, adding,
 * changing, deleting, searching and refreshing partners. cursor_ ties the table, the model and the
 * grid together. Grid row changes move the table, and table scrolls and model resets move the
 * grid. Changing the order reopens the table with new IndexFields and returns to the same PKOD.
 * Adding and changing put the table into Insert or Edit, run the partner form on it, and post or
 * cancel according to its result. In choose mode the current row's fields are copied into chosen_
 * before the window closes with OK.
 */
#include "TFormPartBr.h"

#include "BrowseCursor.h"
#include "BrowseGrid.h"

#include "AppContext.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "Partners.h"
#include "Prompt.h"
#include "TFormDB.h"
#include "TFormKeres.h"
#include "TFormPartner.h"
#include "TUniSQLQuery.h"
#include "ToszlopKezelo.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCodeOrder = QStringLiteral("PKOD");
// Name order sorts the first name line case-insensitively, and the code breaks ties between equal
// names.
const QString kNameOrder = QStringLiteral("upper(PNEV1),PKOD");
// The zero-based column of "Reláció" in columnLabels: Kód is 0, Fiz.hat. is 10 and Reláció is 11.
constexpr int kRelationColumn = 11;

/// The partner rows, with RELACIO shown by its name.
class PartnerGridModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // In this column the stored number, read through EditRole, is shown as its name, and a
        // missing value shows nothing. Other columns and roles pass through unchanged.
        if (role == Qt::DisplayRole && index.column() == kRelationColumn) {
            const QVariant v = DatasetModel::data(index, Qt::EditRole);
            return v.isValid() ? QVariant(partners::relationText(v.toInt())) : QVariant();
        }
        return DatasetModel::data(index, role);
    }
};

// Falls back to programFolder() when appContext() returns null.
QString folderOfProgram() { return appContext() ? appContext()->programFolder : programFolder(); }

} // namespace

// Builds the window over the given form database without reading the program's settings.
TFormPartBr::TFormPartBr(TFormDB& formDB, QWidget* parent) : BaseDialog(parent), formDB_(formDB) { build(); }

TFormPartBr::TFormPartBr(QWidget* parent) : TFormPartBr(*appContext()->formDB, parent) {
    // When PARTBRLAST is set, the first open lands on the last partner instead of the first.
    startOnLast_ = isYes(appContext()->ini.PARTBRLAST);
}

TFormPartBr::~TFormPartBr() {
    // The layout keeper saves the grid while it still has its columns; the table is closed
    // before this window's handlers go away.
    delete keeper_;
    keeper_ = nullptr;
    disconnect(&table_, nullptr, this, nullptr);
    if (table_.active()) table_.close();
}

// The column of the current order gets a " *": code order gives "Kód *" and "Név első sor", name
// order gives "Kód" and "Név első sor *". Column 1 always reads "Név első sor", never "Név 1".
QStringList TFormPartBr::columnLabels(Order order) {
    QStringList l{QStringLiteral("Kód"),      QStringLiteral("Név 1"),     QStringLiteral("Név 2"),
                  QStringLiteral("Irsz"),     QStringLiteral("Település"), QStringLiteral("Utca hrsz"),
                  QStringLiteral("Adószám"),  QStringLiteral("Bank"),      QStringLiteral("E-mail"),
                  QStringLiteral("Telefon"),  QStringLiteral("Fiz.hat."),  QStringLiteral("Reláció"),
                  QStringLiteral("Eu. adószám")};
    l[0] = order == Order::Code ? QStringLiteral("Kód *") : QStringLiteral("Kód");
    l[1] = order == Order::Name ? QStringLiteral("Név első sor *") : QStringLiteral("Név első sor");
    return l;
}

void TFormPartBr::build() {
    setObjectName(QStringLiteral("TFormPartBr"));
    setWindowTitle(QStringLiteral("Partner böngésző"));
    setHelpTopic(QStringLiteral("partnerek"));

    table_.setDatabase(&formDB_.DB1);
    table_.Tablename = formDB_.partner;
    // Starts in code order; openTable and setOrder set the index again from order_.
    table_.IndexFields = kCodeOrder;

    model_ = new PartnerGridModel(&table_, this);
    model_->setColumnLabels(columnLabels(order_));
    grid_ = makeBrowseGrid(this);
    grid_->setModel(model_);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionsClickable(true);
    keeper_ = new ToszlopKezelo(this, grid_, folderOfProgram());
    // The cursor is attached before the connections below can call its sync methods.
    cursor_.attach(table_, *model_, *grid_);

    // Only the titles of the first two columns change the order; clicks on any other title do
    // nothing.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0) setOrder(Order::Code);
        else if (column == 1) setOrder(Order::Name);
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { cursor_.syncTableToGrid(); });
    connect(&table_, &Dataset::scrolled, this, [this] { cursor_.syncGridToTable(); });
    // After a model reset, the grid is put back on the table's current row.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { cursor_.syncGridToTable(); });

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnCode_ = button("BtnKodSorrend", QStringLiteral("K&ód sorrend"));
    btnName_ = button("BtnNevSorrend", QStringLiteral("&Név sorrend"));
    btnChoose_ = button("BtnValaszt", QStringLiteral("&Választ"));
    btnModify_ = button("BtnModosit", QStringLiteral("F4 &Módosit"));
    btnAdd_ = button("BtnFelvitel", QStringLiteral("&Insert Felvitel"));
    btnDelete_ = button("BtnTorles", QStringLiteral("DEL &Törlés"));
    btnSearch_ = button("BtnKereses", QStringLiteral("K&eresés"));
    btnRefresh_ = button("BtnFrissites", QStringLiteral("&Frissités"));
    btnExit_ = button("BtnKilep", QStringLiteral("ESC &Kilép"));
    connect(btnCode_, &QPushButton::clicked, this, [this] { setOrder(Order::Code); });
    connect(btnName_, &QPushButton::clicked, this, [this] { setOrder(Order::Name); });
    connect(btnChoose_, &QPushButton::clicked, this, &TFormPartBr::choose);
    connect(btnModify_, &QPushButton::clicked, this, &TFormPartBr::modifyPartner);
    connect(btnAdd_, &QPushButton::clicked, this, &TFormPartBr::addPartner);
    connect(btnDelete_, &QPushButton::clicked, this, &TFormPartBr::deletePartner);
    connect(btnSearch_, &QPushButton::clicked, this, &TFormPartBr::searchByName);
    connect(btnRefresh_, &QPushButton::clicked, this, &TFormPartBr::refresh);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
    // The window starts outside choose mode, with "&Választ" hidden and disabled.
    setChooseMode(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnCode_, btnName_, btnChoose_, btnModify_, btnAdd_, btnDelete_, btnSearch_, btnRefresh_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(900, 520);
}

TFormKeres& TFormPartBr::searchDialog() {
    // Created on first use and reused for every later search.
    if (!keres_) keres_ = new TFormKeres(this);
    return *keres_;
}

void TFormPartBr::setChooseMode(bool on) {
    choose_ = on;
    btnChoose_->setVisible(on);
    btnChoose_->setEnabled(on);
}

void TFormPartBr::relabel() { model_->setColumnLabels(columnLabels(order_)); }

bool TFormPartBr::hasRow() { return table_.active() && !table_.isEmpty(); }

bool TFormPartBr::openTable() {
    // An already open table is left as it is, so the current position is kept.
    if (table_.active()) return true;
    // The index is set from the current order before opening, because it decides the order of the
    // rows.
    table_.IndexFields = order_ == Order::Code ? kCodeOrder : kNameOrder;
    if (!formDB_.openTable(table_)) return false;
    if (startOnLast_) table_.last();
    else table_.first();
    relabel();
    cursor_.syncGridToTable();
    return true;
}

void TFormPartBr::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    openTable();
    grid_->setFocus();
}

void TFormPartBr::done(int result) {
    if (table_.active()) {
        table_.cancel();
        table_.close();
    }
    BaseDialog::done(result);
}

void TFormPartBr::reopenOnCurrent() {
    // The current PKOD is remembered before closing, so that the table reopened in the other order
    // can return to the same partner.
    const QString code = hasRow() ? table_.fieldByName(QStringLiteral("PKOD"))->asString() : QString();
    table_.close();
    if (!formDB_.openTable(table_)) return;
    // The code is searched from row 0. When it is empty or no longer found, the first row becomes
    // current.
    if (code.isEmpty() || !moveToCode(code, 0)) table_.first();
}

void TFormPartBr::setOrder(Order order) {
    const bool changed = order != order_;
    order_ = order;
    // IndexFields is set even while the table is closed, so the next openTable uses it. The table
    // is reopened only when the order changed on an open table, while the labels are refreshed
    // every time.
    table_.IndexFields = order_ == Order::Code ? kCodeOrder : kNameOrder;
    if (changed && table_.active()) reopenOnCurrent();
    relabel();
}

bool TFormPartBr::moveToCode(const QString& code, int fromRow) {
    // Codes compare case-insensitively, so "abc" finds a partner stored as "ABC".
    return cursor_.moveTo(
        QStringLiteral("PKOD"), [&code](const QVariant& v) { return v.toString().compare(code, Qt::CaseInsensitive) == 0; },
        fromRow);
}

void TFormPartBr::postOrCancel(bool accepted) {
    // A rejected form cancels the Insert or Edit, leaving the record as it was before.
    if (!accepted) {
        table_.cancel();
        return;
    }
    try {
        table_.post();
    } catch (const EDatabaseError& e) {
        // The refused row stays as it was.
        table_.cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // After a post, cancel or failure, the grid is moved to wherever the table ended up.
    cursor_.syncGridToTable();
}

void TFormPartBr::addPartner() {
    if (!openTable()) return;
    // Code order makes the last row the last code in PKOD order, which partners::proposeCode uses
    // for its proposal. An empty table passes an empty string.
    setOrder(Order::Code);
    table_.last();
    const QString last = hasRow() ? table_.fieldByName(QStringLiteral("PKOD"))->asString() : QString();
    const QString proposal = partners::proposeCode(last);
    try {
        table_.append();
        // An empty proposal leaves PKOD blank for the form.
        if (!proposal.isEmpty()) table_.fieldByName(QStringLiteral("PKOD"))->setAsString(proposal);
    } catch (const EDatabaseError& e) {
        // cancel() undoes an append that has already started when setting the code fails.
        table_.cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    TFormPartner form(table_, true, this);
    postOrCancel(form.exec() == QDialog::Accepted);
    grid_->setFocus();
}

void TFormPartBr::modifyPartner() {
    if (!hasRow()) return;
    // The form works on the record in Edit state, and postOrCancel ends that state whichever way
    // the form closes.
    table_.edit();
    TFormPartner form(table_, false, this);
    postOrCancel(form.exec() == QDialog::Accepted);
    grid_->setFocus();
}

void TFormPartBr::deletePartner() {
    if (!hasRow()) return;
    if (!prompt::question(QStringLiteral("Törlés"), QStringLiteral("Törölni akarja ezt az adatot?"), false)) return;
    try {
        table_.deleteRecord();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    cursor_.syncGridToTable();
    grid_->setFocus();
}

void TFormPartBr::refresh() {
    // A closed table is opened instead of re-read.
    if (!table_.active()) {
        openTable();
        return;
    }
    try {
        // Reopen re-reads the rows. On failure the error is shown, and the grid is still synced to
        // whatever the table holds.
        table_.Reopen();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    relabel();
    cursor_.syncGridToTable();
}

void TFormPartBr::searchByName() {
    if (!openTable()) return;
    // The search runs on the table after it has been switched to name order.
    setOrder(Order::Name);
    TFormKeres& k = searchDialog();
    k.setWindowTitle(QStringLiteral("Partner keresés név szerint"));
    k.setPrompt(QStringLiteral("Partner név:"));
    k.setOptionsVisible(true, true, true);
    // If the search is cancelled or the table is no longer open, the position stays unchanged.
    if (k.exec() != QDialog::Accepted || !table_.active()) return;
    cursor_.searchByName(k, table_, QStringLiteral("PKOD"));
}

void TFormPartBr::choose() {
    // Outside choose mode, or on a closed or empty table, F9 and ENTER have no effect here.
    if (!choose_ || !btnChoose_->isEnabled() || !hasRow()) return;
    chosen_.clear();
    // Every field is copied by name together with its value, so the caller can read the choice
    // after done() has closed the table.
    for (const auto& f : table_.fields()) chosen_.insert(f->name(), f->value());
    accept();
}

bool TFormPartBr::handleDialogKey(QKeyEvent* event) {
    const int key = event->key();
    // F9 is handled from any focus, not only the grid.
    if (key == Qt::Key_F9) {
        choose();
        return true;
    }
    QWidget* focus = focusWidget();
    // Grid keys count only when focus is on the grid or a widget inside it, so Delete pressed in
    // another widget does not delete a partner.
    const bool inGrid = focus && (focus == grid_ || grid_->isAncestorOf(focus));
    if (inGrid) {
        switch (key) {
        case Qt::Key_F4: modifyPartner(); return true;
        case Qt::Key_Insert: addPartner(); return true;
        case Qt::Key_Delete: deletePartner(); return true;
        default: break;
        }
    }
    // ENTER on a button presses it (the base class does that); anywhere else it chooses where
    // choosing is on, and never closes the browser otherwise.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focus)) {
        choose();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}
