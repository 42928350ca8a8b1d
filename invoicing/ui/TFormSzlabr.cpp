/*
 * Implements the invoice browser: a grid over the header table in number or partner-name order,
 * with the deduction table kept open beside it, plus the buttons and keys that start each invoice
 * action. An action checks that the table is open and in browse state, goes through InvoiceEntry
 * for numbering and copying, opens the header screen through invoicescreens::editHeader with a
 * save callback, and then reopens on the invoice it should show. Reopening is the shared tail of
 * every action: reopenOn closes and reopens both tables, seeks the number, relabels the columns
 * and resyncs the grid and the read-only fields. The grid model adds a NAV column, read from the
 * reporting queue a batch of rows at a time.
 */
#include "TFormSzlabr.h"

#include "AppContext.h"
#include "BrowseCursor.h"
#include "BrowseGrid.h"
#include "Clock.h"
#include "CodeTables.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "InvoiceCopy.h"
#include "InvoiceEntry.h"
#include "InvoiceScreens.h"
#include "InvoiceUi.h"
#include "Numbering.h"
#include "Prompt.h"
#include "ReopenCode.h"
#include "ReportQueue.h"
#include "Settlements.h"
#include "SqlSteps.h"
#include "TAfak.h"
#include "TFormDB.h"
#include "TFormKeres.h"
#include "TUniSQLQuery.h"
#include "ToszlopKezelo.h"
#include "Translation.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_map>

namespace {

// The two index orders the grid can show. kNameOrder sorts by partner name regardless of case,
// then by number.
const QString kNumberOrder = QStringLiteral("SZLASZAM");
const QString kNameOrder = QStringLiteral("upper(PNEV1),SZLASZAM");
// The grid columns whose header click switches the order. They must sit where SZLASZAM and PNEV1
// stand among the table's columns, titled "Számla szám" and "Partner név 1".
constexpr int kNumberColumn = 1;
constexpr int kNameColumn = 3;
constexpr int kFixedColumns = 30;

// Labels for the first kFixedColumns columns, applied by position and not by field name. A table
// whose first 30 columns come in another order gets titles that do not match them.
const char* const kLabelsByPosition[kFixedColumns] = {
    "Számla jelleg", "Számla szám", "Partner kód",  "Partner név 1", "Partner név 2",  "Irszám",
    "Város",         "Cím",         "Adószám",      "Bank",          "Fiz.mód",        "Jóváírás",
    "Szla.kelte",    "Szla.hat.idő", "Szla.telj.",  "Nettó",         "Bruttó",         "0 %",
    "12 %",          "25 %",        "Tárgyi mentes", "Nem ÁFA-s",    "Storno",         "Közlemény 1",
    "Közlemény 2",   "Közlemény 3", "Megjegyzés",   "Szla.kategória", "Pénznem",       "Gép szám"};

// The columns whose stored code data() replaces with the word from displayText. The name passed in
// must already be upper case.
bool isDisplayedColumn(const QString& upperName) {
    return upperName == QLatin1String("SZLAJEL") || upperName == QLatin1String("JOVAIRAS") ||
           upperName == QLatin1String("STORNOKOD") || upperName == QLatin1String("STORNO");
}

// Invoices whose reporting state one query reads when a row without a known state is shown.
constexpr int kStateBatch = 200;

/// The header rows with the state columns shown by their texts (translated), and after the
/// table's columns the reporting state "NAV" of each invoice (empty without a queue entry).
class InvoiceGridModel : public DatasetModel {
public:
    InvoiceGridModel(Dataset* dataset, TUniSQLDatabase* db, QObject* parent) : DatasetModel(dataset, parent), db_(db) {}

    /// The states are read again when rows are shown next (the table was reopened or changed).
    void forgetStates() {
        states_.clear();
        noQueue_ = false;
    }
    int navColumn() const { return DatasetModel::columnCount(); }

    int columnCount(const QModelIndex& parent = {}) const override {
        const int n = DatasetModel::columnCount(parent);
        // The NAV column is added only when the dataset has columns, so a closed table shows an
        // empty grid rather than one lone column.
        return n > 0 ? n + 1 : 0;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && section == navColumn() && role == Qt::DisplayRole)
            return QStringLiteral("NAV");
        return DatasetModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // The NAV column is enabled and selectable but not editable; setData below refuses it as
        // well.
        if (index.isValid() && index.column() == navColumn()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return DatasetModel::flags(index);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (index.isValid() && index.column() == navColumn()) return false;
        return DatasetModel::setData(index, value, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && index.column() == navColumn()) {
            if (role != Qt::DisplayRole) return {};
            const QString code = stateCode(index.row());
            // An empty code (no queue entry) shows empty. Any other code is mapped to a state, and
            // that state's text is translated.
            return code.isEmpty() ? QString() : translation::text(reportqueue::stateText(reportqueue::stateFromCode(code)));
        }
        // Only the display text and alignment of the four state columns are changed here. Every
        // other role and every other column is left to the base model.
        if ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole) || !index.isValid())
            return DatasetModel::data(index, role);
        const Field* f = fieldOfColumn(index.column());
        if (!f) return DatasetModel::data(index, role);
        const QString name = f->name().toUpper();
        if (!isDisplayedColumn(name)) return DatasetModel::data(index, role);
        // The state of SZLAJEL is a number, but what it shows is a word.
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        const QVariant v = DatasetModel::data(index, Qt::EditRole);
        QString stornoCode;
        if (name == QLatin1String("JOVAIRAS")) {
            if (const Field* sk = dataset()->findField(QStringLiteral("STORNOKOD")))
                stornoCode = dataset()->peekValue(recNoOfRow(index.row()) - 1, *sk).toString();
        }
        const QString text = TFormSzlabr::displayText(name, v.toString(), stornoCode);
        // Empty stays empty instead of being passed to translation.
        return text.isEmpty() ? QString() : translation::text(text);
    }

