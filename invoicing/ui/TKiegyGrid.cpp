#include "TKiegyGrid.h"

#include "Clock.h"
#include "DatabaseError.h"
#include "DateRules.h"
#include "PendingRowModel.h"
#include "Prompt.h"
#include "Settlements.h"
#include "TUniSQLTable.h"
#include "TdateEdit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kKey = QStringLiteral("SORSZAM");

} // namespace

/// The cell editors: a date in the date field (yyyy.mm.dd, typed digits fill it), every other
/// column as the text the grid shows. A value the model refuses is reported to the grid, which
/// keeps the row from being stored with it.
class KiegyDelegate : public QStyledItemDelegate {
public:
    KiegyDelegate(PendingRowModel* model, std::function<void(const QModelIndex&, const QString&, bool)> stored,
                  std::function<bool(QWidget*, const QKeyEvent*)> key, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), stored_(std::move(stored)), key_(std::move(key)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress && key_(editor, static_cast<QKeyEvent*>(event))) return true;
        // An editor the grid already let go (its rows were read again) has nothing to give.
        if (editor && event->type() == QEvent::FocusOut && !editor->isVisible()) return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const Field* f = model_->fieldOfColumn(index.column());
        if (f && (f->dataType() == FieldType::Date || f->dataType() == FieldType::DateTime)) {
            auto* d = new TdateEdit(parent);
            d->button()->hide(); // the calendar drops down with the Down key; the cell is narrow
            return d;
        }
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (f && f->dataType() == FieldType::String && f->size() > 0) e->setMaxLength(f->size());
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto* d = qobject_cast<TdateEdit*>(editor)) {
            d->setValue(QDate::fromString(text.left(10), QStringLiteral("yyyy.MM.dd")));
            d->selectAll();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(text);
            e->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QString text;
        if (auto* d = qobject_cast<TdateEdit*>(editor)) {
            const auto typed = daterules::readText(d->displayText(), clock_::today());
            // A date goes in its stored form; anything else as typed, for the model to refuse.
            if (typed.kind == daterules::TypedText::Valid) text = daterules::toText(typed.date);
            else if (typed.kind == daterules::TypedText::Invalid) text = d->displayText();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            text = e->text();
        }
        const QString before = index.data(Qt::DisplayRole).toString();
        if (text == before) return; // an editor closed on the text it opened with
        const bool ok = model->setData(index, text, Qt::EditRole);
        stored_(index, text, ok);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

private:
    PendingRowModel* model_;
    std::function<void(const QModelIndex&, const QString&, bool)> stored_;
    std::function<bool(QWidget*, const QKeyEvent*)> key_;
};

