/*
 * Main window of a database maintenance tool. The top fields choose the database, host, log
 * folder, sort order, SQL mode, database folder and table, and the buttons connect and open that
 * table into an editable grid. The grid reads `table_` through a PendingRowModel that adds a
 * pending row for inserts, and the navigator and menus work on the same `table_`, which runs on
 * `connection_`'s database. Any step that changes the connection or the table ends with
 * updateStates, which enables buttons and menus, and with showRecordCount. Transfers, structure
 * writing, ordering and closing first store a pending new row through postInsert. Some menu items
 * stay disabled until wireAction gives them a handler.
 */
#include "TFoKepernyo.h"

#include "Accessories.h"
#include "DatabaseError.h"
#include "PendingRowModel.h"
#include "Prompt.h"
#include "TCSVEXPIMP.h"
#include "TFormSql.h"
#include "TUniSQLQuery.h"
#include "TUniSQLTable.h"
#include "TableStructure.h"
#include "XmlTransfer.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dbkarban {

namespace {

// Caption of every error box this window shows.
const QString kError = QStringLiteral("HIBA!");
const QString kCsvFilter = QStringLiteral("CSV fájlok (*.csv);;Minden fájl (*)");
const QString kXmlFilter = QStringLiteral("XML fájlok (*.xml);;Minden fájl (*)");

/// An editable list that fills itself just before it drops down.
class FillingCombo : public QComboBox {
public:
    // Called on every drop-down before the list opens; when empty, the list keeps its old entries.
    std::function<void()> beforePopup;
    using QComboBox::QComboBox;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// Indexes the navButtons table and the value passed to navigate, so this order must match that
// table's rows; NavCount sizes both the table and the button loop.
enum NavButton {
    NavFirst,
    NavPrior,
    NavNext,
    NavLast,
    NavInsert,
    NavDelete,
    NavEdit,
    NavPost,
    NavCancel,
    NavRefresh,
    NavCount
};

/// Replaces the entries of an editable list, keeping the typed text.
void setEntries(QComboBox* box, const QStringList& entries) {
    // clear() also empties the edit text of an editable list, so the typed text is saved first and
    // put back after the new entries.
    const QString text = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setEditText(text);
}

} // namespace

// The order matters: settings_ is read before buildFields because the fields start from it. table_
// exists before the model is built. The actions exist only after buildMenus, so wireAction and
// updateStates come after both builders.
TFoKepernyo::TFoKepernyo(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder) {
    setObjectName(QStringLiteral("FoKepernyo"));
    setWindowTitle(QStringLiteral("Dbkarban"));
    settings_ = dbkarbansettings::read(programFolder_);
    style_ = dbkarbansettings::readStyle(programFolder_);

    table_ = new TUniSQLTable(this);
    table_->setDatabase(&connection_.database());
    // Each command the table runs is logged; a logging failure is reported as a message, but the
    // command has already run.
    table_->OnCommand = connection_.commandLogger([this](const QString& why) { reportLogFailure(why); });

    buildFields();
    buildMenus();
    wireAction(actStruktura, [this] { writeStructure(); });
    wireAction(actExportXml, [this] { exportXml(); });
    wireAction(actImportXml, [this] { importXml(); });
    // Exports only an active query result; a cancelled save dialog gives an empty target and
    // nothing is written.
    wireSqlXml([](TFormSql& sql) {
        if (!sql.query() || !sql.query()->active()) return;
        const QString target = prompt::saveFile(QStringLiteral("-> XML"), TFormSql::xmlFileName(), kXmlFilter);
        if (!target.isEmpty()) xmltransfer::exportXml(*sql.query(), QString::fromUtf8(xmltransfer::kQueryName), target);
    });
    // Both edits and full resets of the dataset refresh the record counter.
    connect(table_, &Dataset::dataModified, this, &TFoKepernyo::showRecordCount);
    connect(table_, &Dataset::datasetReset, this, &TFoKepernyo::showRecordCount);
    updateStates();
    resize(820, 560);
}

// Deletes the SQL window first. Errors of the final close are swallowed so that the destructor
// does not throw.
TFoKepernyo::~TFoKepernyo() {
    delete sql_.data();
    if (table_->active()) {
        try {
            table_->close();
        } catch (...) {
        }
    }
}

// The label helper puts a caption in `column` and its widget in `column + 1`, so the grid has
// label columns 0 and 2, field columns 1 and 3 (the stretching ones), and the button column 4.
void TFoKepernyo::buildFields() {
    auto* central = new QWidget(this);
    auto* top = new QGridLayout;
    auto label = [&](const QString& text, QWidget* buddy, int row, int column) {
        auto* l = new QLabel(text, central);
        l->setBuddy(buddy);
        top->addWidget(l, row, column);
        top->addWidget(buddy, row, column + 1);
    };

    auto* database = new FillingCombo(central);
    database->setObjectName(QStringLiteral("EditDatabase"));
    database->setEditable(true);
    database->setInsertPolicy(QComboBox::NoInsert);
    database->setEditText(settings_.dbName);
    // The database list is fetched each time it drops down, not at start.
    database->beforePopup = [this] { fillDatabases(); };
    database_ = database;
    host_ = new QLineEdit(settings_.host, central);
    host_->setObjectName(QStringLiteral("EditHost"));
    logDir_ = new QLineEdit(central);
    logDir_->setObjectName(QStringLiteral("EditLogDir"));
    order_ = new QLineEdit(central);
    order_->setObjectName(QStringLiteral("EditRendezes"));
    connect(order_, &QLineEdit::editingFinished, this, &TFoKepernyo::applyOrder);
    mode_ = new QComboBox(central);
    mode_->setObjectName(QStringLiteral("ComboSqlMod"));
    mode_->addItems(DbkarbanConnection::modeNames());
    // An out-of-range stored mode falls back to the first one, e.g. a stored 5 with three modes
    // selects index 0.
    mode_->setCurrentIndex(settings_.sqlMode >= 0 && settings_.sqlMode < mode_->count() ? settings_.sqlMode
                                                                                        : 0);
    dbDir_ = new QLineEdit(settings_.dbDir, central);
    dbDir_->setObjectName(QStringLiteral("EditDbDir"));
    auto* tableName = new FillingCombo(central);
    tableName->setObjectName(QStringLiteral("EditTableName"));
    tableName->setEditable(true);
    tableName->setInsertPolicy(QComboBox::NoInsert);
    tableName->setEditText(settings_.tableName);
    tableName->beforePopup = [this] { fillTables(); };
    tableName_ = tableName;
    count_ = new QLineEdit(central);
    count_->setObjectName(QStringLiteral("EditRekordok"));
    count_->setReadOnly(true);
    count_->setFocusPolicy(Qt::NoFocus);
    count_->setAlignment(Qt::AlignRight);
    // Wide enough for seven digits plus a 12-pixel margin; showRecordCount right-aligns the count
    // to six characters.
    count_->setMaximumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);