private:
    qint64 numberOfRow(int row) const {
        const Field* f = dataset()->findField(QStringLiteral("SZLASZAM"));
        const int recNo = recNoOfRow(row);
        // Gives 0 for a row without a record or a table without SZLASZAM, and stateCode reads 0 as
        // no invoice.
        return f && recNo > 0 ? dataset()->peekValue(recNo - 1, *f).toLongLong() : 0;
    }

    /// The stored state code of the row's invoice; read with the states of the rows after it.
    QString stateCode(int row) const {
        const qint64 number = numberOfRow(row);
        if (number == 0) return {};
        // A number already asked for returns its stored state straight away, or empty when the
        // queue had none.
        if (const auto it = states_.find(number); it != states_.end()) return it->second;
        QStringList numbers;
        // Collects up to kStateBatch uncached numbers, starting at this row, and marks each one
        // empty first, so a number missing from the query result is not asked about again. For
        // example, the first display of row 0 in a table of 1000 rows reads rows 0 to 199 in one
        // query.
        for (int r = row; r < rowCount() && numbers.size() < kStateBatch; ++r) {
            const qint64 n = numberOfRow(r);
            if (n != 0 && !states_.count(n)) {
                states_[n] = QString();
                numbers << QString::number(n);
            }
        }
        // A company database without the queue yet has no states to show.
        if (noQueue_ || !db_ || !db_->Connected()) return {};
        try {
            TUniSQLQuery q;
            q.setDatabase(db_);
            // Through the queue's own index on the invoice number: the header table is not read
            // again (it need not have an index of its own).
            q.setSQL(QStringLiteral("select distinct N.SZLASZAM, %1 from NAVSOR N where N.SZLASZAM in (%2)")
                         .arg(reportqueue::latestStateSql(QStringLiteral("N.SZLASZAM")), numbers.join(QLatin1Char(','))));
            q.open();
            for (q.first(); !q.eof(); q.next())
                if (!q.field(1)->isNull()) states_[q.field(0)->value().toLongLong()] = q.field(1)->asString().trimmed();
            q.close();
        } catch (const EDatabaseError&) {
            // A database error, such as the queue table not existing, switches off every later
            // query until forgetStates resets noQueue_.
            noQueue_ = true;
        }
        // The entry for `number` exists by now, because the loop above starts at this very row and
        // marked it before the query ran.
        return states_[number];
    }

    TUniSQLDatabase* db_;
    mutable std::unordered_map<qint64, QString> states_;
    mutable bool noQueue_ = false;
};

// Formats through Field::formatValue by the field's data type, so a date shows the way the field
// itself formats it.
QString shownText(const Field* f) { return f ? Field::formatValue(f->dataType(), f->value()) : QString(); }

} // namespace

// context.formDB must not be null, because it is dereferenced here and kept as a reference.
TFormSzlabr::TFormSzlabr(StartUpResult& context, QWidget* parent)
    : BaseDialog(parent), ctx_(context), formDB_(*context.formDB) {
    build();
}

// Takes the application context, so appContext() must be set before the browser is built.
TFormSzlabr::TFormSzlabr(QWidget* parent) : TFormSzlabr(*appContext(), parent) {}

TFormSzlabr::~TFormSzlabr() {
    // The layout keeper saves the grid while it still has its columns; the tables are closed
    // before this window's handlers go away.
    delete keeper_;
    keeper_ = nullptr;
    // Disconnecting first keeps close() from running this window's datasetReset and dataModified
    // handlers while the window is being destroyed.
    disconnect(&table_, nullptr, this, nullptr);
    if (table_.active()) table_.close();
    if (levonas_.active()) levonas_.close();
}

QStringList TFormSzlabr::columnLabels(Order order, const QStringList& fieldNames, TAfak& afak) {
    // BuildUnion runs first so that Active() lists the VAT columns matched by name below.
    afak.BuildUnion();
    QStringList labels;
    labels.reserve(fieldNames.size());
    for (int i = 0; i < fieldNames.size(); ++i) {
        // Positions below 30 take the fixed labels, whatever the field there is called.
        if (i < kFixedColumns) {
            labels << QString::fromUtf8(kLabelsByPosition[i]);
            continue;
        }
        const QString name = fieldNames[i].toUpper();
        QString label;
        if (name == QLatin1String("EUADOSZ")) label = QStringLiteral("EU. adószám");
        else if (name == QLatin1String("PNZBSZ")) label = QStringLiteral("Pnz.biz");
        else if (name == QLatin1String("PNZBSZPER")) label = QStringLiteral("Pnz.biz/");
        else if (name == QLatin1String("STORNOKOD")) label = QStringLiteral("Stornó kód       ");
        else if (name == QLatin1String("KAPCSBIZ")) label = QStringLiteral("Kapcs.biz.");
        else if (name == QLatin1String("FLAGS")) label = fieldNames[i];
        else {
            for (const TAfa* e : afak.Active())
                if (e->column.compare(name, Qt::CaseInsensitive) == 0) {
                    label = e->columnLabel;
                    break;
                }
            // A column that is neither known by name nor a VAT column is titled "Infó".
            if (label.isEmpty()) label = QStringLiteral("Infó");
        }
        labels << label;
    }
    // The column the grid is ordered by gets a trailing "*" in its title. The size checks skip
    // this when the field list is too short to have that column.
    if (order == Order::Number && labels.size() > kNumberColumn) labels[kNumberColumn] = QStringLiteral("Szla.szám *");
    if (order == Order::Name && labels.size() > kNameColumn) labels[kNameColumn] = QStringLiteral("Partner név *");
    return labels;
}

QString TFormSzlabr::displayText(const QString& column, const QString& value, const QString& stornoCode) {
    const QString c = column.toUpper();
    const QString v = value.trimmed();
    // SZLAJEL "1" reads as a final invoice and "0" as a draft. Any other value is shown exactly as
    // stored, untrimmed.
    if (c == QLatin1String("SZLAJEL")) {
        if (v == QLatin1String("1")) return QStringLiteral("Számla");
        if (v == QLatin1String("0")) return QStringLiteral("Tervezet");
        return value;
    }
    // JOVAIRAS "T" alone marks a storno; otherwise STORNOKOD decides. For example, JOVAIRAS "F"
    // with code "2" gives "STORNÓZOTT", and with code "0" gives empty.
    if (c == QLatin1String("JOVAIRAS")) {
        if (v == QLatin1String("T")) return QStringLiteral("STORNOZÓ");
        const QString code = stornoCode.trimmed();
        if (code == QLatin1String("1")) return QStringLiteral("STORNOZÓ");
        if (code == QLatin1String("2")) return QStringLiteral("STORNÓZOTT");
        if (code == QLatin1String("3")) return QStringLiteral("STORNÓZÓ");
        return QString();
    }
    if (c == QLatin1String("STORNOKOD")) {
        if (v == QLatin1String("0")) return QStringLiteral("---");
        // STORNOKOD codes "1" and "3" show the same word. Code "0" shows "---", and an unknown
        // code shows as stored.
        if (v == QLatin1String("1") || v == QLatin1String("3")) return QStringLiteral("STORNÓZÓ");
        if (v == QLatin1String("2")) return QStringLiteral("STORNÓZOTT");
        return value;
    }
    // STORNO shows a word only for "T"; any other value shows empty.
    if (c == QLatin1String("STORNO")) return v == QLatin1String("T") ? QStringLiteral("STORNO") : QString();
    return value;
}

