#pragma once
#include "BaseDialog.h"
#include "BrowseCursor.h"
#include "CashVouchers.h"
#include "TUniSQLQuery.h"

class DatasetModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTableView;
class TdateEdit;
class TUniSQLDatabase;

/// "Pénztár bizonylatok": the cash vouchers (one number given to cash invoices of one day and one
/// workstation). Browse mode shows the voucher of the grid's row with its invoices; Insert gives a
/// new number to the day's invoices without voucher, F4 changes the invoices or the number of the
/// current voucher, Delete removes the number. The numbers are written by cashvouchers::save.
class TFormPenztar : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Insert, Modify };

    explicit TFormPenztar(TUniSQLDatabase& db, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    QTableView* grid() const { return grid_; }
    QListWidget* checkList() const { return list_; }
    TdateEdit* dateField() const { return date_; }
    QSpinBox* workstationField() const { return workstation_; }
    QLineEdit* numberField() const { return number_; }
    QLineEdit* totalField() const { return total_; }

    void newVoucher();
    void changeVoucher();
    void deleteVoucher();
    void confirm();
    void cancelEdit();

protected:
    void showEvent(QShowEvent* event) override;
    bool handleDialogKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openGrid();
    void setMode(Mode mode);
    void showVoucher();
    cashvouchers::Voucher currentVoucher() const;
    bool hasVoucher() const;
    void fillList(const QList<cashvouchers::Line>& lines);
    QList<cashvouchers::Line> listLines() const;
    void recomputeTotal();
    void fieldLeft();
    void itemChanged(QListWidgetItem* item);

    TUniSQLDatabase& db_;
    TUniSQLQuery query_;
    DatasetModel* model_ = nullptr;
    BrowseCursor cursor_;
    QTableView* grid_ = nullptr;
    QListWidget* list_ = nullptr;
    TdateEdit* date_ = nullptr;
    QSpinBox* workstation_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* btnNew_ = nullptr;
    QPushButton* btnChange_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    Mode mode_ = Mode::Browse;
    QString oldNumber_;
    bool filled_ = false;       // the list holds the free invoices of filledDate_ / filledWorkstation_
    QDate filledDate_;
    int filledWorkstation_ = 0;
    bool opened_ = false;
    bool refilling_ = false;
};
