/*
 * Lists the invoice report queue in a read-only grid and lets the user resend one entry. refresh()
 * rebuilds entries_ and the item model together, so model row i always shows entries_[i].
 * selected() relies on this to map the grid's current row straight back to an entry. Row changes
 * call showSelected(), which fills the message pane and enables resending. resendSelected() asks
 * the queue to take the entry back, wakes the sender and refreshes.
 */
#include "TFormNavSor.h"

#include "BrowseGrid.h"
#include "DatabaseError.h"
#include "Prompt.h"
#include "Translation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const kColumns[] = {"Számla szám", "Művelet", "Állapot", "Próbák", "Következő próba", "Tranzakció azonosító",
                                "Utolsó változás"};

// An invalid time, such as a next try that was never set, shows as an empty cell.
QString shownTime(const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) : QString(); }

// Not auto-default, so none of the buttons becomes the dialog's default button and Enter does not
// press it.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFormNavSor::TFormNavSor(TUniSQLDatabase& db, QWidget* parent) : BaseDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TFormNavSor"));
    setWindowTitle(QStringLiteral("NAV adatszolgáltatás"));
    setHelpTopic(QStringLiteral("navsor"));

    model_ = new QStandardItemModel(0, int(std::size(kColumns)), this);
    QStringList labels;
    for (const char* c : kColumns) labels << translation::text(QString::fromUtf8(c));
    model_->setHorizontalHeaderLabels(labels);
    grid_ = makeBrowseGrid(this);
    grid_->setObjectName(QStringLiteral("GridNavSor"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Row changes by mouse or keyboard keep the message pane and the resend button in step with
    // the selection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showSelected(); });

    auto* messagesLabel = new QLabel(QStringLiteral("A NAV üzenetei:"), this);
    messagesLabel->setObjectName(QStringLiteral("LabelUzenetek"));
    messages_ = new QPlainTextEdit(this);
    messages_->setObjectName(QStringLiteral("MemoUzenetek"));
    messages_->setReadOnly(true);
    messages_->setMaximumHeight(140);
    messagesLabel->setBuddy(messages_);

    resend_ = button(this, "BtnUjrakuldes", QStringLiteral("Újraküldés"));
    auto* refreshButton = button(this, "BtnFrissites", QStringLiteral("&Frissítés"));
    auto* close = button(this, "BtnBezaras", QStringLiteral("&Bezárás"));
    connect(resend_, &QPushButton::clicked, this, [this] { resendSelected(); });
    connect(refreshButton, &QPushButton::clicked, this, &TFormNavSor::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resend_);
    buttons->addWidget(refreshButton);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(messagesLabel);
    layout->addWidget(messages_);
    layout->addLayout(buttons);
    resize(860, 480);

    // A failure here is only reported. refresh() still runs and shows its own error if the queue
    // cannot be read.
    try {
        reportqueue::ensureTable(db_);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    refresh();
    grid_->setFocus();
}

// The pointer is valid only until the next refresh(), which replaces entries_. With no current
// row, or a row beyond entries_, the result is nullptr.
const reportqueue::Entry* TFormNavSor::selected() const {
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < entries_.size() ? &entries_[row] : nullptr;
}

void TFormNavSor::refresh() {
    // The selected entry's id, or 0 when nothing is selected, so the same entry can be found again
    // in the new list.
    const qint64 keep = selected() ? selected()->id : 0;
    try {
        entries_ = reportqueue::list(db_);
    } catch (const EDatabaseError& e) {
        entries_.clear();
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    model_->removeRows(0, model_->rowCount());
    // Defaults to the first row and is replaced by the kept entry's new position when its id is
    // still listed. An empty queue gives -1, which leaves no current row.
    int current = entries_.isEmpty() ? -1 : 0;
    for (int i = 0; i < entries_.size(); ++i) {
        const reportqueue::Entry& e = entries_[i];
        if (e.id == keep) current = i;
        // Only waiting entries show a next try; every other state leaves that cell empty.
        const bool waits = e.state == reportqueue::State::Waiting || e.state == reportqueue::State::Retry;
        QList<QStandardItem*> row{new QStandardItem(QString::number(e.invoiceNumber)),
                                  new QStandardItem(e.operation),
                                  new QStandardItem(translation::text(reportqueue::stateText(e.state))),
                                  new QStandardItem(QString::number(e.tries)),
                                  new QStandardItem(waits ? shownTime(e.nextTry) : QString()),
                                  new QStandardItem(e.transactionId),
                                  new QStandardItem(shownTime(e.changed))};
        row[0]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(row);
    }
    grid_->resizeColumnsToContents();
    if (current >= 0) grid_->setCurrentIndex(model_->index(current, 0));
    showSelected();
}

void TFormNavSor::showSelected() {
    const reportqueue::Entry* e = selected();
    messages_->setPlainText(e ? e->messages : QString());
    // Only refused entries and those waiting for a retry can be resent. Any other state, or no
    // selection, disables the button.
    resend_->setEnabled(e && (e->state == reportqueue::State::Refused || e->state == reportqueue::State::Retry));
}

bool TFormNavSor::resendSelected() {
    const reportqueue::Entry* e = selected();
    if (!e) return false;
    // Copied as values because e points into entries_, which the refresh() calls below replace.
    const qint64 id = e->id;
    const qint64 number = e->invoiceNumber;
    bool done = false;
    try {
        done = reportqueue::resend(db_, id);
    } catch (const EDatabaseError& err) {
        prompt::error(QStringLiteral("HIBA!"), err.message());
        return false;
    }
    // The queue did not take the entry back; the refresh shows the entry's current state.
    if (!done) {
        prompt::error(QStringLiteral("HIBA!"),
                      QStringLiteral("A(z) %1 számú számla adatszolgáltatása nem küldhető újra: csak elutasított vagy "
                                     "újrapróbálásra váró adatszolgáltatás küldhető újra.")
                          .arg(number));
        refresh();
        return false;
    }
    // The program's sender, woken to take it at once (the hook it installs for new entries).
    reportqueue::notifyQueued(number);
    refresh();
    grid_->setFocus();
    return true;
}
