// Dbkarban's windows offscreen against the test server: the main window's states, the grid's
// edits reaching the server and the statement log, the modes without a driver, the SQL window's
// ExecSQL, Open and position file, the CSV menu items, and the SQLLOAD check.
#include "DbkarbanCommandLine.h"
#include "DbkarbanSettings.h"
#include "FileBackupFlow.h"
#include "IniFile.h"
#include "PendingRowModel.h"
#include "Scripted.h"
#include "TFoKepernyo.h"
#include "TFormSql.h"
#include "TUniSQLTable.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace testsupport;
using dbkarban::TFoKepernyo;
using dbkarban::TFormSql;

namespace {

/// The settings of the test server for `database`.
DbkarbanSettings serverSettings(const QString& database) {
    // Copies the test server's host, port, user and password. The database comes from the argument
    // and the table is T; every other setting keeps its default.
    const ServerSettings srv = server();
    DbkarbanSettings s;
    s.dbName = database;
    s.tableName = QStringLiteral("T");
    s.host = srv.host;
    s.port = srv.port;
    s.user = srv.user;
    s.password = srv.password;
    return s;
}

/// Puts the working directory back when the test ends.
struct CurrentDir {
    // The member initializer runs before the constructor body, so `saved` holds the directory as
    // it was before the change.
    QString saved = QDir::currentPath();
    explicit CurrentDir(const QString& dir) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(saved); }
};

// Returns names only, sorted by name. The tests read files[0], files[1] and so on as the order in
// which the statements ran, which relies on the log names sorting that way.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

QString fileText(const QString& path) {
    return QString::fromUtf8(readFile(path));
}

// Uses separate temporary folders for the per-user configuration, the program folder (which holds
// Dbkarban.ini) and the statement logs.
class DbkarbanWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveServer()) GTEST_SKIP() << "no test server";
        // Sends anything written to the per-user configuration location into a temporary directory
        // instead of the user's own.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        db = std::make_unique<TestDatabase>(QStringLiteral("dkw"));
        // Both rows are relied on below: ID 1 'alma' 10.5 and ID 2 'körte' 20 decide the sort
        // results and the counts of 2.
        db->exec("create table T (ID int primary key, NEV varchar(20), AR decimal(10,2));"
                 "insert into T values (1, 'alma', 10.5), (2, 'körte', 20)");
        QString error;
        // The settings are written before any window is built, because a window reads them when it
        // starts. A failure stops the test here.
        ASSERT_TRUE(dbkarbansettings::write(program.path(), serverSettings(db->name()), &error))
            << error.toStdString();
    }
    // Looks a child up by object name. When none is found it records a non-fatal failure naming it
    // and returns null.
    template <class T> T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // QAbstractButton covers both the push buttons and the navigator's tool buttons.
    void click(QWidget& w, const char* name) {
        if (auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(name)))
            b->click();
        else
            ADD_FAILURE() << "no button " << name;
    }
    QTemporaryDir config;
    QTemporaryDir program;
    QTemporaryDir logs;
    std::unique_ptr<TestDatabase> db;
};

} // namespace