    label(QStringLiteral("Database:"), database_, 0, 0);
    label(QStringLiteral("Host:"), host_, 1, 0);
    label(QStringLiteral("LogDir:"), logDir_, 2, 0);
    label(QStringLiteral("Rendezés:"), order_, 3, 0);
    top->addWidget(mode_, 0, 2);
    label(QStringLiteral("DB.Dir:"), dbDir_, 1, 2);
    label(QStringLiteral("Table Name:"), tableName_, 2, 2);
    label(QStringLiteral("Rekordok száma:"), count_, 3, 2);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto button = [&](const QString& text, const char* name, void (TFoKepernyo::*slot)()) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // Connect and Open are wired through lambdas below because connectDb and openTable return
    // bool, while the button helper takes only void slots.
    btnConnect_ = new QPushButton(QStringLiteral("&DB Connect"), central);
    btnConnect_->setObjectName(QStringLiteral("BtnConnect"));
    btnConnect_->setDefault(true);
    btnDisconnect_ = button(QStringLiteral("DB DisConnect"), "BtnDisconnect", &TFoKepernyo::disconnectDb);
    btnOpen_ = new QPushButton(QStringLiteral("Open table"), central);
    btnOpen_->setObjectName(QStringLiteral("BtnOpenTable"));
    btnClose_ = button(QStringLiteral("Close table"), "BtnCloseTable", &TFoKepernyo::closeTable);
    connect(btnConnect_, &QPushButton::clicked, this, [this] { connectDb(); });
    connect(btnOpen_, &QPushButton::clicked, this, [this] { openTable(); });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnConnect_, btnDisconnect_, btnOpen_, btnClose_})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons, 0, 4, 4, 1);

    // The navigator over the grid.
    auto* nav = new QHBoxLayout;
    // One row per NavButton, in enum order; each gives the object name, the symbol shown and the
    // tooltip.
    static const struct {
        const char* name;
        const char* text;
        const char* tip;
    } navButtons[NavCount] = {
        {"NavFirst", "|◀", "Első"},       {"NavPrior", "◀", "Előző"},     {"NavNext", "▶", "Következő"},
        {"NavLast", "▶|", "Utolsó"},      {"NavInsert", "+", "Beszúrás"}, {"NavDelete", "−", "Törlés"},
        {"NavEdit", "▲", "Szerkesztés"},  {"NavPost", "✓", "Mentés"},     {"NavCancel", "✗", "Elvetés"},
        {"NavRefresh", "↻", "Frissítés"},
    };
    for (int i = 0; i < NavCount; ++i) {
        auto* b = new QToolButton(central);
        b->setObjectName(QString::fromLatin1(navButtons[i].name));
        b->setText(QString::fromUtf8(navButtons[i].text));
        b->setToolTip(QString::fromUtf8(navButtons[i].tip));
        b->setMinimumWidth(32);
        // Taking the focus on a click ends a cell editor first, storing what was typed.
        b->setFocusPolicy(Qt::ClickFocus);
        // `i` is captured by value, so each button passes its own NavButton to navigate.
        connect(b, &QToolButton::clicked, this, [this, i] { navigate(i); });
        navigator_.push_back(b);
        nav->addWidget(b);
    }
    nav->addStretch();

    grid_ = new PendingRowGrid(central);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    model_ = new PendingRowModel(table_, this);
    grid_->setModel(model_);
    // Leaving the new row stores it; ENTER in one of its cells does too.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Stores the new row only when the current cell moves from the pending row to a
                // stored row. Moving between cells of the pending row keeps the insert open.
                if (model_->isInserting() && model_->isPending(previous) && !model_->isPending(current))
                    postInsert();
            });
    connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // SubmitModelCache is the hint the delegate gives when an editor is closed with
                // ENTER.
                if (hint == QAbstractItemDelegate::SubmitModelCache && model_->isInserting()) postInsert();
            });

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addLayout(nav);
    layout->addWidget(grid_, 1);
    setCentralWidget(central);

    status_ = new QLabel(statusBar());
    status_->setObjectName(QStringLiteral("StatusLine"));
    statusBar()->addWidget(status_, 1);
}

