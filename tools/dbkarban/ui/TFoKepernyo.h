#pragma once
// Dbkarban's main window: connection fields, the table of "Table Name:" in an editable grid with
// its navigator, the menus of the table, the SQL window and the tools.
#include "DbkarbanConnection.h"
#include "DbkarbanSettings.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

class PendingRowGrid;
class PendingRowModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TUniSQLTable;

namespace dbkarban {

class TFormSql;

class TFoKepernyo : public QMainWindow {
    Q_OBJECT
public:
    /// Reads "Dbkarban.ini" and "Stilus.ini" of `programFolder`; the settings are written back
    /// when the window closes.
    explicit TFoKepernyo(const QString& programFolder, QWidget* parent = nullptr);
    ~TFoKepernyo() override;

    // ---- For the windows and jobs wired to this one ----
    /// The table of "Table Name:" (open while isTableOpen()).
    TUniSQLTable* table() const { return table_; }
    bool isTableOpen() const;
    DbkarbanConnection& connection() { return connection_; }
    /// The settings with the values of the fields as they stand.
    DbkarbanSettings currentSettings() const;
    const DbkarbanStyle& style() const { return style_; }
    const QString& programFolder() const { return programFolder_; }
    /// The folder the file dialogs offer first (the command line's third parameter; else the
    /// current folder).
    QString fileFolder() const;
    void setFileFolder(const QString& folder) { fileFolder_ = folder; }
    /// The text of "LogDir:" as it stands.
    QString logDir() const;
    /// BACKUP or RESTORE when the command line started one of them, else empty.
    const QString& startWord() const { return startWord_; }
    /// Puts the command line's host and database into the fields.
    void setTarget(const QString& host, const QString& database);

    /// "&DB Connect"; false (the reason shown) when nothing connected.
    bool connectDb();
    /// "DB DisConnect": closes the table, empties the table list, disconnects.
    void disconnectDb();
    /// "Open table": the table of "Table Name:" in the order of "Rendezés:"; false when it did not open.
    bool openTable();
    void closeTable();

    // ---- Menu items carried out elsewhere. Disabled until wireAction() ----
    QAction* actStruktura = nullptr; // "Struktura" (needs an open table)
    QAction* actExportXml = nullptr; // "Export -> XML" (needs an open table)
    QAction* actImportXml = nullptr; // "Import <- XML" (needs an open table)
    QAction* actDbMentes = nullptr;  // "DB mentés"
    QAction* actDbToltes = nullptr;  // "DB töltés"
    /// Connects one of the actions above to what it does and enables it as the window's state
    /// allows from then on.
    void wireAction(QAction* action, std::function<void()> handler);

    // ---- The window's own menu items ----
    QAction* actExportCsv = nullptr;
    QAction* actImportCsv = nullptr;
    QAction* actCsvHeader = nullptr; // the CSV files have a header line
    QAction* actSql = nullptr;
    /// "Export -> CSV" into `file` (asked for when empty); rows written or -1.
    int exportCsv(const QString& file = {});
    /// "Import <- CSV" from `file` (asked for when empty); rows added or -1.
    int importCsv(const QString& file = {});
    /// "Struktura": the table's structure as "NAME.SQL" in the files' folder, opened in the text
    /// editor; the file's path, empty when none was written.
    QString writeStructure();
    /// "Export -> XML" into `file` (asked for when empty); rows written or -1.
    int exportXml(const QString& file = {});
    /// "Import <- XML" from `file` (asked for when empty); rows added or -1.
    int importXml(const QString& file = {});
    /// "SQL": the SQL window (made at the first use, kept while this window lives).
    TFormSql* openSqlWindow();
    /// Wires the SQL window's "-> XML" (now, or when the window is made).
    void wireSqlXml(std::function<void(TFormSql&)> handler);

    /// BACKUP or RESTORE of the command line: once the window is up, "DB mentés" or "DB töltés"
    /// runs by itself (nothing happens while that item is not wired).
    void runAtStart(const QString& word);

    /// The record count of "Rekordok száma:" and the status line, as shown.
    QString recordCountText() const;
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFields();
    void buildMenus();
    void updateStates();
    void showRecordCount();
    void fillDatabases();
    void fillTables();
    void applyOrder();
    void reportLogFailure(const QString& why);
    // Navigator.
    void navigate(int button);
    /// The file of an export or import: `file`, or asked for; empty when there is none or no
    /// open table (a new row is stored first).
    QString transferFile(const QString& file, const QString& caption, const QString& proposed,
                         const QString& filter, bool writing);
    /// Runs an export with the grid not drawn; an import with the grid's statement log detached,
    /// its database error shown, and the record count refreshed. Rows written or added, or -1.
    int exportRows(const std::function<int()>& write);
    int importRows(const std::function<int()>& read);
    bool postInsert();
    void deleteCurrent();

    QString programFolder_;
    QString fileFolder_;
    DbkarbanSettings settings_;
    DbkarbanStyle style_;
    DbkarbanConnection connection_;
    TUniSQLTable* table_ = nullptr;
    PendingRowGrid* grid_ = nullptr;
    PendingRowModel* model_ = nullptr;
    QPointer<TFormSql> sql_;
    std::function<void(TFormSql&)> sqlXml_;
    std::map<QAction*, bool> wired_;
    QString startWord_;

    QComboBox* database_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* logDir_ = nullptr;
    QLineEdit* order_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLineEdit* dbDir_ = nullptr;
    QComboBox* tableName_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* btnConnect_ = nullptr;
    QPushButton* btnDisconnect_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    std::vector<QToolButton*> navigator_;
    QString appliedOrder_;
};

} // namespace dbkarban
