/*
 * A dialog for cash vouchers, with the grid of distinct (date, workstation, number) triples on the
 * left and the chosen voucher's fields and invoice check list on the right. In Browse mode, moving
 * in the grid shows that voucher's invoices. Insert fills the list with the free invoices of the
 * entered day and workstation, and Modify with changeList's mix of the voucher's own and free
 * invoices. The list text is the data: listLines parses numbers and amounts back from it for the
 * total and for save, and a successful save reopens the grid. The refilling_ flag keeps list
 * changes made by the code away from itemChanged.
 */
#include "TFormPenztar.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "BrowseGrid.h"
#include "InvoiceUi.h"
#include "Prompt.h"
#include "TdateEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace cashvouchers;

namespace {

const QString kBrowseCaption = QStringLiteral("Pénztár bizonylatok");
const QString kPostedQuestion =
    QStringLiteral("A pénztár bizonylat már szerepelt könyvelési feladásban! Folytatja?");

// Not auto-default, so a button that gets focus does not become the one Enter presses.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFormPenztar::TFormPenztar(TUniSQLDatabase& db, QWidget* parent) : BaseDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TFormPenztar"));
    setWindowTitle(kBrowseCaption);
    setHelpTopic(QStringLiteral("penztar"));

    query_.setDatabase(&db_);
    // Ordered so that the last row is the latest voucher.
    query_.setSQL(QStringLiteral("select Distinct SZLAKELT dátum, GEPSZAM Gép_szám, PNZBSZ pénztár_izonylat from SZLAFEJ "
                                 "where PNZBSZ <> '' and STORNO = 'F' order by 1, 2, 3"));
    grid_ = makeBrowseGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new DatasetModel(&query_, this);
    grid_->setModel(model_);
    // Each column as wide as its heading and its values: a centred heading wider than its column
    // is cut at both ends ("énztár_izonyla").
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The cursor keeps the query row and the grid selection in step; its syncing() flag marks the
    // moves it makes itself.
    cursor_.attach(query_, *model_, *grid_);
    // Ignored while the cursor moves the selection itself, and while editing, so that the voucher
    // being edited is not replaced by the grid's row.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (cursor_.syncing() || mode_ != Mode::Browse) return;
        cursor_.syncTableToGrid();
        showVoucher();
    });
    grid_->installEventFilter(this);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CheckListBox1"));
    // Monospaced so that the padded columns of listLine line up.
    list_->setFont(QFont(QStringLiteral("Liberation Mono")));
    connect(list_, &QListWidget::itemChanged, this, &TFormPenztar::itemChanged);

    date_ = new TdateEdit(this);
    date_->setObjectName(QStringLiteral("DateEdit1"));
    workstation_ = new QSpinBox(this);
    workstation_->setObjectName(QStringLiteral("SpinEditGep"));
    workstation_->setRange(0, 999);
    workstation_->setValue(0);
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("EditPnzBiz"));
    number_->setMaxLength(5);
    total_ = new QLineEdit(this);
    total_->setObjectName(QStringLiteral("EditOsszesen"));
    total_->setReadOnly(true);
    total_->setAlignment(Qt::AlignRight);
    total_->setStyleSheet(QStringLiteral("color: red;"));
    // Leaving any of the three fields rebuilds or re-totals the list through fieldLeft.
    connect(date_, &TdateEdit::exited, this, &TFormPenztar::fieldLeft);
    connect(workstation_, &QSpinBox::editingFinished, this, &TFormPenztar::fieldLeft);
    connect(number_, &QLineEdit::editingFinished, this, &TFormPenztar::fieldLeft);

    btnNew_ = makeButton(this, "BtnUj", QStringLiteral("INS &Új pénztár bizonylat felvitel"));
    btnChange_ = makeButton(this, "BtnModosit", QStringLiteral("F4 PnzBiz. &Módosítás"));
    btnDelete_ = makeButton(this, "BtnTorol", QStringLiteral("DEL &Törlés"));
    btnCancel_ = makeButton(this, "BitBtnMegsem", QStringLiteral("&Mégsem"));
    btnOk_ = makeButton(this, "BitBtnOK", QStringLiteral("&Rendben"));
    btnExit_ = makeButton(this, "BtnKilep", QStringLiteral("&Kilép"));
    connect(btnNew_, &QPushButton::clicked, this, &TFormPenztar::newVoucher);
    connect(btnChange_, &QPushButton::clicked, this, &TFormPenztar::changeVoucher);
    connect(btnDelete_, &QPushButton::clicked, this, &TFormPenztar::deleteVoucher);
    connect(btnCancel_, &QPushButton::clicked, this, &TFormPenztar::cancelEdit);
    connect(btnOk_, &QPushButton::clicked, this, &TFormPenztar::confirm);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Számla dátum:"), date_);
    fields->addRow(QStringLiteral("Gép szám:"), workstation_);
    fields->addRow(QStringLiteral("Pénztár bizonylat száma:"), number_);
    fields->addRow(QStringLiteral("Összesen"), total_);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(list_, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(grid_, 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew_, btnChange_, btnDelete_}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {btnCancel_, btnOk_, btnExit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(820, 460);
    // Starts in Browse; the grid is opened in showEvent, after the column upgrade.
    setMode(Mode::Browse);
}

void TFormPenztar::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // Runs only on the first show, because the upgrade has to come before the grid query, which
    // selects PNZBSZ. An upgrade error is shown and the grid is opened anyway.
    if (opened_) return;
    opened_ = true;
    try {
        upgradeColumns(db_);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    openGrid();
    grid_->setFocus();
}

// Closing and reopening fetches the vouchers again, and last() puts the cursor on the latest one.
// After an error the labels, the sync and the voucher display still run, and hasVoucher is false
// if the query did not open.
void TFormPenztar::openGrid() {
    try {
        query_.close();
        query_.open();
        query_.last();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    model_->setColumnLabels({QStringLiteral("dátum"), QStringLiteral("Gép_szám"), QStringLiteral("pénztár_izonylat")});
    cursor_.syncGridToTable();
    showVoucher();
}

// Date and workstation can be edited only for a new voucher; a changed voucher keeps its own,
// which confirm takes from the grid row. The grid is disabled while editing so that this row
// cannot change.
void TFormPenztar::setMode(Mode mode) {
    mode_ = mode;
    const bool browse = mode == Mode::Browse;
    setWindowTitle(mode == Mode::Insert   ? QStringLiteral("Új pénztárbizonylat felvitele")
                   : mode == Mode::Modify ? QStringLiteral("Pénztárbizonylat módosítás")
                                          : kBrowseCaption);
    date_->setEnabled(mode == Mode::Insert);
    workstation_->setEnabled(mode == Mode::Insert);
    number_->setEnabled(!browse);
    list_->setEnabled(true);
    grid_->setEnabled(browse);
    btnNew_->setEnabled(browse);
    btnChange_->setEnabled(browse);
    btnDelete_->setEnabled(browse);
    btnOk_->setEnabled(!browse);
    btnCancel_->setEnabled(!browse);
}

bool TFormPenztar::hasVoucher() const {
    // Any dataset state other than Browse also counts as having no voucher, so currentVoucher then
    // returns an empty Voucher.
    return query_.active() && !query_.isEmpty() && query_.state() == DatasetState::Browse;
}

Voucher TFormPenztar::currentVoucher() const {
    Voucher v;
    if (!hasVoucher()) return v;
    v.date = query_.field(0)->asDate();
    v.workstation = query_.field(1)->asInteger();
    v.number = query_.field(2)->asString();
    return v;
}

void TFormPenztar::showVoucher() {
    // With no voucher, the number is cleared and the list emptied, and date and workstation stay
    // as they were.
    if (!hasVoucher()) {
        number_->clear();
        fillList({});
        return;
    }
    const Voucher v = currentVoucher();
    number_->setText(v.number);
    workstation_->setValue(v.workstation);
    date_->setValue(v.date);
    try {
        fillList(voucherInvoices(db_, v));
    } catch (const EDatabaseError& e) {
        fillList({});
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

// setCheckState emits itemChanged, so refilling_ is set around the rebuild and the total is
// computed once at the end.
void TFormPenztar::fillList(const QList<Line>& lines) {
    refilling_ = true;
    list_->clear();
    // The heading is row 0 whenever there are lines, or the dialog is editing or showing a
    // voucher. It is only enabled, so it cannot be ticked or selected.
    if (!lines.isEmpty() || mode_ != Mode::Browse || hasVoucher()) {
        auto* head = new QListWidgetItem(heading(), list_);
        head->setFlags(Qt::ItemIsEnabled);
    }
    for (const Line& l : lines) {
        auto* item = new QListWidgetItem(listLine(l), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(l.ticked ? Qt::Checked : Qt::Unchecked);
    }
    refilling_ = false;
    recomputeTotal();
}

QList<Line> TFormPenztar::listLines() const {
    QList<Line> out;
    // Starts at 1 to skip the heading, and rows whose text gives number 0 are dropped too.
    // workstation stays 0, because save uses only the number and the tick.
    for (int i = 1; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        Line l;
        l.number = numberOfLine(item->text());
        l.amount = amountOfLine(item->text());
        l.ticked = item->checkState() == Qt::Checked;
        if (l.number != 0) out << l;
    }
    return out;
}

void TFormPenztar::recomputeTotal() {
    double total = 0;
    // Only ticked amounts count. The amounts are already signed, so credit notes lower the total.
    for (const Line& l : listLines())
        if (l.ticked) total += l.amount;
    total_->setText(invoiceui::formatAmount(total));
}

void TFormPenztar::itemChanged(QListWidgetItem* item) {
    if (refilling_) return;
    if (mode_ == Mode::Browse) {
        // The list shows the voucher; it is changed with F4 only.
        refilling_ = true;
        // Restores the tick, because in Browse every line belongs to the voucher and was shown
        // ticked. refilling_ keeps this reset from entering the slot again.
        item->setCheckState(Qt::Checked);
        refilling_ = false;
        return;
    }
    recomputeTotal();
}

void TFormPenztar::fieldLeft() {
    // Outside Insert only the total changes, and Modify's list stays as changeList gave it.
    if (mode_ != Mode::Insert) {
        recomputeTotal();
        return;
    }
    const QDate date = date_->value();
    const int workstation = workstation_->value();
    // The list belongs to one day and one workstation: another day's invoices must not end up
    // under this voucher.
    if (filled_ && date == filledDate_ && workstation == filledWorkstation_) {
        recomputeTotal();
        return;
    }
    // A refill replaces the list and drops its ticks. It happens only when the date or workstation
    // differs from the last fill, so leaving the number field keeps the ticks. After a read error
    // the old list and the old filled values remain.
    try {
        fillList(freeInvoices(db_, date, workstation));
        filled_ = true;
        filledDate_ = date;
        filledWorkstation_ = workstation;
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
}

void TFormPenztar::newVoucher() {
    if (mode_ != Mode::Browse) return;
    setMode(Mode::Insert);
    // An empty oldNumber makes save treat the voucher as new, and filled_ false makes the next
    // fieldLeft read the free invoices.
    oldNumber_.clear();
    filled_ = false;
    date_->setValue(clock_::today());
    number_->clear();
    fillList({});
    date_->setFocus();
}

void TFormPenztar::changeVoucher() {
    if (mode_ != Mode::Browse || !hasVoucher()) return;
    const Voucher v = currentVoucher();
    try {
        // The posted warning defaults to No. The list is read before the mode changes, and the
        // catch still resets Browse after a read error.
        if (posted(db_, v) && !prompt::question(QStringLiteral("FIGYELEM!"), kPostedQuestion, false)) return;
        const QList<Line> lines = changeList(db_, v);
        setMode(Mode::Modify);
        oldNumber_ = v.number;
        fillList(lines);
    } catch (const EDatabaseError& e) {
        setMode(Mode::Browse);
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    list_->setFocus();
}

void TFormPenztar::deleteVoucher() {
    if (mode_ != Mode::Browse || !hasVoucher()) return;
    const Voucher v = currentVoucher();
    // A posted voucher needs two confirmations: one for the deletion itself, then the posted
    // warning.
    if (!prompt::question(QStringLiteral("FIGYELEM!"), QStringLiteral("Törölni akarja ezt a pénztár bizonylat számot?"),
                          false))
        return;
    try {
        if (posted(db_, v) && !prompt::question(QStringLiteral("FIGYELEM!"), kPostedQuestion, false)) return;
        const Result r = remove(db_, v);
        if (r.outcome != Outcome::Saved) prompt::error(QStringLiteral("HIBA!"), r.detail);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // Reached after a removal, a Vanished result or an error, so the grid drops vouchers that no
    // longer exist; declining the posted warning returns before this line.
    openGrid();
}

void TFormPenztar::confirm() {
    if (mode_ == Mode::Browse) return;
    if (mode_ == Mode::Insert) {
        // A date text that does not commit stops the confirmation here.
        if (!date_->commitText()) return;
        fieldLeft(); // the list of what is on screen, also when F9 came before leaving a field
    }
    const Voucher v = currentVoucher();
    // In Modify the grid is disabled, so the current row is still the voucher being changed and
    // supplies its date and workstation.
    const QDate date = mode_ == Mode::Insert ? date_->value() : v.date;
    const int workstation = mode_ == Mode::Insert ? workstation_->value() : v.workstation;
    Result r;
    try {
        r = save(db_, date, workstation, number_->text(), oldNumber_, listLines());
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // Any outcome other than Saved keeps the edit mode and the list, so the user can correct the
    // entry and confirm again.
    switch (r.outcome) {
    case Outcome::Saved:
        break;
    case Outcome::Empty:
        prompt::error(QStringLiteral("Hibás kitöltés"), QStringLiteral("Pénztár biz. számot adjon meg!"));
        number_->setFocus();
        return;
    case Outcome::Duplicate:
        prompt::error(QStringLiteral("Hibás kitöltés"), QStringLiteral("Már van ilyen!"));
        number_->setFocus();
        return;
    case Outcome::Changed:
    case Outcome::Vanished:
        prompt::error(QStringLiteral("HIBA!"), r.detail);
        return;
    }
    // Back in Browse, the reopened grid stands on its last row, which is not necessarily the
    // voucher just saved.
    setMode(Mode::Browse);
    openGrid();
    grid_->setFocus();
}

void TFormPenztar::cancelEdit() {
    if (mode_ == Mode::Browse) return;
    setMode(Mode::Browse);
    // Restores the fields and the list from the grid's current row, discarding the edits.
    showVoucher();
    grid_->setFocus();
}

bool TFormPenztar::handleDialogKey(QKeyEvent* event) {
    if (mode_ != Mode::Browse) {
        // F9 confirms and Escape cancels only while editing; in Browse these keys go to the base
        // dialog.
        if (event->key() == Qt::Key_F9) {
            confirm();
            return true;
        }
        if (event->key() == Qt::Key_Escape) {
            cancelEdit();
            return true;
        }
    }
    return BaseDialog::handleDialogKey(event);
}

bool TFormPenztar::eventFilter(QObject* watched, QEvent* event) {
    // Insert, F4 and Delete act only when the grid has focus in Browse mode; all other keys pass
    // on.
    if (watched == grid_ && event->type() == QEvent::KeyPress && mode_ == Mode::Browse) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert:
            newVoucher();
            return true;
        case Qt::Key_F4:
            changeVoucher();
            return true;
        case Qt::Key_Delete:
            deleteVoucher();
            return true;
        default:
            break;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