void TFormSzlabr::build() {
    setObjectName(QStringLiteral("TFormSzlabr"));
    setWindowTitle(QStringLiteral("Számla adatok böngésző"));
    setHelpTopic(QStringLiteral("szamlak"));

    // Both tables use the data window's DB1 and its configured table names. The deductions are
    // ordered by invoice and then by line.
    table_.setDatabase(&formDB_.DB1);
    table_.Tablename = formDB_.szlafej;
    table_.IndexFields = kNumberOrder;
    levonas_.setDatabase(&formDB_.DB1);
    levonas_.Tablename = formDB_.levonas;
    levonas_.IndexFields = QStringLiteral("SZLASZAM,SORSZAM");

    // Connected before the model's own handler: the labels stand when the grid's columns are
    // built (and fitted to their titles) at an opening.
    connect(&table_, &Dataset::datasetReset, this, [this] {
        // The cached NAV states are dropped on a reset and on any modification, so the shown rows
        // read the queue again.
        if (model_) static_cast<InvoiceGridModel*>(model_)->forgetStates();
        if (table_.active() && model_) relabel();
    });
    connect(&table_, &Dataset::dataModified, this, [this] {
        if (model_) static_cast<InvoiceGridModel*>(model_)->forgetStates();
    });
    model_ = new InvoiceGridModel(&table_, &formDB_.DB1, this);
    grid_ = makeBrowseGrid(this);
    grid_->setModel(model_);
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setSectionsClickable(true);
    // ToszlopKezelo keeps the grid's column layout, using the context's program folder when it is
    // set and programFolder() otherwise.
    keeper_ = new ToszlopKezelo(this, grid_, ctx_.programFolder.isEmpty() ? programFolder() : ctx_.programFolder);
    // cursor_ ties the table's current record to the grid's current row. The connections below
    // keep the two in step in both directions.
    cursor_.attach(table_, *model_, *grid_);

    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == kNumberColumn) setOrder(Order::Number);
        else if (column == kNameColumn) setOrder(Order::Name);
    });
    // Selecting a row in the grid moves the table, while a scroll of the table moves the grid and
    // refreshes the fields below it.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { cursor_.syncTableToGrid(); });
    connect(&table_, &Dataset::scrolled, this, [this] {
        cursor_.syncGridToTable();
        updateFieldsBelow();
    });
    connect(&table_, &Dataset::dataModified, this, [this] { updateFieldsBelow(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        cursor_.syncGridToTable();
        updateFieldsBelow();
    });

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnNumber_ = button("BtnSzamSorrend", QStringLiteral("S&zla.szám sorrend"));
    btnName_ = button("BtnNevSorrend", QStringLiteral("&Név sorrend"));
    btnRemember_ = button("BtnMegjegyez", QStringLiteral("Megjegyez"));
    btnPaste_ = button("BtnBeilleszt", QStringLiteral("Beilleszt"));
    btnView_ = button("BtnLekerdez", QStringLiteral("&Lekérdez"));
    btnFinalise_ = button("BtnVeglegesit", QStringLiteral("&Véglegesit"));
    btnStorno_ = button("BtnStorno", QStringLiteral("&Stornó"));
    btnModify_ = button("BtnModosit", QStringLiteral("F4 &Módosítás"));
    btnAdd_ = button("BtnFelvitel", QStringLiteral("&Insert Felvitel"));
    btnPrint_ = button("BtnNyomtat", QStringLiteral("N&yomtat"));
    btnSearch_ = button("BtnKereses", QStringLiteral("K&eresés"));
    btnEnvelope_ = button("BtnBoritek", QStringLiteral("&Boriték"));
    btnRefresh_ = button("BtnFrissites", QStringLiteral("&Frissités"));
    btnExit_ = button("BtnKilep", QStringLiteral("&Kilép"));
    btnChoose_ = button("BtnValaszt", QStringLiteral("&Választ"));
    connect(btnNumber_, &QPushButton::clicked, this, [this] { setOrder(Order::Number); });
    connect(btnName_, &QPushButton::clicked, this, [this] { setOrder(Order::Name); });
    connect(btnRemember_, &QPushButton::clicked, this, &TFormSzlabr::rememberInvoice);
    connect(btnPaste_, &QPushButton::clicked, this, &TFormSzlabr::pasteInvoice);
    connect(btnView_, &QPushButton::clicked, this, &TFormSzlabr::viewInvoice);
    connect(btnFinalise_, &QPushButton::clicked, this, &TFormSzlabr::finalise);
    connect(btnStorno_, &QPushButton::clicked, this, &TFormSzlabr::storno);
    connect(btnModify_, &QPushButton::clicked, this, &TFormSzlabr::modifyInvoice);
    connect(btnAdd_, &QPushButton::clicked, this, &TFormSzlabr::newInvoice);
    connect(btnSearch_, &QPushButton::clicked, this, &TFormSzlabr::search);
    connect(btnRefresh_, &QPushButton::clicked, this, &TFormSzlabr::refresh);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnChoose_, &QPushButton::clicked, this, &TFormSzlabr::choose);
    connect(btnPrint_, &QPushButton::clicked, this, &TFormSzlabr::printInvoice);
    connect(btnEnvelope_, &QPushButton::clicked, this, &TFormSzlabr::printEnvelope);
    // The print and envelope buttons follow the installed hooks. Paste waits for a remembered
    // invoice, and choose stays off until setChooseMode(true).
    updatePrintButtons();
    btnPaste_->setEnabled(false);
    setChooseMode(false);

    // The current invoice's issue date, gross total and marks, read-only below the grid.
    auto field = [this](const char* name, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setFixedWidth(width);
        return e;
    };
    edKelt_ = field("DBEditKelt", 90);
    edBrutto_ = field("DBEditBrutto", 130);
    edBrutto_->setAlignment(Qt::AlignRight);
    edJovairas_ = field("DBEditJovairas", 110);
    edStorno_ = field("DBEditStorno", 80);
    auto* below = new QHBoxLayout;
    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    below->addWidget(label("LabelKelt", QStringLiteral("Szla.kelte:")));
    below->addWidget(edKelt_);
    below->addSpacing(12);
    below->addWidget(label("LabelBrutto", QStringLiteral("Bruttó:")));
    below->addWidget(edBrutto_);
    below->addSpacing(12);
    below->addWidget(label("LabelJovairas", QStringLiteral("Jóváírás:")));
    below->addWidget(edJovairas_);
    below->addSpacing(12);
    below->addWidget(label("LabelStorno", QStringLiteral("Storno:")));
    below->addWidget(edStorno_);
    below->addStretch();

    auto* buttons = new QGridLayout;
    const QList<QPushButton*> row1{btnNumber_, btnName_, btnRemember_, btnPaste_, btnView_, btnFinalise_, btnStorno_, btnChoose_};
    const QList<QPushButton*> row2{btnModify_, btnAdd_, btnPrint_, btnSearch_, btnEnvelope_, btnRefresh_, btnExit_};
    for (int i = 0; i < row1.size(); ++i) buttons->addWidget(row1[i], 0, i);
    for (int i = 0; i < row2.size(); ++i) buttons->addWidget(row2[i], 1, i);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(below);
    layout->addLayout(buttons);
    resize(1000, 600);
}