void TFoKepernyo::buildMenus() {
    QMenu* tabla = menuBar()->addMenu(QStringLiteral("&Tábla"));
    QAction* megnyitas = tabla->addAction(QStringLiteral("&Megnyitás..."));
    megnyitas->setEnabled(false); // the item has no action of its own
    QAction* bezaras = tabla->addAction(QStringLiteral("Bezárás"));
    bezaras->setObjectName(QStringLiteral("MenuBezaras"));
    connect(bezaras, &QAction::triggered, this, &TFoKepernyo::disconnectDb);
    // Struktura, the XML items and the "Eszközök" items get no handler here. They are connected
    // through wireAction.
    actStruktura = tabla->addAction(QStringLiteral("Struktura"));
    actExportCsv = tabla->addAction(QStringLiteral("Export -> CSV"));
    connect(actExportCsv, &QAction::triggered, this, [this] { exportCsv(); });
    actImportCsv = tabla->addAction(QStringLiteral("Import <- CSV"));
    connect(actImportCsv, &QAction::triggered, this, [this] { importCsv(); });
    actCsvHeader = tabla->addAction(QStringLiteral("CSV fejléc sorral"));
    actCsvHeader->setCheckable(true);
    actExportXml = tabla->addAction(QStringLiteral("Export -> XML"));
    actImportXml = tabla->addAction(QStringLiteral("Import <- XML"));
    tabla->addSeparator();
    connect(tabla->addAction(QStringLiteral("&Kilépés")), &QAction::triggered, this, &QWidget::close);

    QMenu* sugo = menuBar()->addMenu(QStringLiteral("&Súgó"));
    connect(sugo->addAction(QStringLiteral("&Névjegy")), &QAction::triggered, this, [] {
        prompt::message(QStringLiteral("Névjegy"),
                        QStringLiteral("Dbkarban\nA Bilvora adatbázisainak karbantartó programja."));
    });
    actSql = menuBar()->addAction(QStringLiteral("SQL"));
    connect(actSql, &QAction::triggered, this, [this] { openSqlWindow(); });
    QMenu* eszkozok = menuBar()->addMenu(QStringLiteral("Eszközök"));
    actDbMentes = eszkozok->addAction(QStringLiteral("DB mentés"));
    actDbToltes = eszkozok->addAction(QStringLiteral("DB töltés"));
    connect(menuBar()->addAction(QStringLiteral("&Kilépés")), &QAction::triggered, this, &QWidget::close);

    // These five actions start unwired, and updateStates keeps them disabled until wireAction
    // gives each a handler.
    for (QAction* hook : {actStruktura, actExportXml, actImportXml, actDbMentes, actDbToltes})
        wired_[hook] = false;
    actStruktura->setObjectName(QStringLiteral("MenuStruktura"));
    actExportXml->setObjectName(QStringLiteral("MenuExportXml"));
    actImportXml->setObjectName(QStringLiteral("MenuImportXml"));
    actDbMentes->setObjectName(QStringLiteral("MenuDbMentes"));
    actDbToltes->setObjectName(QStringLiteral("MenuDbToltes"));
}

