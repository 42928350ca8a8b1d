#pragma once
#include "BaseDialog.h"

#include <QStringList>

#include <functional>

class DatasetModel;
class QPushButton;
class QTableView;
class TUniSQLTable;
struct StartUpResult;

/// The article browser "Cikk Böngésző" over CIKK: code or name order, adding, changing and
/// deleting articles through the article form, and choosing an article for an invoice line.
/// The table is opened when the window is shown (on the last row when CIKKBRLAST is "I", else on
/// the first) and closed when it closes.
class TFormCikkbr : public BaseDialog {
    Q_OBJECT
public:
    enum class Order { Code, Name };

    /// Works on the program's context (connections, settings, VAT key register).
    explicit TFormCikkbr(QWidget* parent = nullptr);
    ~TFormCikkbr() override;

    /// What "Cikklista &importálása" opens (the article import lives above this library): called
    /// with the browser, true when articles were imported. The button is enabled only in browsers
    /// made while a hook is installed; an empty hook removes it.
    static void setImportHook(std::function<bool(QWidget*)> hook);
    /// "Cikklista &importálása": the import, then the grid shows the articles as they now are.
    void importArticles();

    /// Opened for choosing: "&Választ" is enabled and closes with OK on the current row.
    void setChoosing(bool choosing);
    bool choosing() const { return choosing_; }
    /// The code of the current article (the choice after OK); empty when there is none.
    QString currentCode() const;

    /// "K&ód sorrend" and "&Név sorrend" (also a click on the code or name column title).
    void setOrder(Order order);
    Order order() const { return order_; }
    /// "&Insert Felvitel", "F4 &Módosítás", "DEL &Törlés", "&Frissités".
    void addArticle();
    void changeArticle();
    void deleteArticle();
    void refresh();

    TUniSQLTable& table() const { return *table_; }
    DatasetModel* model() const { return model_; }
    QTableView* grid() const { return grid_; }
    QPushButton* button(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openTable();
    /// The article type names (CIKKJEL in table order) the "Jelleg" column shows.
    void readTypeNames();
    void relabel();
    /// Moves the grid's cursor to the table's current row.
    void syncGrid();
    /// Moves the table to the grid's current row.
    void syncTable();

    StartUpResult& ctx_;
    TUniSQLTable* table_;
    DatasetModel* model_;
    QTableView* grid_;
    Order order_ = Order::Code;
    bool choosing_ = false;
    QPushButton* choose_;
    QStringList typeNames_;
};