TFormKeres& TFormSzlabr::searchDialog() {
    // Created once with this window as its parent and reused for every search, in either order.
    if (!keres_) keres_ = new TFormKeres(this);
    return *keres_;
}

void TFormSzlabr::setChooseMode(bool on) {
    choose_ = on;
    btnChoose_->setEnabled(on);
}

void TFormSzlabr::prepareOpening(Start start) {
    // cancel before close drops any unposted edit left from an earlier opening.
    if (table_.active()) {
        table_.cancel();
        table_.close();
    }
    start_ = start;
    // Every opening starts in number order, and chosen_ 0 means nothing has been chosen yet.
    order_ = Order::Number;
    table_.IndexFields = kNumberOrder;
    // "Beilleszt" waits for a "Megjegyez" of this opening.
    btnPaste_->setEnabled(false);
    chosen_ = 0;
    updatePrintButtons();
}

void TFormSzlabr::updatePrintButtons() {
    // Printing is the printing subsystem's: without its hooks the buttons stay off.
    btnPrint_->setEnabled(bool(invoicescreens::hooks().print));
    btnEnvelope_->setEnabled(bool(invoicescreens::hooks().envelope));
}

void TFormSzlabr::printInvoice() {
    const auto& print = invoicescreens::hooks().print;
    // Does nothing when the hook is missing, there is no row, or the table is not in browse state.
    if (!print || !hasRow() || table_.state() != DatasetState::Browse) return;
    print(this, currentNumber());
    grid_->setFocus();
}

void TFormSzlabr::printEnvelope() {
    const auto& envelope = invoicescreens::hooks().envelope;
    if (!envelope || !hasRow() || table_.state() != DatasetState::Browse) return;
    envelope(this, currentNumber());
    grid_->setFocus();
}

int TFormSzlabr::execFrom(Start start) {
    // The state is reset before the modal loop starts; showEvent then opens the table according to
    // `start`.
    prepareOpening(start);
    return exec();
}

void TFormSzlabr::relabel() {
    QStringList names;
    for (const auto& f : table_.fields()) names << f->name();
    // Uses the field names of the open table, so the table must be active. The current order
    // decides which column gets the "*".
    model_->setColumnLabels(columnLabels(order_, names, *ctx_.afak));
}

void TFormSzlabr::updateFieldsBelow() {
    // On a closed or empty table the four fields are cleared, so they never show a previous
    // invoice.
    if (!table_.active() || table_.isEmpty()) {
        for (QLineEdit* e : {edKelt_, edBrutto_, edJovairas_, edStorno_}) e->clear();
        return;
    }
    edKelt_->setText(shownText(table_.findField(QStringLiteral("SZLAKELT"))));
    const Field* gross = table_.findField(QStringLiteral("SZBRUTTO"));
    edBrutto_->setText(gross ? invoiceui::formatAmount(gross->asFloat()) : QString());
    const Field* sk = table_.findField(QStringLiteral("STORNOKOD"));
    const Field* jov = table_.findField(QStringLiteral("JOVAIRAS"));
    const Field* st = table_.findField(QStringLiteral("STORNO"));
    // JOVAIRAS gets STORNOKOD as its second input, the same way the grid shows it.
    const QString jovText = jov ? displayText(QStringLiteral("JOVAIRAS"), jov->asString(), sk ? sk->asString() : QString()) : QString();
    const QString stText = st ? displayText(QStringLiteral("STORNO"), st->asString()) : QString();
    edJovairas_->setText(jovText.isEmpty() ? QString() : translation::text(jovText));
    edStorno_->setText(stText.isEmpty() ? QString() : translation::text(stText));
}

bool TFormSzlabr::hasRow() { return table_.active() && !table_.isEmpty(); }

int TFormSzlabr::currentNumber() {
    // Gives 0 when there is no row or no SZLASZAM column, and reopenOn reads 0 as "go to the first
    // row".
    if (!hasRow()) return 0;
    const Field* f = table_.findField(QStringLiteral("SZLASZAM"));
    return f ? f->asInteger() : 0;
}

bool TFormSzlabr::openTable() {
    // An open table is left exactly as it is, order and position included.
    if (table_.active()) return true;
    table_.IndexFields = order_ == Order::Number ? kNumberOrder : kNameOrder;
    if (!formDB_.openTable(table_)) return false;
    // A failure to open the deduction table does not stop the browser from opening.
    if (!levonas_.active()) formDB_.openTable(levonas_);
    // Starts on the last invoice when the start mode or SZLABRLAST asks for it, and on the first
    // otherwise.
    const bool last = start_ == Start::Last || isYes(ctx_.ini.SZLABRLAST);
    if (last) table_.last();
    else table_.first();
    relabel();
    cursor_.syncGridToTable();
    updateFieldsBelow();
    return true;
}

void TFormSzlabr::showEvent(QShowEvent* event) {
    BaseDialog::showEvent(event);
    // activations_ is reset, so the window activation that follows this show does not reopen the
    // table.
    activations_ = 0;
    openTable();
    grid_->setFocus();
    if (start_ == Start::NewInvoice) {
        start_ = Start::Configured;
        // Deferred through a zero timer, so the new invoice starts once the window is up. start_
        // is reset first, so a later show does not start another one.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) newInvoice();
        });
    }
}

bool TFormSzlabr::event(QEvent* e) {
    // activations_ counts from the show: the first activation is the window's own, and only later
    // ones reopen. An action that is running (busy_ above zero) or an unposted edit also leaves
    // the table as it is.
    if (e->type() == QEvent::WindowActivate) {
        // Coming back from another window: what was done there shows at once.
        if (activations_++ > 0 && busy_ == 0 && table_.active() && table_.state() == DatasetState::Browse)
            reopenOnCurrent();
    }
    return BaseDialog::event(e);
}