TEST_F(DbkarbanWindows, ButtonsAndStatusLineFollowConnectOpenCloseDisconnect) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    w.show();
    EXPECT_EQ(w.windowTitle(), QString("Dbkarban"));
    struct State {
        const char* step;
        bool disconnect, open, close;
        const char* status;
        const char* count;
    };
    // Checks every state-dependent widget for one step. Connect is always enabled, while the
    // navigator's insert button and the table menu items follow Close table, so they are enabled
    // only while a table is open.
    auto expect = [&](const State& s) {
        SCOPED_TRACE(s.step);
        EXPECT_TRUE(child<QPushButton>(w, "BtnConnect")->isEnabled());
        EXPECT_EQ(child<QPushButton>(w, "BtnDisconnect")->isEnabled(), s.disconnect);
        EXPECT_EQ(child<QPushButton>(w, "BtnOpenTable")->isEnabled(), s.open);
        EXPECT_EQ(child<QPushButton>(w, "BtnCloseTable")->isEnabled(), s.close);
        EXPECT_EQ(child<QToolButton>(w, "NavInsert")->isEnabled(), s.close);
        for (QAction* tableItem : {w.actExportCsv, w.actImportCsv, w.actStruktura, w.actExportXml, w.actImportXml})
            EXPECT_EQ(tableItem->isEnabled(), s.close) << tableItem->text().toStdString();
        EXPECT_EQ(w.statusText(), QString(s.status));
        EXPECT_EQ(w.recordCountText(), QString(s.count));
        // Not wired in this window: the backup items stay disabled.
        for (QAction* hook : {w.actDbMentes, w.actDbToltes})
            EXPECT_FALSE(hook->isEnabled()) << hook->text().toStdString();
    };
    expect({"start", false, false, false, "DB disconnected ", ""});
    // Opening the database list while disconnected asks the server through a short connection.
    auto* databases = child<QComboBox>(w, "EditDatabase");
    // Opening the popup fills the list from the server; the selection stays on the configured
    // database.
    databases->showPopup();
    databases->hidePopup();
    EXPECT_GE(databases->findText(db->name()), 0);
    EXPECT_EQ(databases->currentText(), db->name());
    expect({"database list", false, false, false, "DB disconnected ", ""});
    click(w, "BtnConnect");
    expect({"connected", true, true, false, "DB connected ", ""});
    click(w, "BtnOpenTable");
    // The record count is right-aligned in six characters.
    expect({"table open", true, true, true, "DB connected Table opened ", "     2"});
    click(w, "BtnCloseTable");
    expect({"table closed", true, true, false, "DB connected ", ""});
    click(w, "BtnOpenTable");
    auto* tables = child<QComboBox>(w, "EditTableName");
    tables->showPopup(); // fills the list with the database's tables
    tables->hidePopup();
    EXPECT_EQ(tables->count(), 1);
    click(w, "BtnDisconnect");
    expect({"disconnected", false, false, false, "DB disconnected ", ""});
    // Disconnecting empties the table list but keeps the typed table name.
    EXPECT_EQ(tables->count(), 0);
    EXPECT_EQ(tables->currentText(), QString("T"));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
}

TEST_F(DbkarbanWindows, SettingsAreReadAtStartAndWrittenWhenTheWindowCloses) {
    ScriptedPrompts prompts;
    {
        // The window lives only in this block, so it is closed and destroyed before the settings
        // are read back.
        TFoKepernyo w(program.path());
        w.show();
        EXPECT_EQ(child<QComboBox>(w, "EditDatabase")->currentText(), db->name());
        EXPECT_EQ(child<QComboBox>(w, "EditTableName")->currentText(), QString("T"));
        EXPECT_EQ(child<QLineEdit>(w, "EditHost")->text(), server().host);
        // The password is nowhere on the window.
        QStringList shown;
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            shown << e->text();
        // The check runs only with a non-empty password.
        if (!server().password.isEmpty()) {
            EXPECT_FALSE(shown.contains(server().password));
        }
        child<QComboBox>(w, "EditTableName")->setEditText("MASIK");
        child<QComboBox>(w, "ComboSqlMod")->setCurrentIndex(3);
        child<QLineEdit>(w, "EditDbDir")->setText("/adat");
        w.close();
    }
    const DbkarbanSettings s = dbkarbansettings::read(program.path());
    EXPECT_EQ(s.dbName, db->name());
    EXPECT_EQ(s.tableName, QString("MASIK"));
    EXPECT_EQ(s.sqlMode, 3);
    EXPECT_EQ(s.dbDir, QString("/adat"));
    EXPECT_EQ(s.password, server().password);
    if (!server().password.isEmpty()) {
        // The password reads back unchanged, yet its text does not appear in Dbkarban.ini.
        EXPECT_FALSE(readFile(program.filePath("Dbkarban.ini")).contains(server().password.toUtf8()));
    }
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
}

