#pragma once
#include "BaseDialog.h"

class DatasetModel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TUniSQLTable;

/// "ÁFA kontirozás": the VAT account of each VAT key (AFAKONT, created when missing). Insert and
/// Modify open the lower panel for one row until "&Rendben" posts it or "&Mégsem" drops it; the key
/// must be one of the VAT keys valid today and fills the name.
class TFormAFAKontir : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormAFAKontir(QWidget* parent = nullptr);
    ~TFormAFAKontir() override;

    void startInsert();
    void startModify();
    void deleteCurrent();
    /// "&Rendben": the key is checked, then the row is posted.
    void save();
    /// "&Mégsem": the row is dropped.
    void abandon();
    bool editing() const;

    TUniSQLTable& table() const { return *table_; }
    QTableView* grid() const { return grid_; }
    QLineEdit* keyEdit() const { return key_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* accountEdit() const { return account_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The key check on leaving the key field; false (with the message) when the key is not
    /// valid today.
    bool checkKey();
    void beginEdit();
    void updateMode();
    void showRow();
    void syncTable();

    TUniSQLTable* table_;
    DatasetModel* model_;
    QTableView* grid_;
    QWidget* panel_;
    QLineEdit *key_, *name_, *account_;
    QPushButton *modify_, *insert_, *delete_, *exit_, *cancel_, *ok_;
    QString keyOnEntry_;
    bool checkingKey_ = false;
};