// Each call adds one more connection, so wiring an action twice runs both handlers. The action is
// then marked wired and the enabled states are recomputed.
void TFoKepernyo::wireAction(QAction* action, std::function<void()> handler) {
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    wired_[action] = true;
    updateStates();
}

bool TFoKepernyo::isTableOpen() const {
    return table_->active();
}

// Starts from settings_, so any setting the window has no field for is kept. Texts are trimmed,
// and the mode is the list index.
DbkarbanSettings TFoKepernyo::currentSettings() const {
    DbkarbanSettings s = settings_;
    s.dbName = database_->currentText().trimmed();
    s.tableName = tableName_->currentText().trimmed();
    s.host = host_->text().trimmed();
    s.dbDir = dbDir_->text().trimmed();
    s.sqlMode = mode_->currentIndex();
    return s;
}

// An empty fileFolder_ falls back to the process's current directory.
QString TFoKepernyo::fileFolder() const {
    return fileFolder_.isEmpty() ? QDir::currentPath() : fileFolder_;
}

// An empty argument leaves that field as it is.
void TFoKepernyo::setTarget(const QString& host, const QString& database) {
    if (!host.isEmpty()) host_->setText(host);
    if (!database.isEmpty()) database_->setEditText(database);
}

// Table actions need an open table. Struktura and the XML items also need a handler. DB mentés and
// DB töltés need only a handler, so they work without a connection.
void TFoKepernyo::updateStates() {
    const bool connected = connection_.connected();
    const bool open = isTableOpen();
    btnDisconnect_->setEnabled(connected);
    btnOpen_->setEnabled(connected);
    btnClose_->setEnabled(open);
    for (QToolButton* b : navigator_)
        b->setEnabled(open);
    actExportCsv->setEnabled(open);
    actImportCsv->setEnabled(open);
    for (QAction* a : {actStruktura, actExportXml, actImportXml})
        a->setEnabled(open && wired_[a]);
    for (QAction* a : {actDbMentes, actDbToltes})
        a->setEnabled(wired_[a]);
    // The mode and the database are those of the connection while it stands.
    mode_->setEnabled(!connected);
    status_->setText(statusText());
}

QString TFoKepernyo::statusText() const {
    QString s =
        connection_.connected() ? QStringLiteral("DB connected ") : QStringLiteral("DB disconnected ");
    if (isTableOpen()) s += QStringLiteral("Table opened ");
    return s;
}

// Returns the counter field's text as shown, padded and empty when no table is open.
QString TFoKepernyo::recordCountText() const {
    return count_->text();
}

void TFoKepernyo::showRecordCount() {
    // The rows the grid shows as stored: deleted rows are gone, the row being added is not yet there.
    count_->setText(isTableOpen() ? QStringLiteral("%1").arg(model_->pendingRow(), 6) : QString());
}

// Message: the statement ran but did not reach the log.
void TFoKepernyo::reportLogFailure(const QString& why) {
    prompt::error(kError, QStringLiteral("Az utasítás lefutott, de a naplóba nem került:\n") + why);
}

// settings_ takes the field values before connecting, so it holds what was tried even when the
// connect fails. Returns false after showing the error.
bool TFoKepernyo::connectDb() {
    settings_ = currentSettings();
    QString error;
    const bool ok = connection_.connect(settings_, logDir_->text(), &error);
    if (!ok) prompt::error(kError, error);
    updateStates();
    return ok;
}