void TFormSzlabr::done(int result) {
    // Pending edits in both tables are cancelled before the tables close, so leaving the browser
    // never posts a half-typed row.
    if (table_.active()) {
        table_.cancel();
        table_.close();
    }
    if (levonas_.active()) {
        levonas_.cancel();
        levonas_.close();
    }
    BaseDialog::done(result);
}

// Closes the header table and opens it again in the current order, then seeks `number`; 0, or a
// number not found, lands on the first row. If the header cannot be opened, the method returns
// with the header closed and the deduction table as it was.
void TFormSzlabr::reopenOn(int number) {
    if (table_.active()) {
        table_.cancel();
        table_.close();
    }
    table_.IndexFields = order_ == Order::Number ? kNumberOrder : kNameOrder;
    if (!formDB_.openTable(table_)) return;
    // The deduction table is reopened too, so it shows rows written meanwhile by other screens.
    if (levonas_.active()) {
        levonas_.cancel();
        levonas_.close();
    }
    formDB_.openTable(levonas_);
    if (number == 0 || !moveToNumber(number)) table_.first();
    relabel();
    cursor_.syncGridToTable();
    updateFieldsBelow();
}

void TFormSzlabr::reopenOnCurrent() { reopenOn(currentNumber()); }

void TFormSzlabr::setOrder(Order order) {
    // Only a real change of order reopens the table, keeping the current invoice. The labels are
    // redone in every case so the "*" follows the order.
    const bool changed = order != order_;
    order_ = order;
    table_.IndexFields = order_ == Order::Number ? kNumberOrder : kNameOrder;
    if (changed && table_.active()) reopenOnCurrent();
    relabel();
}

bool TFormSzlabr::moveToNumber(int number, int fromRow) {
    // Compares SZLASZAM values as int; fromRow tells the cursor where the search starts.
    return cursor_.moveTo(QStringLiteral("SZLASZAM"), [number](const QVariant& v) { return v.toInt() == number; }, fromRow);
}

QString TFormSzlabr::methodName(int method) {
    try {
        // names() maps payment-method codes to names. A code that is not listed, or a database
        // error, gives an empty name.
        return codetables::names(formDB_.DB1, formDB_.fizmod).value(method);
    } catch (const EDatabaseError&) {
        return QString();
    }
}

void TFormSzlabr::writeHeader() {
    // A numbered draft confirmed as final in its header (a pasted copy with TERVEZET "N", the
    // state set to final) is written as a draft and finalised by InvoiceEntry, which queues it
    // for the tax authority in the same transaction. Refused, it stays a saved draft.
    const Field* state = table_.findField(QStringLiteral("SZLAJEL"));
    const int number = table_.fieldByName(QStringLiteral("SZLASZAM"))->asInteger();
    // Finalising happens only when the row says final, has a positive number, and the stored row
    // is not final yet. For example, a pasted copy numbered 1234 and set to 1 on screen, while
    // still 0 in the database, is written as 0 and then finalised.
    const bool finalising =
        state && state->asInteger() == 1 && number > 0 &&
        invsql::scalar(formDB_.DB1, QStringLiteral("select SZLAJEL from SZLAFEJ where SZLASZAM = %1").arg(number)) !=
            QLatin1String("1");
    if (!finalising) {
        table_.post();
        return;
    }
    // The row is posted as a draft first, so finalise works on stored data.
    table_.fieldByName(QStringLiteral("SZLAJEL"))->setValue(0);
    table_.post();
    try {
        makeEntry().finalise(number);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("A számla tervezetként mentve, de nem véglegesíthető: ") +
                                                   e.message());
    }
}

