#pragma once
#include "BaseDialog.h"

class QComboBox;
class TdateEdit;
class TUniSQLDatabase;

/// "Napi összesítő": the day, the payment method (the FIZMOD rows in table order, the second
/// preselected) and the currency (the codes of "penzek.ini", the first preselected). "&Rendben"
/// writes "Napi_lista" into the program folder and starts the previewer; the window closes
/// whether there was anything to list or not.
class TFormNapiOssz : public BaseDialog {
    Q_OBJECT
public:
    TFormNapiOssz(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent = nullptr);

    TdateEdit* dateEdit() const { return date_; }
    QComboBox* paymentBox() const { return payment_; }
    QComboBox* currencyBox() const { return currency_; }

    /// "&Rendben".
    void confirm();

private:
    TUniSQLDatabase& db_;
    QString folder_;
    TdateEdit* date_;
    QComboBox* payment_;
    QComboBox* currency_;
};

namespace reportscreens {

/// "&Napi összesítő" of the main window.
void openDailySummary(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder);
} // namespace reportscreens