TKiegyGrid::TKiegyGrid(TUniSQLDatabase& db, QWidget* parent)
    : QWidget(parent), db_(db), table_(std::make_unique<TUniSQLTable>()), defaultDate_(clock_::today()) {
    setObjectName(QStringLiteral("TKiegyGrid"));
    table_->setDatabase(&db_);
    table_->Tablename = QStringLiteral("KIEGY");
    table_->IndexFields = QStringLiteral("DATUM,SZLASZAM");
    // The number is known before the row is sent, so that the row can be changed again at once.
    table_->AutoIncField = kKey;
    table_->OnNewRecord = [this](Dataset&) { setDefaults(); };
    table_->AfterPost = [this](Dataset& d) {
        if (all_) {
            const QDate posted = d.fieldByName(QStringLiteral("DATUM"))->asDate();
            if (posted.isValid()) defaultDate_ = posted;
        }
    };
    try {
        settlements::ensureTable(db_);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }

    grid_ = new PendingRowGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    model_ = new PendingRowModel(table_.get(), this);
    grid_->setModel(model_);
    delegate_ = new KiegyDelegate(
        model_, [this](const QModelIndex& index, const QString& text, bool ok) { cellStored(index, text, ok); },
        [this](QWidget* editor, const QKeyEvent* event) { return editorKey(editor, event); }, grid_);
    grid_->setItemDelegate(delegate_);
    model_->setColumnLabels({QStringLiteral("Számlaszám"), QStringLiteral("Dátum"), QStringLiteral("Összeg"),
                             QStringLiteral("Fiz.mód"), QStringLiteral("Napló"), QStringLiteral("Bizonylat")});
    // The key column stays hidden however often the rows are read again.
    auto hideKey = [this] {
        for (int c = 0; c < model_->columnCount(); ++c)
            if (Field* f = model_->fieldOfColumn(c)) grid_->setColumnHidden(c, f->name().compare(kKey, Qt::CaseInsensitive) == 0);
    };
    connect(model_, &QAbstractItemModel::modelReset, this, hideKey);
    connect(model_, &PendingRowModel::pendingEdited, this, [this] { touched_ = true; });
    grid_->installEventFilter(this);
    // Leaving the new row stores it.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (inserting() && model_->isPending(previous) && !model_->isPending(current)) postPending();
            });
    // ENTER in a cell of the new row stores the row (unless a value was just refused: the cell
    // is opened again for correction).
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache && inserting() && !refusedCell_.isValid())
                    postPending();
            });
    // A new row abandoned or stored takes its refused value with it.
    connect(table_.get(), &Dataset::stateChanged, this, [this] {
        if (!inserting()) refusedCell_ = QPersistentModelIndex();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

TKiegyGrid::~TKiegyGrid() {
    // The model goes with the widget; the table is closed first so that no signal reaches it.
    if (table_->active()) {
        if (table_->state() == DatasetState::Insert || table_->state() == DatasetState::Edit) table_->cancel();
        table_->close();
    }
}

TUniSQLTable& TKiegyGrid::table() const { return *table_; }

bool TKiegyGrid::inserting() const { return table_->state() == DatasetState::Insert; }

bool TKiegyGrid::editorOpen() const { return grid_->editing(); }

void TKiegyGrid::setInvoice(int number) {
    all_ = false;
    number_ = number;
    table_->Filter = QStringLiteral("SZLASZAM = ") + QString::number(number);
    table_->Filtered = true;
    open();
}

void TKiegyGrid::showAll() {
    all_ = true;
    table_->Filter.clear();
    table_->Filtered = false;
    open();
}

void TKiegyGrid::open() {
    if (table_->active()) table_->close();
    try {
        table_->open();
    } catch (const EDatabaseError&) {
        prompt::error(QStringLiteral("HIBA"), QStringLiteral("Hiba az adattábla megnyitása közben.") + table_->Tablename);
        return;
    }
    if (!table_->isEmpty()) grid_->setCurrentIndex(model_->index(0, 0));
}

void TKiegyGrid::closeTable() {
    if (!table_->active()) return;
    if (inserting() || table_->state() == DatasetState::Edit) table_->cancel();
    table_->close();
}

void TKiegyGrid::setDefaults() {
    touched_ = false;
    auto set = [this](const char* name, const QVariant& v) { table_->fieldByName(QString::fromLatin1(name))->setValue(v); };
    if (all_) {
        set("DATUM", defaultDate_);
        set("SZLASZAM", 0);
        set("NAPLO", QString());
    } else {
        set("DATUM", clock_::now().date());
        set("SZLASZAM", number_);
        set("NAPLO", QStringLiteral("F1"));
    }
    set("FIZMOD", QStringLiteral("B"));
    set("OSSZEG", 0.0);
    set("KIEGYBIZ", QString());
}

void TKiegyGrid::cellStored(const QModelIndex& index, const QString& text, bool ok) {
    if (!ok) ++refusals_;
    if (!model_->isPending(index)) return; // a stored row's refused change is put back by the model
    if (ok) {
        if (refusedCell_ == index) refusedCell_ = QPersistentModelIndex();
        return;
    }
    // The new row keeps the previous value of the cell, which the user did not mean: the row is
    // not stored while a refused value stands, and the cell opens again with what was typed.
    refusedCell_ = QPersistentModelIndex(index);
    refusedText_ = text;
    QTimer::singleShot(0, this, [this] { reopenRefused(); });
}

bool TKiegyGrid::editorKey(QWidget* editor, const QKeyEvent* event) {
    const int key = event->key();
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const QModelIndex cell = grid_->currentIndex();
    if (!cell.isValid() || !(tab || enter)) return false;
    const bool pending = model_->isPending(cell);
    if (enter && pending) return false; // ENTER in the new row stores it (closeEditor above)

    // The cell is taken here. Storing a cell of a stored row reads the rows again, which closes
    // every editor: the grid's own move to the next cell would find none and leave the row.
    const int column = cell.column();
    const int refusalsBefore = refusals_;
    emit delegate_->commitData(editor);
    if (editor->isVisible()) emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int row = pending ? (inserting() ? model_->pendingRow() : -1) : model_->rowOfRecNo(table_->recNo());
    if (row < 0) return true;
    auto stayOn = [this](const QModelIndex& index) {
        posting_ = true; // a move inside the row is no leaving of it
        grid_->setCurrentIndex(index);
        posting_ = false;
        grid_->setFocus();
    };
    if (refusals_ != refusalsBefore || enter) {
        // A refused value: the new row's cell opens again (cellStored); a stored row's keeps its
        // old value and the cell stays current.
        if (!refusedCell_.isValid()) stayOn(model_->index(row, column));
        return true;
    }
    // Tab and Shift+Tab walk the row's shown columns in order.
    const int step = (key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier)) ? -1 : 1;
    int next = column + step;
    while (next >= 0 && next < model_->columnCount() && grid_->isColumnHidden(next)) next += step;
    if (next < 0 || next >= model_->columnCount()) {
        stayOn(model_->index(row, column));
        if (pending && step > 0) postPending(); // Tab from the last column stores the new row
        return true;
    }
    const QModelIndex target = model_->index(row, next);
    stayOn(target);
    grid_->edit(target);
    return true;
}

void TKiegyGrid::reopenRefused() {
    if (!refusedCell_.isValid() || !grid_->isVisible()) return;
    const QModelIndex cell = refusedCell_;
    posting_ = true; // moving onto the cell is no leaving of the row
    grid_->setCurrentIndex(cell);
    posting_ = false;
    grid_->setFocus();
    grid_->edit(cell);
    if (auto* e = qobject_cast<QLineEdit*>(grid_->indexWidget(cell) ? grid_->indexWidget(cell) : QApplication::focusWidget())) {
        e->setText(refusedText_);
        e->selectAll();
    }
}

bool TKiegyGrid::postPending() {
    if (!table_->active() || posting_) return true;
    const int refusalsBefore = refusals_;
    if (editorOpen()) {
        // The cell being typed in is taken first (moving off it commits it).
        posting_ = true;
        grid_->setCurrentIndex(QModelIndex());
        posting_ = false;
    }
    if (inserting() && refusedCell_.isValid() && refusals_ != refusalsBefore) {
        // Just refused, with its own message.
        QTimer::singleShot(0, this, [this] { reopenRefused(); });
        return false;
    }
    if (inserting() && refusedCell_.isValid()) {
        const QString column = model_->headerData(refusedCell_.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        prompt::error(QStringLiteral("Hibás kitöltés"),
                      QStringLiteral("A(z) \"") + column + QStringLiteral("\" oszlop értéke hibás (") + refusedText_ +
                          QStringLiteral("), a sor nincs tárolva. Javítsa, vagy ESC-kel hagyja el a sort."));
        QTimer::singleShot(0, this, [this] { reopenRefused(); });
        return false;
    }
    if (inserting() && !touched_) {
        // Nothing typed: the defaults alone are no settlement.
        table_->cancel();
        return true;
    }
    if (!inserting() && table_->state() != DatasetState::Edit) return true;
    try {
        table_->post();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    const int row = model_->rowOfRecNo(table_->recNo());
    if (row >= 0) grid_->setCurrentIndex(model_->index(row, 0));
    return true;
}

void TKiegyGrid::startInsert() {
    grid_->startInsert();
}

void TKiegyGrid::deleteCurrent() {
    if (!table_->active()) return;
    if (inserting()) {
        table_->cancel();
        return;
    }
    if (table_->isEmpty() || !grid_->currentIndex().isValid()) return;
    if (!prompt::question(QStringLiteral("Törlés"), QStringLiteral("Törölni akarja ezt az adatot?"), false)) return;
    const int row = grid_->currentIndex().row();
    try {
        grid_->syncTable();
        table_->deleteRecord();
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(qMin(row, model_->rowCount() - 1), 0));
}

bool TKiegyGrid::ownsKey(const QKeyEvent* event) const {
    const int key = event->key();
    if (editorOpen()) return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    QWidget* focus = QApplication::focusWidget();
    if (!isVisible() || !(focus == grid_ || grid_->isAncestorOf(focus))) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    return key == Qt::Key_Escape && inserting();
}

bool TKiegyGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress && !editorOpen()) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert: startInsert(); return true;
        case Qt::Key_Delete: deleteCurrent(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (inserting()) postPending();
            else if (grid_->currentIndex().isValid()) grid_->edit(grid_->currentIndex());
            return true;
        case Qt::Key_Escape:
            if (inserting()) {
                table_->cancel();
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