TEST_F(DbkarbanWindows, SortOrderIsAppliedWhenTheFieldIsLeft) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    // openTable connects first when needed.
    ASSERT_TRUE(w.openTable());
    auto* grid = child<PendingRowGrid>(w, "DBGrid1");
    auto* order = child<QLineEdit>(w, "EditRendezes");
    const struct {
        const char* order;
        const char* firstName;
        bool refused;
    } cases[] = {{"NEV desc", "körte", false}, {"NINCS", "körte", true}, {"AR", "alma", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        const qsizetype asked = prompts.asked.size();
        order->setText(QString::fromUtf8(c.order));
        // The signal is emitted directly because the edit never has focus offscreen.
        emit order->editingFinished();
        EXPECT_TRUE(w.isTableOpen());
        // Column 1 is NEV.
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QString::fromUtf8(c.firstName));
        EXPECT_EQ(prompts.asked.size(), asked + (c.refused ? 1 : 0));
    }
}

TEST_F(DbkarbanWindows, ModesWithoutADriverConnectNothingAndSaySo) {
    // Each mode gets a fresh window and a fresh prompt list, and the mode is picked by its text in
    // the combo box.
    for (const char* mode : {"1", "4", "TIBSQL"}) {
        SCOPED_TRACE(mode);
        ScriptedPrompts prompts;
        TFoKepernyo w(program.path());
        auto* modes = child<QComboBox>(w, "ComboSqlMod");
        modes->setCurrentIndex(modes->findText(QString::fromLatin1(mode)));
        EXPECT_FALSE(w.connectDb());
        EXPECT_FALSE(w.connection().connected());
        EXPECT_EQ(w.statusText(), QString("DB disconnected "));
        EXPECT_FALSE(child<QPushButton>(w, "BtnOpenTable")->isEnabled());
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_TRUE(prompts.asked[0].text.contains(
            QString("A(z) „%1” kapcsolati módhoz ezen a rendszeren nincs adatbázis-meghajtó.").arg(mode)))
            << prompts.asked[0].text.toStdString();
    }
}

TEST_F(DbkarbanWindows, GridEditsReachTheServerTheCountFollowsAndEachChangeIsLogged) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    w.show();
    // The log folder is given with a trailing "/ ". The log files are still expected under
    // logs/<database>.
    child<QLineEdit>(w, "EditLogDir")->setText(logs.path() + "/ ");
    ASSERT_TRUE(w.connectDb());
    ASSERT_TRUE(w.openTable());
    const QString logFolder = logs.filePath(db->name());
    auto* grid = child<PendingRowGrid>(w, "DBGrid1");
    auto* model = static_cast<PendingRowModel*>(grid->model());

    // Insert: the navigator's "+" adds a row, its cells are typed, the tick stores it.
    click(w, "NavInsert");
    // The navigator's insert leaves a pending row that is not yet stored.
    const int newRow = model->pendingRow();
    EXPECT_TRUE(model->isPending(model->index(newRow, 0)));
    grid->closePersistentEditor(grid->currentIndex());
    ASSERT_TRUE(model->setData(model->index(newRow, 0), "3", Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(newRow, 1), "szilva", Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(newRow, 2), "7.25", Qt::EditRole));
    // Post stores the pending row: one INSERT, and the count rises to 3.
    click(w, "NavPost");
    EXPECT_EQ(scalar(db->db(), "select concat(NEV, '/', AR) from T where ID = 3"), QString("szilva/7.25"));
    EXPECT_EQ(w.recordCountText(), QString("     3"));

    // Edit a stored cell: it is stored at once.
    ASSERT_TRUE(model->setData(model->index(0, 1), "birs", Qt::EditRole));
    EXPECT_EQ(scalar(db->db(), "select NEV from T where ID = 1"), QString("birs"));

    // Delete the second row after the question.
    grid->setCurrentIndex(model->index(1, 0));
    // Answers the delete question with yes.
    prompts.yes();
    click(w, "NavDelete");
    EXPECT_EQ(scalar(db->db(), "select count(*) from T where ID = 2"), QString("0"));
    EXPECT_EQ(scalar(db->db(), "select count(*) from T"), QString("2"));
    EXPECT_EQ(w.recordCountText(), QString("     2"));
    EXPECT_EQ(model->rowCount(), 2);

    // One file per statement, in the order they ran, nothing left as ".tmp".
    const QStringList files = filesIn(logFolder);
    // One file per statement: the INSERT, the UPDATE and the DELETE, in that order.
    ASSERT_EQ(files.size(), 3) << files.join("|").toStdString();
    for (const QString& f : files)
        EXPECT_TRUE(f.endsWith(".sql")) << f.toStdString();
    EXPECT_TRUE(fileText(logFolder + "/" + files[0]).startsWith("INSERT INTO T"));
    EXPECT_TRUE(fileText(logFolder + "/" + files[0]).contains("'szilva'"));
    EXPECT_TRUE(fileText(logFolder + "/" + files[1]).startsWith("UPDATE T SET"));
    EXPECT_TRUE(fileText(logFolder + "/" + files[1]).contains("'birs'"));
    EXPECT_TRUE(fileText(logFolder + "/" + files[2]).startsWith("DELETE FROM T"));
    EXPECT_FALSE(prompts.wasAsked("HIBA")) << prompts.texts().join("|").toStdString();
    for (const auto& r : prompts.asked)
        EXPECT_NE(r.caption, QString("HIBA!")) << r.text.toStdString();
}

