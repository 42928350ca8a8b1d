#pragma once
#include "BaseDialog.h"
#include "NavVatRates.h"

class DatasetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TUniSQLTable;

/// "NAV ÁFA besorolás": how each VAT key is reported to the authority (table NAVAFA, created and
/// completed with the defaults of the VAT key register when the window opens). "F4 &Módosít"
/// opens the lower panel for the selected key until "&Rendben" stores it or "&Mégsem" drops it;
/// an exemption, out-of-scope or margin rule must name one of the authority's cases.
class TFormNavAfa : public BaseDialog {
    Q_OBJECT
public:
    explicit TFormNavAfa(QWidget* parent = nullptr);
    ~TFormNavAfa() override;

    void startModify();
    /// "&Rendben": the rule is checked, then stored; false (after saying why) when refused.
    bool save();
    /// "&Mégsem": the change is dropped.
    void abandon();
    bool editing() const;

    TUniSQLTable& table() const { return *table_; }
    QTableView* grid() const { return grid_; }
    QComboBox* kindBox() const { return kind_; }
    QLineEdit* percentageEdit() const { return percentage_; }
    QComboBox* caseBox() const { return case_; }
    QLineEdit* reasonEdit() const { return reason_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    nav::VatRule shownRule() const;
    void showRow();
    void fillCases();
    void updateMode();
    void syncTable();

    TUniSQLTable* table_;
    DatasetModel* model_;
    QTableView* grid_;
    QWidget* panel_;
    QLabel* key_;
    QComboBox *kind_, *case_;
    QLineEdit *percentage_, *reason_;
    QPushButton *modify_, *exit_, *cancel_, *ok_;
};