// Closes the table while the connection still stands, closes any SQL window result, and empties
// the table list because it belonged to this database.
void TFoKepernyo::disconnectDb() {
    closeTable();
    if (sql_) sql_->closeResult();
    setEntries(tableName_, {});
    connection_.disconnect();
    updateStates();
}

bool TFoKepernyo::openTable() {
    // Connects on demand; a failed connect has already shown its error.
    if (!connection_.connected() && !connectDb()) return false;
    const QString name = tableName_->currentText().trimmed();
    if (name.isEmpty()) {
        prompt::error(kError, QStringLiteral("Adja meg a tábla nevét (Table Name:)."));
        return false;
    }
    // Any open table is closed before its name and order change.
    closeTable();
    table_->Tablename = name;
    table_->IndexFields = order_->text().trimmed();
    try {
        table_->open();
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
        updateStates();
        showRecordCount();
        return false;
    }
    // Recorded only after a successful open, so applyOrder compares the field against the order
    // actually in use.
    appliedOrder_ = table_->IndexFields;
    grid_->resizeColumnsToContents();
    // Puts the cursor on the first row when there is one.
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    showRecordCount();
    updateStates();
    return true;
}

// A pending insert or edit is cancelled, not posted, so closing discards unsaved typing.
void TFoKepernyo::closeTable() {
    if (table_->active()) {
        if (model_->isInserting() || table_->state() == DatasetState::Edit) table_->cancel();
        table_->close();
    }
    showRecordCount();
    updateStates();
}

// Runs when editing of the order field ends. An unchanged order does nothing, e.g. "NEV" applied
// and "NEV" typed. If storing a pending row fails, the new order is not applied and the field
// keeps its text.
void TFoKepernyo::applyOrder() {
    const QString order = order_->text().trimmed();
    if (!isTableOpen() || order == appliedOrder_) return;
    if (model_->isInserting() && !postInsert()) return;
    const QString before = appliedOrder_;
    table_->IndexFields = order;
    try {
        table_->Reopen();
        appliedOrder_ = order;
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
        // The refused order leaves the table closed: it opens again in the order it had.
        table_->IndexFields = before;
        try {
            if (table_->active())
                table_->Reopen();
            else
                table_->open();
        } catch (const EDatabaseError& again) {
            prompt::error(kError, again.message());
        }
        // The field shows the order that is in force again.
        order_->setText(before);
    }
    showRecordCount();
    updateStates();
}

// On error the list keeps its previous entries.
void TFoKepernyo::fillDatabases() {
    QStringList names;
    QString error;
    if (!connection_.databases(currentSettings(), &names, &error)) {
        prompt::error(kError, error);
        return;
    }
    setEntries(database_, names);
}

// Connects on demand, since tables are read from the open connection.
void TFoKepernyo::fillTables() {
    if (!connection_.connected() && !connectDb()) return;
    QStringList names;
    QString error;
    if (!connection_.tables(&names, &error)) {
        prompt::error(kError, error);
        return;
    }
    setEntries(tableName_, names);
}

// ---- Navigator ----

void TFoKepernyo::navigate(int button) {
    // pendingRow() is the number of stored rows, and `go` clamps into 0..stored-1. For example,
    // NavNext on row 9 of 10 asks for row 10 and stays on row 9. With no stored rows, moving does
    // nothing.
    if (!isTableOpen()) return;
    const int stored = model_->pendingRow();
    const QModelIndex current = grid_->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    auto go = [&](int row) {
        if (stored == 0) return;
        grid_->setCurrentIndex(model_->index(qBound(0, row, stored - 1), column));
        grid_->syncTable();
    };
    try {
        switch (button) {
        case NavFirst:
            go(0);
            break;
        case NavPrior:
            // With no current cell the row is -1, so this asks for -2 and lands on row 0.
            go(current.row() - 1);
            break;
        case NavNext:
            go(current.row() + 1);
            break;
        case NavLast:
            go(stored - 1);
            break;
        case NavInsert:
            grid_->startInsert();
            break;
        case NavDelete:
            deleteCurrent();
            break;
        case NavEdit:
            if (current.isValid()) grid_->edit(current);
            break;
        case NavPost:
            if (model_->isInserting()) postInsert();
            break;
        case NavCancel:
            // Drops a pending insert or edit; in browse state there is nothing to cancel.
            if (table_->state() != DatasetState::Browse) table_->cancel();
            break;
        case NavRefresh:
            // Pending changes are dropped before the reopen.
            if (table_->state() != DatasetState::Browse) table_->cancel();
            table_->Reopen();
            break;
        default:
            break;
        }
    } catch (const EDatabaseError& e) {
        // Any database error of a button is shown; the counter is refreshed either way.
        prompt::error(kError, e.message());
    }
    showRecordCount();
}