TEST_F(DbkarbanWindows, CsvMenuItemsRoundTripAndLogOnlyTheNullFilling) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    child<QLineEdit>(w, "EditLogDir")->setText(logs.path());
    ASSERT_TRUE(w.openTable()); // connects first
    // The export writes a header line.
    w.actCsvHeader->setChecked(true);
    QTemporaryDir out;
    const QString file = out.filePath("t.csv");
    EXPECT_EQ(w.exportCsv(file), 2);
    db->exec("delete from T");
    // The rows were deleted outside the table object, so it is reopened and shows 0.
    w.table()->Reopen();
    EXPECT_EQ(w.recordCountText(), QString("     0"));
    EXPECT_EQ(w.importCsv(file), 2);
    EXPECT_EQ(w.recordCountText(), QString("     2"));
    EXPECT_EQ(rows(db->db(), "select ID, NEV from T order by ID"), QStringList({"1|alma", "2|körte"}));
    // The rows of the file are not logged one by one; the null-filling updates are, one per field
    // that may hold a null (ID, the key, is NOT NULL: nothing to fill there).
    const QStringList files = filesIn(logs.filePath(db->name()));
    // Only two files: one UPDATE for NEV and one for AR. Field names are quoted in backticks.
    ASSERT_EQ(files.size(), 2) << files.join("|").toStdString();
    EXPECT_TRUE(fileText(logs.filePath(db->name()) + "/" + files[0]).contains("`NEV`"));
    EXPECT_TRUE(fileText(logs.filePath(db->name()) + "/" + files[1]).contains("`AR`"));
    for (const QString& f : files)
        EXPECT_TRUE(fileText(logs.filePath(db->name()) + "/" + f).startsWith("UPDATE ")) << f.toStdString();
}

