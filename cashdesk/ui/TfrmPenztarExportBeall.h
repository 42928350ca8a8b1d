#pragma once
#include "BaseDialog.h"
#include "CashDeskExport.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TUniSQLDatabase;

/// "Automatikus Pénztár Export Beállítások": switches the automatic cash-desk export, names the
/// cash-desk program, the payment methods whose invoices are passed, and the cash-desk database
/// of each currency. "&Rendben" writes [PENZTAREXPORT] of the company's "BLV.INI".
class TfrmPenztarExportBeall : public BaseDialog {
    Q_OBJECT
public:
    TfrmPenztarExportBeall(TUniSQLDatabase& db, const QString& programFolder, const QString& companyFolder,
                           QWidget* parent = nullptr);

    QCheckBox* enabledBox() const { return enabled_; }
    QLineEdit* pathField() const { return path_; }
    QLabel* infoLine() const { return info_; }
    QListWidget* methodList() const { return methods_; }
    /// The drop-down list of a currency code; null when there is none.
    QComboBox* currencyBox(const QString& code) const;

    /// The path check: trims the path, completes a folder with the program's file name, and
    /// tells in the information line whether the program is there.
    void checkPath();
    /// F2: the file dialog for the program.
    void browse();
    void save();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    TUniSQLDatabase& db_;
    QString settingsPath_;
    QString programFolder_;
    cashdeskexport::Settings settings_;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLabel* info_ = nullptr;
    QListWidget* methods_ = nullptr;
    QGridLayout* currencyGrid_ = nullptr;
    QList<QPair<QString, QComboBox*>> currencies_;
    bool filled_ = false;
};
