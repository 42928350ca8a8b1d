/*
 * A non-modal child of TFoKepernyo that shares its database connection. The editor text either
 * runs as a statement batch through sqlbatch::run ("ExecSQL") or opens as a query whose rows
 * DatasetModel shows in a read-only grid ("Open"). Query state changes go through showRowCount,
 * which updates the "Db:" count and the enabled state of the CSV button and the XML action. The
 * window's position is read from the current folder on its first show after each closing, and
 * written back in done().
 */
#include "TFormSql.h"

#include "Accessories.h"
#include "DatabaseError.h"
#include "DatasetModel.h"
#include "PlatformColor.h"
#include "Prompt.h"
#include "SqlBatch.h"
#include "TCSVEXPIMP.h"
#include "TFoKepernyo.h"
#include "TUniSQLQuery.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dbkarban {

namespace {

const QString kError = QStringLiteral("HIBA!");
const QString kSqlFilter = QStringLiteral("SQL fájlok (*.sql);;Minden fájl (*)");
const QString kCsvFilter = QStringLiteral("CSV fájlok (*.csv);;Minden fájl (*)");

} // namespace

TFormSql::TFormSql(TFoKepernyo& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("FormSql"));
    setWindowTitle(QStringLiteral("SQL"));
    // Non-modal so the main window stays usable while this one is open.
    setModal(false);

    const DbkarbanStyle& style = main_.style();
    QPalette pal = palette();
    // The colours come from the main window's style, converted against this window's palette.
    pal.setColor(QPalette::Window, platformcolor::toQColor(style.ablakSzin, pal));
    pal.setColor(QPalette::WindowText, platformcolor::toQColor(style.aBetuSzin, pal));
    setPalette(pal);
    setAutoFillBackground(true);

    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName(QStringLiteral("MemoSql"));
    editor_->setPlainText(
        QStringLiteral("select * from \"c:\\path\\Tabla.dbf\"\nwhere mezo1 = \"123\"\norder by mezo2"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);

    query_ = new TUniSQLQuery(this);
    query_->setDatabase(&main_.connection().database());
    model_ = new DatasetModel(query_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGridSql"));
    grid_->setModel(model_);
    // The grid only displays the result; the query's rows cannot be edited here.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);

    count_ = new QLineEdit(this);
    count_->setObjectName(QStringLiteral("EditDb"));
    count_->setReadOnly(true);
    count_->setFocusPolicy(Qt::NoFocus);
    count_->setMaximumWidth(90);
    auto* dbLabel = new QLabel(QStringLiteral("Db:"), this);

    // Makes a named button that runs `run`. autoDefault is off so that Enter does not fire one of
    // these buttons.
    auto button = [this](const QString& text, const char* name, std::function<void()> run) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        return b;
    };
    auto* row = new QHBoxLayout;
    row->addWidget(button(QStringLiteral("ExecSQL"), "BtnExecSql", [this] { execSql(); }));
    row->addWidget(button(QStringLiteral("Open"), "BtnOpen", [this] { openQuery(); }));
    row->addWidget(button(QStringLiteral("LoadSQL"), "BtnLoadSql", [this] { loadSql(); }));
    row->addWidget(button(QStringLiteral("SaveSQL"), "BtnSaveSql", [this] { saveSql(); }));
    csv_ = button(QStringLiteral(" -> CSV"), "BtnCsv", [this] { exportCsv(); });
    row->addWidget(csv_);
    // A QAction rather than a button so its enabled state and trigger can be driven from wireXml
    // and updateStates.
    actXml = new QAction(QStringLiteral("-> XML"), this);
    actXml->setObjectName(QStringLiteral("ActXml"));
    auto* xml = new QToolButton(this);
    xml->setObjectName(QStringLiteral("BtnXml"));
    xml->setDefaultAction(actXml);
    xml->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(xml);
    row->addWidget(button(QStringLiteral("Vissza"), "BtnVissza", [this] { close(); }));
    row->addStretch();
    row->addWidget(dbLabel);
    row->addWidget(count_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_, 2);
    layout->addLayout(row);
    layout->addWidget(grid_, 3);
    resize(720, 520);
    // Starts with the CSV button and the XML action disabled, since no query is open yet.
    updateStates();
}

TFormSql::~TFormSql() {
    if (query_->active()) {
        try {
            // Any exception is swallowed, because a destructor must not throw.
            query_->close();
        } catch (...) {
        }
    }
}