TEST_F(DbkarbanWindows, XmlMenuItemsRoundTripAndStructureIsWrittenForTheEditor) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    child<QLineEdit>(w, "EditLogDir")->setText(logs.path());
    ASSERT_TRUE(w.openTable());
    QTemporaryDir out;
    w.setFileFolder(out.path());
    const QString file = out.filePath("t.xml");
    EXPECT_EQ(w.exportXml(file), 2);
    db->exec("delete from T");
    w.table()->Reopen();
    EXPECT_EQ(w.importXml(file), 2);
    EXPECT_EQ(w.recordCountText(), QString("     2"));
    EXPECT_EQ(rows(db->db(), "select ID, NEV from T order by ID"), QStringList({"1|alma", "2|körte"}));
    // The rows of a file are not grid edits: nothing of them in the statement log.
    for (const QString& f : filesIn(logs.filePath(db->name())))
        EXPECT_FALSE(fileText(logs.filePath(db->name()) + "/" + f).startsWith("INSERT")) << f.toStdString();

    // "Struktura" writes "T.SQL" into the files' folder and hands it to the editor of NOTEPAD.
    const QString editor = QStandardPaths::findExecutable("true");
    ASSERT_FALSE(editor.isEmpty());
    // Closing writes Dbkarban.ini, and NOTEPAD is then added to it, so a new window reads the
    // editor from the file.
    w.close(); // writes Dbkarban.ini
    {
        IniFile settings(program.filePath("Dbkarban.ini"));
        settings.writeString("INI", "NOTEPAD", editor);
        ASSERT_TRUE(settings.save());
    }
    TFoKepernyo again(program.path());
    again.setFileFolder(out.path());
    ASSERT_TRUE(again.openTable());
    const qsizetype asked = prompts.asked.size();
    const QString sql = again.writeStructure();
    EXPECT_EQ(QFileInfo(sql).fileName(), QString("T.SQL"));
    EXPECT_TRUE(fileText(sql).startsWith("CREATE TABLE T")) << fileText(sql).toStdString();
    EXPECT_EQ(prompts.asked.size(), asked) << prompts.texts().join("|").toStdString(); // no editor trouble
}

TEST_F(DbkarbanWindows, DbMentesAndDbToltesSaveAndBringBackTheDatabase) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    // Wiring the file backup is what enables the backup item.
    wireFileBackup(w);
    w.show();
    ASSERT_TRUE(w.connectDb());
    EXPECT_TRUE(w.actDbMentes->isEnabled());
    QTemporaryDir out;
    w.setFileFolder(out.path());
    const QString archive = out.filePath("ment.zip");
    // Answers the target dialog with Ok and the archive path.
    prompts.answer(prompt::Button::Ok, archive); // the target dialog
    ASSERT_TRUE(runBackup(w)) << prompts.texts().join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_TRUE(prompts.wasAsked("Az adatbázis mentése elkészült")) << prompts.texts().join("|").toStdString();
    EXPECT_TRUE(w.connection().connected()); // connected again after the work

    // The changes after the backup show whether a restore replaced the data or left it alone.
    db->exec("update T set NEV = 'szilva' where ID = 1; insert into T values (3, 'dió', 1)");
    // A damaged archive is refused with its message and the database stays as it is.
    const QString broken = out.filePath("tort.zip");
    {
        QFile in(archive), cut(broken);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        // The broken copy holds the first half of the archive's bytes.
        cut.write(in.read(in.size() / 2));
    }
    prompts.answer(prompt::Button::Ok, broken); // the copy dialog's open dialog
    EXPECT_FALSE(runRestore(w));
    EXPECT_TRUE(prompts.wasAsked("tömöritett")) << prompts.texts().join("|").toStdString();
    // After the failed restore the data is still as the update and insert left it.
    EXPECT_EQ(rows(db->db(), "select ID, NEV from T order by ID"), QStringList({"1|szilva", "2|körte", "3|dió"}));
    auto* panel = w.findChild<QWidget*>("PanelFolyamat");
    EXPECT_TRUE(!panel || !panel->isVisible()); // the progress panel is gone after an error

    prompts.answer(prompt::Button::Ok, archive);
    ASSERT_TRUE(runRestore(w)) << prompts.texts().join("|").toStdString();
    EXPECT_TRUE(prompts.wasAsked("Az adatbázis betöltése befejeződött")) << prompts.texts().join("|").toStdString();
    // The good archive brings back the two rows as they were at backup time.
    EXPECT_EQ(rows(db->db(), "select ID, NEV from T order by ID"), QStringList({"1|alma", "2|körte"}));
    EXPECT_TRUE(w.connection().connected());
    // The copy brought next to the program folder is gone again.
    EXPECT_TRUE(QDir(program.path()).entryList({"dbkload_*"}, QDir::Files).isEmpty());
}

