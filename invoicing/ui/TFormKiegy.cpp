/*
 * Implements the settlement screen: a TKiegyGrid fills the window, and a hidden panel with a
 * read-only table of outstanding receivables takes its place on request. The grid is filled on the
 * first show only. Closing posts any pending row and closes the grid's table before the dialog
 * ends. In key handling the grid's cell editors get first claim on ENTER and ESC; after them, ESC
 * closes the panel when it is shown, and only then does the dialog's own handling run.
 */
#include "TFormKiegy.h"

#include "DatabaseError.h"
#include "PendingRowModel.h"
#include "Prompt.h"
#include "Settlements.h"
#include "TKiegyGrid.h"
#include "TUniSQLTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormKiegy::TFormKiegy(TUniSQLDatabase& db, QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormKiegy"));
    setWindowTitle(QStringLiteral("Kiegyenlitések"));
    setHelpTopic(QStringLiteral("kiegyenlites"));

    grid_ = new TKiegyGrid(db, this);
    grid_->setMinimumSize(560, 320);

    outstanding_ = new QPushButton(QStringLiteral("Kintlévőségek"), this);
    outstanding_->setObjectName(QStringLiteral("BtnKintlevoseg"));
    close_ = new QPushButton(QStringLiteral("&Bezárás"), this);
    close_->setObjectName(QStringLiteral("BtnBezaras"));
    for (QPushButton* b : {outstanding_, close_}) b->setAutoDefault(false);
    connect(outstanding_, &QPushButton::clicked, this, &TFormKiegy::showOutstanding);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    // The outstanding receivables, over the grid while shown.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("PanelKintlevoseg"));
    list_ = new QTableWidget(0, 6, panel_);
    list_->setObjectName(QStringLiteral("GridKintlevoseg"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Számlaszám"), QStringLiteral("Partner"), QStringLiteral("Szla_kelte"),
                                      QStringLiteral("Határidö"), QStringLiteral("Fizetendő"),
                                      QStringLiteral("Kiegyenlitve")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->verticalHeader()->hide();
    list_->setWordWrap(false);
    panelClose_ = new QPushButton(QStringLiteral("&Bezárás"), panel_);
    panelClose_->setObjectName(QStringLiteral("BtnKintBezaras"));
    panelClose_->setAutoDefault(false);
    connect(panelClose_, &QPushButton::clicked, this, &TFormKiegy::hideOutstanding);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(list_, 1);
    panelLayout->addWidget(panelClose_, 0, Qt::AlignRight);
    panel_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(outstanding_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

TFormKiegy::~TFormKiegy() = default;

void TFormKiegy::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // showEvent fires again whenever the window is shown after being hidden. opened_ keeps
    // showAll, and the reading of the settlements it does, to the first time.
    if (opened_) return;
    opened_ = true;
    grid_->showAll();
    grid_->grid()->setFocus();
}

bool TFormKiegy::outstandingShown() const { return !panel_->isHidden(); }

void TFormKiegy::showOutstanding() {
    std::vector<settlements::Outstanding> rows;
    try {
        // The query runs on the database of the grid's table. A database error shows its message
        // and leaves the grid page where it was, with the old list untouched.
        rows = settlements::outstanding(*grid_->table().Database());
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    // Setting zero rows first drops every item of an earlier fill before the new row count is set.
    list_->setRowCount(0);
    list_->setRowCount(int(rows.size()));
    const auto cell = [this](int row, int column, const QString& text, bool number) {
        auto* item = new QTableWidgetItem(text);
        if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list_->setItem(row, column, item);
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        const settlements::Outstanding& o = rows[std::size_t(r)];
        cell(r, 0, QString::number(o.number), true);
        cell(r, 1, o.partner, false);
        cell(r, 2, o.issued.toString(QStringLiteral("yyyy.MM.dd")), false);
        cell(r, 3, o.due.toString(QStringLiteral("yyyy.MM.dd")), false);
        cell(r, 4, QString::number(o.gross, 'f', 2), true);
        cell(r, 5, QString::number(o.settled, 'f', 2), true);
    }
    // Columns are fitted after all cells are filled, so the widths follow the longest partner name
    // and amount.
    list_->resizeColumnsToContents();
    // The panel covers the screen: its own "&Bezárás" is the only way back.
    grid_->hide();
    outstanding_->hide();
    close_->hide();
    panel_->show();
    panelClose_->setFocus();
}

void TFormKiegy::hideOutstanding() {
    panel_->hide();
    outstanding_->show();
    close_->show();
    grid_->show();
    grid_->grid()->setFocus();
}

void TFormKiegy::done(int result) {
    // A refused row has been shown by postPending; the screen closes all the same.
    grid_->postPending();
    // closeTable comes after postPending, so a pending row is posted, or refused and shown, while
    // the table is still open.
    grid_->closeTable();
    BaseDialog::done(result);
}

void TFormKiegy::keyPressEvent(QKeyEvent* event) {
    // ENTER and ESC that a cell editor passed on belong to the cell, not to the window.
    if (grid_->ownsKey(event)) {
        // Accepting the event swallows the key, so the dialog's default ENTER and ESC handling
        // does not accept or reject the screen.
        event->accept();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

bool TFormKiegy::handleDialogKey(QKeyEvent* event) {
    // Returning false means the key is not handled here and goes on to the grid's editor instead
    // of the dialog.
    if (grid_->ownsKey(event)) return false;
    // ESC on the panel closes the panel.
    if (event->key() == Qt::Key_Escape && outstandingShown()) {
        hideOutstanding();
        return true;
    }
    return BaseDialog::handleDialogKey(event);
}

namespace invoicescreens {

void openSettlements(QWidget* parent, TUniSQLDatabase& db) {
    TFormKiegy form(db, parent);
    // Modal: the call returns once the screen has closed, and by then done has posted the pending
    // row and closed the grid's table.
    form.exec();
}

} // namespace invoicescreens