// Returns true when no new row is pending. After a successful post, the cursor moves to the new
// record's grid row; a row of -1 leaves the selection as it was. On failure the error is shown and
// callers stop what they were doing.
bool TFoKepernyo::postInsert() {
    if (!model_->isInserting()) return true;
    try {
        table_->post();
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
        return false;
    }
    const int row = model_->rowOfRecNo(table_->recNo());
    if (row >= 0) grid_->setCurrentIndex(model_->index(row, 0));
    showRecordCount();
    return true;
}

void TFoKepernyo::deleteCurrent() {
    // With a new row pending, Delete just drops it, without asking.
    if (model_->isInserting()) {
        table_->cancel();
        return;
    }
    const QModelIndex current = grid_->currentIndex();
    if (table_->isEmpty() || !current.isValid()) return;
    // The question defaults to "no".
    if (!prompt::question(QStringLiteral("FIGYELEM!"), QStringLiteral("Törli a rekordot?"), false)) return;
    try {
        grid_->syncTable();
        table_->deleteRecord();
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
    }
    const int rows = model_->pendingRow();
    // Keeps the same row index or the last row, e.g. deleting row 9 of 10 leaves 9 rows and
    // selects row 8, while deleting row 3 selects the row that moved into place 3. This also runs
    // when the delete failed.
    if (rows > 0) grid_->setCurrentIndex(model_->index(qMin(current.row(), rows - 1), current.column()));
    showRecordCount();
}

// ---- CSV ----

QString TFoKepernyo::transferFile(const QString& file, const QString& caption, const QString& proposed,
                                  const QString& filter, bool writing) {
    // An empty result means "do nothing": no table, a pending row that could not be stored, or a
    // cancelled dialog. A given file skips the dialog. Saving proposes `proposed` inside
    // fileFolder, and opening starts browsing there.
    if (!isTableOpen()) return {};
    if (model_->isInserting() && !postInsert()) return {};
    if (!file.isEmpty()) return file;
    return writing ? prompt::saveFile(caption, QDir(fileFolder()).filePath(proposed), filter)
                   : prompt::openFile(caption, fileFolder(), filter);
}

// Returns whatever the writer returns, as the number of rows written.
int TFoKepernyo::exportRows(const std::function<int()>& write) {
    // The grid is not drawn while the export walks the rows.
    grid_->setUpdatesEnabled(false);
    const int written = write();
    grid_->setUpdatesEnabled(true);
    return written;
}

int TFoKepernyo::importRows(const std::function<int()>& read) {
    // The rows of a file are not edits of the grid: they are not logged one INSERT per line.
    auto gridLog = std::move(table_->OnCommand);
    table_->OnCommand = nullptr;
    // Stays -1 when the reader throws a database error; the grid's logger is put back in both
    // cases.
    int added = -1;
    try {
        added = read();
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
    }
    table_->OnCommand = std::move(gridLog);
    showRecordCount();
    updateStates();
    return added;
}

// Returns -1 when there is no target, otherwise the count from Export. Elsonemkell follows the
// check state of "CSV fejléc sorral".
int TFoKepernyo::exportCsv(const QString& file) {
    const QString target = transferFile(file, QStringLiteral("Export -> CSV"), QStringLiteral("Export.CSV"), kCsvFilter, true);
    if (target.isEmpty()) return -1;
    TCSVEXPIMP csv;
    csv.CSVnev = target;
    csv.Elsonemkell = actCsvHeader->isChecked();
    return exportRows([&] { return csv.Export(*table_); });
}

// Same flow as exportCsv, reading instead, with no proposed file name.
int TFoKepernyo::importCsv(const QString& file) {
    const QString source = transferFile(file, QStringLiteral("Import <- CSV"), {}, kCsvFilter, false);
    if (source.isEmpty()) return -1;
    TCSVEXPIMP csv;
    csv.CSVnev = source;
    csv.Elsonemkell = actCsvHeader->isChecked();
    // Only the import's null-filling updates are logged.
    csv.OnCommand = connection_.commandLogger([this](const QString& why) { reportLogFailure(why); });
    return importRows([&] { return csv.Import(*table_); });
}

