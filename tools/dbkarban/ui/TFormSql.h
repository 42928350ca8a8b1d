#pragma once
// Dbkarban's SQL window: a SQL text, run as a query on the main window's connection or as a batch
// of statements, its result in a grid, SQL files loaded and saved, the result exported.
#include <QDialog>

#include <functional>

class DatasetModel;
class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TUniSQLQuery;

namespace dbkarban {

class TFoKepernyo;

class TFormSql : public QDialog {
    Q_OBJECT
public:
    explicit TFormSql(TFoKepernyo& main);
    ~TFormSql() override;

    QPlainTextEdit* editor() const { return editor_; }
    /// The result of "Open" (active while shown).
    TUniSQLQuery* query() const { return query_; }
    /// "Db:" as shown.
    QString rowCountText() const;

    /// "ExecSQL": the text as a batch of statements, each logged once it ran. True when all ran.
    bool execSql();
    /// "Open": the text as a query on the main window's connection (connecting it first when
    /// needed). True when the result is shown.
    bool openQuery();
    /// "LoadSQL" / "SaveSQL" (the file asked for when empty).
    bool loadSql(const QString& file = {});
    bool saveSql(const QString& file = {});
    /// Closes the result (the main window disconnects).
    void closeResult();
    /// " -> CSV": the result into a CSV file (asked for, "SQLanswer.CSV" proposed, when empty).
    int exportCsv(const QString& file = {});

    /// "-> XML", carried out by another part of the tool: disabled until wired.
    QAction* actXml = nullptr;
    /// The file name "-> XML" proposes.
    static QString xmlFileName() { return QStringLiteral("Query.XML"); }
    void wireXml(std::function<void()> handler);

    /// Closing writes the window's position ("ALAPFORM.WXY" of the current folder).
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRowCount();
    void savePlace();
    void updateStates();

    TFoKepernyo& main_;
    QPlainTextEdit* editor_ = nullptr;
    QTableView* grid_ = nullptr;
    TUniSQLQuery* query_ = nullptr;
    DatasetModel* model_ = nullptr;
    QLineEdit* count_ = nullptr;
    QPushButton* csv_ = nullptr;
    QMetaObject::Connection xmlConnection_;
    bool xmlWired_ = false;
    bool placed_ = false;
};

} // namespace dbkarban