void TFormSql::wireXml(std::function<void()> handler) {
    // A new handler replaces the one before.
    disconnect(xmlConnection_);
    xmlConnection_ = connect(actXml, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    xmlWired_ = true;
    updateStates();
}

void TFormSql::updateStates() {
    csv_->setEnabled(query_->active());
    // "-> XML" needs both a handler and an open result; CSV needs only the result.
    actXml->setEnabled(xmlWired_ && query_->active());
}

QString TFormSql::rowCountText() const {
    return count_->text();
}

void TFormSql::showRowCount() {
    // The count is empty rather than 0 when no result is open.
    count_->setText(query_->active() ? QString::number(query_->recordCount()) : QString());
    updateStates();
}

bool TFormSql::execSql() {
    // Connects through the main window when needed; a failed connect returns false here with
    // nothing further shown.
    if (!main_.connection().connected() && !main_.connectDb()) return false;
    const BatchResult result =
        sqlbatch::run(main_.connection().database(), editor_->toPlainText(), &main_.connection().log());
    if (!result.ok) {
        prompt::error(kError, result.message);
        return false;
    }
    prompt::message(QStringLiteral("Üzenet"), QStringLiteral("ExecSQL végrehajtás befejezve."));
    return true;
}

void TFormSql::closeResult() {
    if (query_->active()) query_->close();
    showRowCount();
}

bool TFormSql::openQuery() {
    // The old result is closed first, so a failed connect or open leaves an empty grid and count.
    closeResult();
    if (!main_.connection().connected() && !main_.connectDb()) return false;
    query_->setSQL(editor_->toPlainText());
    try {
        query_->open();
    } catch (const EDatabaseError& e) {
        prompt::error(kError, e.message());
        // Refreshed after the failure so the CSV and XML items stay disabled.
        showRowCount();
        return false;
    }
    // Columns are fitted only after a successful open, to the rows just loaded.
    grid_->resizeColumnsToContents();
    showRowCount();
    return true;
}

bool TFormSql::loadSql(const QString& file) {
    const QString path =
        file.isEmpty() ? prompt::openFile(QStringLiteral("LoadSQL"), main_.fileFolder(), kSqlFilter) : file;
    if (path.isEmpty()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        prompt::error(kError, QStringLiteral("A fájl nem olvasható: %1\n%2").arg(path, f.errorString()));
        return false;
    }
    // The whole file, read as UTF-8, replaces the editor's text.
    editor_->setPlainText(QString::fromUtf8(f.readAll()));
    return true;
}

bool TFormSql::saveSql(const QString& file) {
    const QString path =
        file.isEmpty()
            ? prompt::saveFile(QStringLiteral("SaveSQL"),
                               QDir(main_.fileFolder()).filePath(QStringLiteral("query.sql")), kSqlFilter)
            : file;
    if (path.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves the old file untouched.
    QSaveFile f(path);
    const QByteArray bytes = editor_->toPlainText().toUtf8();
    // A short write counts as a failure as well.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        prompt::error(kError, QStringLiteral("A fájl nem írható: %1\n%2").arg(path, f.errorString()));
        return false;
    }
    return true;
}

int TFormSql::exportCsv(const QString& file) {
    // Returns -1 when no result is open or no file is chosen; otherwise TCSVEXPIMP::Export's
    // return value.
    if (!query_->active()) return -1;
    const QString path =
        file.isEmpty()
            ? prompt::saveFile(QStringLiteral(" -> CSV"),
                               QDir(main_.fileFolder()).filePath(QStringLiteral("SQLanswer.CSV")), kCsvFilter)
            : file;
    if (path.isEmpty()) return -1;
    TCSVEXPIMP csv;
    csv.CSVnev = path;
    return csv.Export(*query_);
}

void TFormSql::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The place is read only once per showing; done() clears the flag so the next show reads it
    // again.
    if (placed_) return;
    placed_ = true;
    WindowPlace place;
    // Only the stored position is applied; the stored width and height are not used here.
    if (dbkarbansettings::readPlace(QDir::currentPath(), &place)) move(place.left, place.top);
}

void TFormSql::savePlace() {
    const QRect frame = frameGeometry();
    // The brace order must match WindowPlace's member order: top, left, width, height.
    WindowPlace place{frame.top(), frame.left(), frame.width(), frame.height()};
    QString error;
    if (!dbkarbansettings::writePlace(QDir::currentPath(), place, &error)) prompt::error(kError, error);
}

void TFormSql::done(int result) {
    // "Vissza", ESC and the window's close button all end here.
    if (isVisible()) savePlace();
    placed_ = false;
    QDialog::done(result);
}

void TFormSql::keyPressEvent(QKeyEvent* event) {
    // F10 opens the calculator and F11 the calendar; every other key, Esc included, goes to
    // QDialog.
    if (event->key() == Qt::Key_F10) return accessories::calculator(this);
    if (event->key() == Qt::Key_F11) return accessories::calendar(this);
    QDialog::keyPressEvent(event);
}

} // namespace dbkarban
