#pragma once
#include "BaseDialog.h"

class DatasetModel;
class QLineEdit;
class QPushButton;
class QTableView;
class TUniSQLTable;

/// "Munkaszámok": the work numbers (table MSZ, created on first use; an empty table is filled
/// once from "Munkaszamok.ini" of the program folder). A row is added or changed in the fields
/// "Kód:" and "Megnevezés:": while it is edited the grid and the three editing buttons are
/// disabled, "&Rendben" is enabled and the title reads "Munkaszám felvitele" or "Munkaszám
/// módosítása"; otherwise "Munkaszámok".
class TFormMunkaszamok : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormMunkaszamok(QWidget* parent = nullptr);
    ~TFormMunkaszamok() override;

    /// "INS &Új felvitel", "F4 &Módosítás", "Del &Törlés".
    void startNew();
    void startChange();
    void deleteCurrent();
    /// "&Rendben": a new code already in the table is refused ("Már van ilyen"); otherwise the
    /// row is stored, the table re-read and browsing goes on.
    void save();
    /// "&Mégsem": abandons the new or changed row.
    void abandon();
    bool editing() const;

    TUniSQLTable& table() const { return *table_; }
    QTableView* grid() const { return grid_; }
    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QPushButton* button(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openTable();
    void updateMode();
    void showRow();
    void syncTable();
    void selectCode(const QString& kod);

    QString programFolder_;
    TUniSQLTable* table_;
    DatasetModel* model_;
    QTableView* grid_;
    QLineEdit* code_;
    QLineEdit* name_;
    QPushButton* new_;
    QPushButton* change_;
    QPushButton* delete_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* close_;
};