bool TFormSzlabr::postHeader() {
    try {
        writeHeader();
        return true;
    } catch (const EDatabaseError& e) {
        // On a refused post the row's edit is dropped. This runs after the header screen has
        // closed, so nothing typed can be kept.
        table_.cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
}

QStringList TFormSzlabr::followingTables() {
    // With the settlements switched on, the header screen writes settlement rows under the number
    // the invoice has while it is entered; they belong to the invoice like its lines.
    if (!settlements::enabled(ctx_.programFolder.isEmpty() ? programFolder() : ctx_.programFolder)) return {};
    try {
        // Creates the settlement table when it is missing; if that fails, settlements are left out
        // of the copied tables rather than stopping the entry.
        settlements::ensureTable(formDB_.DB1);
    } catch (const EDatabaseError&) {
        return {}; // no settlement table, no settlement rows to carry
    }
    return {QStringLiteral("KIEGY")};
}

InvoiceEntry TFormSzlabr::makeEntry() {
    // Each entry gets DB1, the settings, the workstation number, and the tables that follow an
    // invoice's number when it changes.
    return InvoiceEntry(formDB_.DB1, ctx_.ini, ctx_.ini.workstationNumber, followingTables());
}

bool TFormSzlabr::startEntry(InvoiceEntry& entry, const std::function<InvoiceEntry::Leftovers()>& start) {
    InvoiceEntry::Leftovers removed;
    try {
        // start can remove leftovers of earlier unfinished entries; these are reported after a
        // successful start.
        removed = start();
    } catch (const EEntryRefused& e) {
        // The workstation's unfinished invoice: shown, never mixed with a new one.
        reopenOn(entry.temporary());
        prompt::message(QStringLiteral("FIGYELEM!"), e.message(), prompt::Icon::Warning);
        return false;
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return false;
    }
    if (removed.any()) prompt::message(QStringLiteral("FIGYELEM!"), entry.leftoverMessage(removed), prompt::Icon::Warning);
    return true;
}

std::function<bool()> TFormSzlabr::headerSave() {
    // The header screen writes the row before it closes: a refused write keeps the screen and
    // what was typed.
    return [this] {
        try {
            writeHeader();
            return true;
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
            return false;
        }
    };
}

void TFormSzlabr::saveUnderFinalNumber(InvoiceEntry& entry, int method) {
    // The temporary number is kept so the browser can return to the invoice if saving under the
    // final number fails.
    const int temporary = entry.number();
    int number = 0;
    try {
        number = entry.save(method, methodName(method));
    } catch (const EDatabaseError& e) {
        // A full range (numbering::ERangeFull) or a refused statement: the invoice keeps its
        // temporary number and stays in the browser, to be saved again with F4.
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // Number order is used so the invoice is found where its final number puts it.
    order_ = Order::Number;
    reopenOn(number != 0 ? number : temporary);
    // Stops when the save failed, or when the reopened row is not the new number.
    if (number == 0 || currentNumber() != number) return;
    // A storno (a copy left by an interrupted storno, saved now) was finalised with its number.
    if (const Field* code = table_.findField(QStringLiteral("STORNOKOD")); code && code->asString().trimmed() == QLatin1String("3"))
        return;
    const Field* state = table_.findField(QStringLiteral("SZLAJEL"));
    // Saved already finalised (the extended screen's state list): only the cash-desk export is
    // left; a draft is finalised, which runs the export.
    if (state && state->asInteger() == 0) finaliseCurrent();
    else cashDeskExport(number);
}

void TFormSzlabr::cashDeskExport(int number) {
    const auto& hook = invoicescreens::hooks().cashDeskExport;
    // Without a hook, or for a number that is not positive, nothing is exported.
    if (!hook || number <= 0) return;
    hook(this, number);
    // The table is reopened so the grid shows whatever the export changed.
    reopenOn(number);
}

void TFormSzlabr::newInvoice() {
    // A new invoice starts only from browse state on an open table.
    if (!openTable() || table_.state() != DatasetState::Browse) return;
    Busy busy(*this);
    const int workstation = ctx_.ini.workstationNumber;
    InvoiceEntry entry = makeEntry();
    // start is refused while the workstation has an unfinished invoice, and that invoice is then
    // shown instead.
    if (!startEntry(entry, [&entry] { return entry.start(); })) return;
    const int temporary = entry.temporary();
    // Remembered so the browser can return there if the new invoice is abandoned.
    const int before = currentNumber();
    try {
        table_.append();
        auto set = [this](const char* name, const QVariant& value) {
            if (Field* f = table_.findField(QString::fromLatin1(name))) f->setValue(value);
        };
        // Defaults of the new row: a draft under the temporary number, this workstation, today for
        // all three dates, no storno, and HUF. set skips any field the table lacks.
        const QDate today = clock_::today();
        set("SZLAJEL", 0);
        set("SZLASZAM", temporary);
        set("GEPSZAM", workstation);
        set("SZLAKELT", today);
        set("SZLAHATI", today);
        set("SZLATELJ", today);
        set("STORNO", QStringLiteral("F"));
        set("JOVAIRAS", QStringLiteral("F"));
        set("PENZNEM", QStringLiteral("HUF"));
        set("STORNOKOD", QStringLiteral("0"));
        set("KAPCSBIZ", 0);
        // FIZMOD is set to 0 only without SPEDITOR; with it the field stays as the append left it.
        if (!isYes(ctx_.ini.SPEDITOR)) set("FIZMOD", 0);
    } catch (const EDatabaseError& e) {
        table_.cancel();
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    invoicescreens::HeaderOptions options;
    options.newInvoice = true;
    options.save = headerSave();
    const bool ok = invoicescreens::editHeader(this, formDB_.DB1, table_, levonas_, options);
    // The payment method is read before the post, from the edited row. It is 0 when the table has
    // no FIZMOD.
    const int method = table_.findField(QStringLiteral("FIZMOD")) ? table_.fieldByName(QStringLiteral("FIZMOD"))->asInteger() : 0;
    // The header screen was either left without OK, or its post was refused.
    if (!ok || !postHeader()) {
        // Nothing of the abandoned invoice stays: its lines, deduction and settlements written
        // under the temporary number go with the header row.
        if (table_.state() != DatasetState::Browse) table_.cancel();
        try {
            entry.leave();
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
        }
        reopenOn(before);
        grid_->setFocus();
        return;
    }
    // Only a posted new invoice goes on to its final number, and then to finalising or export.
    saveUnderFinalNumber(entry, method);
    grid_->setFocus();
}

void TFormSzlabr::modifyInvoice() {
    if (!openTable() || table_.state() != DatasetState::Browse) return;
    if (!hasRow()) {
        prompt::message(QStringLiteral("FIGYELEM!"), QStringLiteral("Nincs számla az adatbázisban!"), prompt::Icon::Warning);
        return;
    }
    // A final invoice is refused before any entry is made for it.
    if (table_.fieldByName(QStringLiteral("SZLAJEL"))->asInteger() == 1) {
        prompt::message(QStringLiteral("FIGYELEM!"), QStringLiteral("Ez egy véglegesített számla nem módosítható"),
                        prompt::Icon::Warning);
        return;
    }
    InvoiceEntry entry = makeEntry();
    const int number = currentNumber();
    // refused() returns false after showing the refusal, so the edit stops here when the invoice
    // is another entry's.
    if (!refused(entry, number, QStringLiteral("módosítható"))) return;
    entry.open(number);
    Busy busy(*this);
    try {
        // The lines are archived before editing, so restoreLines can put them back if the edit is
        // abandoned. An archive failure stops before the header screen opens.
        entry.archiveLines(number);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA AZ ERDETEI TÉTELEK MENTÉSE KÖZBEN!"),
                      QStringLiteral("Help Context: 0\r\n") + e.message());
        return;
    }
    bool linesChanged = false;
    bool ok = false;
    invoicescreens::HeaderOptions options;
    options.save = headerSave();
    try {
        // edit() sits inside the try: if it is refused, the catch is reached with ok still false.
        table_.edit();
        ok = invoicescreens::editHeader(this, formDB_.DB1, table_, levonas_, options, &linesChanged);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    const int method = table_.fieldByName(QStringLiteral("FIZMOD"))->asInteger();
    if (ok && postHeader()) {
        // An invoice still under the workstation's temporary number gets its final number now; any
        // other invoice is just shown again.
        if (number == entry.temporary()) saveUnderFinalNumber(entry, method);
        else reopenOn(number);
        grid_->setFocus();
        return;
    }
    if (table_.state() != DatasetState::Browse) table_.cancel();
    // The lines are restored only when the line screen posted or deleted some.
    if (linesChanged) {
        try {
            entry.restoreLines(number);
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
        }
    }
    reopenOn(number);
    grid_->setFocus();
}

bool TFormSzlabr::refused(InvoiceEntry& entry, int number, const QString& action) {
    try {
        entry.refuseForeignEntry(number, action);
    } catch (const EEntryRefused& e) {
        prompt::message(QStringLiteral("FIGYELEM!"), e.message(), prompt::Icon::Warning);
        return false;
    }
    return true;
}

void TFormSzlabr::viewInvoice() {
    if (!hasRow() || table_.state() != DatasetState::Browse) return;
    Busy busy(*this);
    invoicescreens::HeaderOptions options;
    options.view = true;
    try {
        // Viewing never posts. Any state left open is cancelled below.
        invoicescreens::editHeader(this, formDB_.DB1, table_, levonas_, options);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    if (table_.state() != DatasetState::Browse) table_.cancel();
    grid_->setFocus();
}

void TFormSzlabr::finalise() {
    if (!hasRow() || table_.state() != DatasetState::Browse) return;
    Busy busy(*this);
    finaliseCurrent();
    grid_->setFocus();
}

void TFormSzlabr::finaliseCurrent() {
    if (!hasRow()) return;
    if (table_.fieldByName(QStringLiteral("SZLAJEL"))->asInteger() == 1) {
        prompt::message(QStringLiteral("Véglegesítés"), QStringLiteral("Már véglegesítve van."));
        return;
    }
    const int number = currentNumber();
    InvoiceEntry entry = makeEntry();
    // Numbers at or below -1000 are finalised without the questions and without printing or
    // export, and the browser is not reopened afterwards.
    if (number <= -1000) {
        // An invoice without its final number would stay under the temporary number for good.
        try {
            entry.finalise(number);
        } catch (const EDatabaseError& e) {
            prompt::message(QStringLiteral("FIGYELEM!"), e.message(), prompt::Icon::Warning);
        }
        return;
    }
    // The questions are asked only when TERVEZET is yes. A gross total under 0.0001 in absolute
    // value asks a second time.
    if (isYes(ctx_.ini.TERVEZET)) {
        if (!prompt::question(QStringLiteral("Véglegesítés"), QStringLiteral("Véglegesíti ezt a számlát?"), false)) return;
        if (std::fabs(table_.fieldByName(QStringLiteral("SZBRUTTO"))->asFloat()) < 0.0001 &&
            !prompt::question(QStringLiteral("FIGYELEM!"),
                              QStringLiteral("A számla bruttó végösszege nulla. Ennek ellenére kívánja véglegesíteni a "
                                             "számlát?"),
                              false))
            return;
    }
    bool done = false;
    try {
        entry.finalise(number);
        done = true;
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // The table is reopened whether or not finalising succeeded, so the grid shows the stored
    // state.
    reopenOn(number);
    if (!done) return;
    const auto& print = invoicescreens::hooks().print;
    // The print question comes only when the print hook is installed; the export runs either way.
    if (print && prompt::question(QStringLiteral("Nyomtatás"), QStringLiteral("Kinyomtatja a számlát?"), false))
        print(this, number);
    cashDeskExport(number);
}

void TFormSzlabr::rememberInvoice() {
    if (!hasRow() || table_.state() != DatasetState::Browse) return;
    InvoiceEntry entry = makeEntry();
    try {
        // remember can be refused; the paste button is enabled only after it succeeds.
        entry.remember(currentNumber());
    } catch (const EEntryRefused& e) {
        prompt::message(QStringLiteral("FIGYELEM!"), e.message(), prompt::Icon::Warning);
        return;
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        return;
    }
    btnPaste_->setEnabled(true);
}

void TFormSzlabr::pasteInvoice() {
    // The guard repeats the button's state, so a call made without a remembered invoice does
    // nothing.
    if (!btnPaste_->isEnabled() || !openTable() || table_.state() != DatasetState::Browse) return;
    if (!prompt::question(QStringLiteral("FIGYELEM !!"), QStringLiteral("Be akarja illeszteni a megjegyzett számlát?"), false))
        return;
    Busy busy(*this);
    // The names are read before the tables are locked: a locked session reads no other table.
    QStringList names;
    try {
        names = codetables::names(formDB_.DB1, formDB_.fizmod);
    } catch (const EDatabaseError&) {
    }
    InvoiceEntry entry = makeEntry();
    int number = 0;
    try {
        // The lambda holds its own copy of the names, so paste looks methods up after the lock
        // without reading the table.
        number = entry.paste([names](int method) { return names.value(method); });
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
        reopenOnCurrent();
        return;
    }
    reopenOn(number);
    // A paste that did not land on the new copy opens no header screen.
    if (currentNumber() != number) return;
    invoicescreens::HeaderOptions options;
    options.save = headerSave();
    // When TERVEZET is not yes, the pasted copy must be confirmed and becomes final when it is.
    if (!isYes(ctx_.ini.TERVEZET)) {
        options.cancelDisabled = true;
        options.finaliseOnOk = true;
    }
    bool ok = false;
    try {
        table_.edit();
        ok = invoicescreens::editHeader(this, formDB_.DB1, table_, levonas_, options);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    if (ok && postHeader()) {
        reopenOn(number);
        if (currentNumber() == number) {
            // With TERVEZET "N" confirming finalised it: only the cash-desk export is left.
            if (table_.fieldByName(QStringLiteral("SZLAJEL"))->asInteger() == 0) finaliseCurrent();
            else if (options.finaliseOnOk) cashDeskExport(number);
        }
    } else {
        // The pasted invoice stays as a draft.
        if (table_.state() != DatasetState::Browse) table_.cancel();
        reopenOn(number);
    }
    grid_->setFocus();
}

void TFormSzlabr::storno() {
    if (!hasRow() || table_.state() != DatasetState::Browse) return;
    // An invoice with code "2" is refused before anything is created.
    if (table_.fieldByName(QStringLiteral("STORNOKOD"))->asString().trimmed() == QLatin1String("2")) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Stornózott számlát nem lehet stornózni!"));
        return;
    }
    const int original = currentNumber();
    InvoiceEntry entry = makeEntry();
    if (!refused(entry, original, QStringLiteral("stornózható"))) return;
    if (!prompt::question(QStringLiteral("FIGYELEM!"),
                          QStringLiteral("Az ÁFA tv. értelmében számitógépes szla csak\r\nkülön STORNO számla "
                                         "kiállitásával sztornirozható!\r\n1992 LXXIV /2004.04. hó módosítás 45/A "
                                         "pa.\r\nEzért most Önnek egy új STORNO számlát kell kiállitania!\r\n\r\n"
                                         "Folytatás?"),
                          false))
        return;
    Busy busy(*this);
    // The remark shows the cancelled invoice's number as its payment method's layout prints it.
    std::function<QString(const QString&)> numberFormat;
    if (const auto& format = invoicescreens::hooks().numberFormat) {
        const Field* method = table_.findField(QStringLiteral("FIZMOD"));
        // The payment method is taken from the original invoice's row, while that row is still
        // current.
        numberFormat = [format, m = method ? method->asInteger() : 0](const QString& printed) { return format(m, printed); };
    }
    const int temporary = entry.temporary();
    auto discard = [&entry] {
        try {
            entry.discard();
        } catch (const EDatabaseError& e) {
            prompt::error(QStringLiteral("HIBA!"), e.message());
        }
    };
    // The remark is built before start, while the original row is still current.
    const QString remark = invoicecopy::stornoRemark(ctx_.ini, original, numberFormat);
    if (!startEntry(entry, [&entry] { return entry.start(); })) return;
    try {
        // prepareStorno fills the temporary number with a copy of the original, carrying `remark`.
        entry.prepareStorno(*ctx_.afak, original, remark);
    } catch (const EEntryRefused& e) {
        prompt::message(QStringLiteral("FIGYELEM!"), e.message(), prompt::Icon::Warning);
        reopenOn(original);
        return;
    } catch (const EDatabaseError& e) {
        // start() left the temporary number free: whatever stands there now is the half-made copy.
        prompt::error(QStringLiteral("HIBA!"), e.message());
        discard();
        reopenOn(original);
        return;
    }
    reopenOn(temporary);
    bool ok = false;
    // If the reopen did not land on the copy, ok stays false and the copy is discarded below.
    if (currentNumber() == temporary) {
        invoicescreens::HeaderOptions options;
        options.save = headerSave();
        try {
            table_.edit();
            ok = invoicescreens::editHeader(this, formDB_.DB1, table_, levonas_, options);
        } catch (const EDatabaseError& e) {
            ok = false;
            prompt::error(QStringLiteral("HIBA!"), e.message());
        }
    }
    // FIZMOD is read from the copy's row as it was edited.
    const int method = table_.fieldByName(QStringLiteral("FIZMOD"))->asInteger();
    int stornoNumber = 0;
    if (ok && postHeader()) {
        try {
            stornoNumber = entry.finishStorno(original, method, methodName(method));
        } catch (const EDatabaseError& e) {
            // Nothing of the numbering was written (one transaction): the storno is not issued,
            // the original stays as it was. A finalised invoice under the temporary number could
            // be neither changed nor numbered later, so the copy goes.
            prompt::error(QStringLiteral("HIBA!"),
                          e.message() + QStringLiteral("\r\n\r\nA stornó számla nem készült el."));
            discard();
        }
    } else {
        if (table_.state() != DatasetState::Browse) table_.cancel();
        discard();
    }
    // Number order is used only when the storno was issued. The browser then lands on the new
    // storno, or otherwise back on the original.
    order_ = stornoNumber != 0 ? Order::Number : order_;
    reopenOn(stornoNumber != 0 ? stornoNumber : original);
    grid_->setFocus();
}

void TFormSzlabr::search() {
    if (!openTable() || table_.state() != DatasetState::Browse) return;
    Busy busy(*this);
    if (order_ == Order::Number) searchByNumber();
    else searchByName();
}

void TFormSzlabr::searchByNumber() {
    TFormKeres& k = searchDialog();
    k.setWindowTitle(QStringLiteral("Számla keresés számlaszám szerint"));
    k.setPrompt(QStringLiteral("Számlaszám:"));
    k.setOptionsVisible(false, false, false);
    // The table can have been closed while the dialog was open; in that case nothing is searched.
    if (k.exec() != QDialog::Accepted || !table_.active()) return;
    bool isNumber = false;
    const int number = k.text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        prompt::error(QStringLiteral("Hiba"), QStringLiteral("Nem jó számlaszámot adott meg!"));
        return;
    }
    // The grid is hidden while the cursor walks the table, and shown again before it is synced.
    grid_->hide();
    const bool found = moveToNumber(number);
    // When the number is not found, the table goes to the first row and a message follows.
    if (!found) table_.first();
    grid_->show();
    cursor_.syncGridToTable();
    grid_->setFocus();
    if (!found) prompt::message(QStringLiteral("Keresés"), QStringLiteral("Nincs ilyen!"));
}

void TFormSzlabr::searchByName() {
    TFormKeres& k = searchDialog();
    k.setWindowTitle(QStringLiteral("Számla keresés partner név szerint"));
    k.setPrompt(QStringLiteral("Partner név:"));
    k.setOptionsVisible(true, true, true);
    if (k.exec() != QDialog::Accepted || !table_.active()) return;
    cursor_.searchByName(k, table_, QStringLiteral("SZLASZAM"));
}

void TFormSzlabr::refresh() {
    // A closed table is opened instead of reopened.
    if (!table_.active()) {
        openTable();
        return;
    }
    if (table_.state() != DatasetState::Browse) return;
    reopenOnCurrent();
}

void TFormSzlabr::reopenFinalised() {
    if (!hasRow() || table_.state() != DatasetState::Browse) return;
    Busy busy(*this);
    const int number = currentNumber();
    InvoiceEntry entry = makeEntry();
    if (!refused(entry, number, QStringLiteral("nyitható vissza"))) return;
    QString code;
    // The typed code is checked against the stored hash, and any exception counts as a mismatch.
    if (!prompt::secretInput(QStringLiteral("Bilvora"), QStringLiteral("jelszó:"), code)) return;
    bool match = false;
    try {
        match = reopencode::verify(reopencode::storedHash(ctx_.programFolder, ctx_.companyFolder), code);
    } catch (const std::exception&) {
        match = false;
    }
    // The code is overwritten before it is cleared, so the typed text does not stay behind in the
    // string's buffer.
    code.fill(QLatin1Char(' '));
    code.clear();
    // A mismatch returns silently, with nothing changed.
    if (!match) return;
    try {
        entry.reopen(number);
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    reopenOn(number);
}

void TFormSzlabr::choose() {
    // Choosing needs choose mode, its enabled button and a row. The chosen number is what the
    // caller reads after accept.
    if (!choose_ || !btnChoose_->isEnabled() || !hasRow()) return;
    chosen_ = currentNumber();
    accept();
}

bool TFormSzlabr::handleDialogKey(QKeyEvent* event) {
    const int key = event->key();
    // F9 always goes to choose, which does nothing unless choosing is on.
    if (key == Qt::Key_F9) {
        choose();
        return true;
    }
    QWidget* focus = focusWidget();
    const bool inGrid = focus && (focus == grid_ || grid_->isAncestorOf(focus));
    if (inGrid) {
        // Ctrl+F8, F4 and Insert act only with focus in the grid, so they do not fire while a
        // button holds focus.
        if (key == Qt::Key_F8 && (event->modifiers() & Qt::ControlModifier)) {
            reopenFinalised();
            return true;
        }
        switch (key) {
        case Qt::Key_F4: modifyInvoice(); return true;
        case Qt::Key_Insert: newInvoice(); return true;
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