// Returns the file written, or an empty string when no table is open or a pending row could not be
// stored. A written file is opened with the program set in the settings' notepad entry.
QString TFoKepernyo::writeStructure() {
    if (!isTableOpen()) return {};
    if (model_->isInserting() && !postInsert()) return {};
    const QString file = tablestructure::write(*table_, table_->Tablename, fileFolder());
    if (!file.isEmpty()) tablestructure::openInEditor(currentSettings().notepad, file);
    return file;
}

// Proposes the table name with ".XML" as the file name.
int TFoKepernyo::exportXml(const QString& file) {
    const QString target = transferFile(file, QStringLiteral("Export -> XML"), table_->Tablename + QStringLiteral(".XML"),
                                        kXmlFilter, true);
    if (target.isEmpty()) return -1;
    return exportRows([&] { return xmltransfer::exportXml(*table_, table_->Tablename, target); });
}

// Returns -1 on cancel, otherwise the result of importRows.
int TFoKepernyo::importXml(const QString& file) {
    const QString source = transferFile(file, QStringLiteral("Import <- XML"), {}, kXmlFilter, false);
    if (source.isEmpty()) return -1;
    return importRows([&] { return xmltransfer::importXml(*table_, source); });
}

// ---- SQL window, start, end ----

TFormSql* TFoKepernyo::openSqlWindow() {
    // The SQL window is created once and reused. The XML handler is attached here if wireSqlXml
    // already ran, and wireSqlXml attaches it to an existing window, so either order works.
    if (!sql_) {
        sql_ = new TFormSql(*this);
        if (sqlXml_) sql_->wireXml([this] { sqlXml_(*sql_); });
    }
    sql_->show();
    sql_->raise();
    sql_->activateWindow();
    return sql_;
}

// Replaces the SQL window's XML handler; the lambdas call sqlXml_ at run time, so they always use
// the latest handler.
void TFoKepernyo::wireSqlXml(std::function<void(TFormSql&)> handler) {
    sqlXml_ = std::move(handler);
    if (sql_) sql_->wireXml([this] { sqlXml_(*sql_); });
}

QString TFoKepernyo::logDir() const { return logDir_->text(); }

// The word is matched case-insensitively: BACKUP triggers DB mentés and RESTORE triggers DB
// töltés. Other words do nothing. The trigger runs 200 ms later from the event loop and is skipped
// if the action is still disabled, i.e. unwired.
void TFoKepernyo::runAtStart(const QString& word) {
    startWord_ = word.toUpper();
    QAction* action = startWord_ == QLatin1String("BACKUP")    ? actDbMentes
                      : startWord_ == QLatin1String("RESTORE") ? actDbToltes
                                                               : nullptr;
    if (!action) return;
    QTimer::singleShot(200, this, [action] {
        if (action->isEnabled()) action->trigger();
    });
}

void TFoKepernyo::closeEvent(QCloseEvent* event) {
    // event->ignore() keeps the window open when a typed new row cannot be stored.
    if (isTableOpen() && model_->isInserting()) {
        // A new row with something typed in it is stored; an untouched one is dropped.
        bool typed = false;
        // `typed` is true when any field of the new record has non-empty text.
        for (const auto& f : table_->fields())
            typed = typed || !f->asString().isEmpty();
        if (!typed)
            table_->cancel();
        else if (!postInsert()) {
            event->ignore();
            return;
        }
    }
    if (sql_) sql_->close();
    QString error;
    // Settings come from the current fields. A write failure is shown, but the window still
    // closes.
    if (!dbkarbansettings::write(programFolder_, currentSettings(), &error)) prompt::error(kError, error);
    closeTable();
    connection_.disconnect();
    updateStates();
    event->accept();
}

// F10 and F11 open the calculator and the calendar from anywhere in the window.
void TFoKepernyo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F10:
        accessories::calculator(this);
        return;
    case Qt::Key_F11:
        accessories::calendar(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // ENTER outside the grid moves to the next field (Enter style 1) or presses the default
        // button (style 2).
        if (!grid_->isAncestorOf(focusWidget()) && focusWidget() != grid_) {
            // Any crTab value other than 1 makes ENTER click DB Connect.
            if (style_.crTab == 1)
                focusNextChild();
            else
                btnConnect_->click();
            return;
        }
        break;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace dbkarban