TEST_F(DbkarbanWindows, SqlWindowOpensOnTheMainConnectionAndExecSqlLogsEachPiece) {
    ScriptedPrompts prompts;
    TFoKepernyo w(program.path());
    w.show();
    child<QLineEdit>(w, "EditLogDir")->setText(logs.path());
    // The window opens with a sample statement, and its XML item stays disabled until it is wired
    // and there is a result.
    TFormSql* sql = w.openSqlWindow();
    EXPECT_EQ(sql->windowTitle(), QString("SQL"));
    EXPECT_EQ(sql->editor()->toPlainText(),
              QString("select * from \"c:\\path\\Tabla.dbf\"\nwhere mezo1 = \"123\"\norder by mezo2"));
    EXPECT_FALSE(sql->actXml->isEnabled());
    int xmlRuns = 0;
    // A call for this window counts 1 and a call for any other window counts 100, so the total
    // shows both the call count and which window was passed.
    w.wireSqlXml([&](TFormSql& window) { xmlRuns += &window == sql ? 1 : 100; });

    // "Open" connects the main window first; reading is not logged.
    sql->editor()->setPlainText("select * from T order by ID");
    click(*sql, "BtnOpen");
    EXPECT_TRUE(w.connection().connected());
    EXPECT_EQ(w.statusText(), QString("DB connected "));
    EXPECT_EQ(sql->rowCountText(), QString("2"));
    ASSERT_TRUE(sql->actXml->isEnabled()); // wired, and there is a result
    sql->actXml->trigger();
    EXPECT_EQ(xmlRuns, 1);
    // Reading a result writes no log file.
    EXPECT_TRUE(filesIn(logs.filePath(db->name())).isEmpty());

    sql->editor()->setPlainText(
        "create table L (A int);\ninsert into L values (1), (2);\nupdate L set A = A + 10");
    click(*sql, "BtnExecSql");
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().text, QString("ExecSQL végrehajtás befejezve."));
    // The three statements ran in order: 1 and 2 were inserted, then 10 was added to each.
    EXPECT_EQ(column(db->db(), "select A from L order by A"), QStringList({"11", "12"}));
    const QString folder = logs.filePath(db->name());
    const QStringList files = filesIn(folder);
    ASSERT_EQ(files.size(), 3) << files.join("|").toStdString();
    // Each piece is logged without its separating semicolon and newline.
    EXPECT_EQ(fileText(folder + "/" + files[0]), QString("create table L (A int)"));
    EXPECT_EQ(fileText(folder + "/" + files[1]), QString("insert into L values (1), (2)"));
    EXPECT_EQ(fileText(folder + "/" + files[2]), QString("update L set A = A + 10"));
    // The names are the day count: 14 characters, the decimal point a "-".
    for (const QString& f : files)
        EXPECT_TRUE(QRegularExpression("^[ \\d]{5}\\d-\\d{7}\\.sql$").match(f).hasMatch()) << f.toStdString();

    // A refused statement stops the batch, is reported and is not logged.
    const qsizetype asked = prompts.asked.size();
    // The second statement names a missing table. The first insert stays, the third never runs,
    // and only the successful insert adds a log file, making four.
    sql->editor()->setPlainText(
        "insert into L values (3);\ninsert into NINCS values (1);\ninsert into L values (4)");
    click(*sql, "BtnExecSql");
    ASSERT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_EQ(prompts.asked.last().caption, QString("HIBA!"));
    EXPECT_EQ(column(db->db(), "select A from L order by A"), QStringList({"3", "11", "12"}));
    EXPECT_EQ(filesIn(folder).size(), 4);

    // Disconnecting the main window takes the result away with the connection.
    ASSERT_TRUE(sql->query()->active());
    // The SQL window's query uses the main connection, so disconnecting deactivates it and clears
    // its row count.
    w.disconnectDb();
    EXPECT_FALSE(sql->query()->active());
    EXPECT_EQ(sql->rowCountText(), QString());
}

TEST_F(DbkarbanWindows, SqlWindowWritesItsPositionAndTakesItBackOnOpening) {
    ScriptedPrompts prompts;
    QTemporaryDir work;
    // The position file is written to the current directory, so the test works in a temporary one
    // and restores the old one at the end.
    CurrentDir cd(work.path());
    TFoKepernyo w(program.path());
    w.show();
    TFormSql* sql = w.openSqlWindow();
    sql->move(140, 90);
    sql->resize(600, 400);
    const QRect frame = sql->frameGeometry();
    click(*sql, "BtnVissza");
    EXPECT_FALSE(sql->isVisible());
    // The frame's top, left, width and height are written one per line. The split accepts both
    // CRLF and LF.
    EXPECT_EQ(QString::fromUtf8(readFile(work.filePath("ALAPFORM.WXY")))
                  .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts),
              QStringList({QString::number(frame.top()), QString::number(frame.left()),
                           QString::number(frame.width()), QString::number(frame.height())}));

    // Another position in the file: opening takes its top and left.
    writeFile(work.filePath("ALAPFORM.WXY"), "55\r\n210\r\n300\r\n200\r\n");
    // Reopening takes the top and left from the file; the size is not checked.
    sql = w.openSqlWindow();
    EXPECT_EQ(sql->frameGeometry().top(), 55);
    EXPECT_EQ(sql->frameGeometry().left(), 210);
}

TEST_F(DbkarbanWindows, BackupWordRunsTheWiredItemOnceTheWindowIsUp) {
    ScriptedPrompts prompts;
    int ran = 0;
    TFoKepernyo w(program.path());
    w.show();
    // Wiring an item enables it. The restore item is not wired and stays disabled.
    w.wireAction(w.actDbMentes, [&] { ++ran; });
    EXPECT_TRUE(w.actDbMentes->isEnabled());
    EXPECT_FALSE(w.actDbToltes->isEnabled());
    w.runAtStart("BACKUP");
    w.runAtStart("RESTORE"); // not wired: nothing happens
    // runAtStart does not run the item at once. The wait lets the event loop run the backup
    // exactly once.
    QTest::qWait(400);
    EXPECT_EQ(ran, 1);
    // A wired table item follows the table's state.
    w.wireAction(w.actStruktura, [] {});
    // Struktura is wired but stays disabled until a table is open.
    EXPECT_FALSE(w.actStruktura->isEnabled());
    ASSERT_TRUE(w.openTable());
    EXPECT_TRUE(w.actStruktura->isEnabled());
}

TEST_F(DbkarbanWindows, SqlLoadTellsWhetherTheServerCanBeReached) {
    {
        ScriptedPrompts prompts;
        DbkarbanSettings stopped = serverSettings(db->name());
        // With nothing listening on port 1, runSqlLoad returns nonzero and shows exactly one
        // prompt.
        stopped.port = "1"; // nothing listens there
        EXPECT_NE(dbkarbanargs::runSqlLoad(stopped, program.path()), 0);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].caption, QString("SQL server elérési hiba"));
        EXPECT_EQ(prompts.asked[0].text, QString("nem sikerült az SQL servert elérni"));
    }
    // The program itself, with the settings of its folder and the command line's database.
    struct Case {
        QStringList args;
        int status;
        const char* stderrPart;
    } cases[] = {
        {{"SQLLOAD", db->name()}, 0, ""},
        {{"SQLLOAD", server().host + "/" + db->name(), QDir::tempPath()}, 0, ""},
        {{"KIIR"}, 2, "Ismeretlen parancssori szó"},
        {{"SQLLOAD", "gep/"}, 2, "Hibás adatbázis megadás"},
        {{"BACKUP", db->name(), program.filePath("nincs")}, 2, "A megadott mappa nem létezik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program finds its folder, and with it Dbkarban.ini, through BILVORA_HOME.
        env.insert("BILVORA_HOME", program.path());
        p.setProcessEnvironment(env);
        p.start(DBKARBAN_EXE, c.args);
        // Each run may take up to 30 seconds.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), c.status) << p.readAllStandardError().toStdString();
        // An empty stderrPart is contained in any text, so in those cases only the exit status is
        // checked.
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromUtf8(c.stderrPart)));
    }
}
