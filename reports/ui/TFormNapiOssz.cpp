/*
 * A dialog that collects a day, a payment method and a currency. On confirm it writes the daily
 * summary, closes, and then hands the run to finishList. The payment list comes from the FIZMOD
 * rows of the database, and the currencies come from a file in the program folder.
 */
#include "TFormNapiOssz.h"

#include "DailySummary.h"
#include "DatabaseError.h"
#include "ListScreens.h"
#include "Prompt.h"
#include "TdateEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormNapiOssz::TFormNapiOssz(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent)
    : BaseDialog(parent), db_(db), folder_(programFolder) {
    setObjectName(QStringLiteral("TFormNapiOssz"));
    setWindowTitle(QStringLiteral("Napi összesítő"));
    setHelpTopic(QStringLiteral("napi"));

    date_ = new TdateEdit(this);
    date_->setObjectName(QStringLiteral("DateEdit1"));
    date_->setValue(QDate::currentDate());
    payment_ = new QComboBox(this);
    payment_->setObjectName(QStringLiteral("ComboFizmod"));
    payment_->addItems(reports::paymentMethodNames(db_));
    // The second entry is preselected only when there are at least two; with one entry or none,
    // the combo keeps its default selection.
    if (payment_->count() > 1) payment_->setCurrentIndex(1);
    currency_ = new QComboBox(this);
    currency_->setObjectName(QStringLiteral("ComboPenznem"));
    QString error;
    // A failed read of the currencies is shown, but the dialog still opens with whatever list came
    // back.
    currency_->addItems(reports::dailyCurrencies(folder_, &error));
    if (!error.isEmpty()) prompt::error(QStringLiteral("HIBA!"), error);
    currency_->setCurrentIndex(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dátum:"), date_);
    form->addRow(QStringLiteral("Fizetési mód:"), payment_);
    form->addRow(QStringLiteral("Pénznem:"), currency_);
    QPushButton *ok = nullptr, *cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(confirmRow(ok, cancel, [this] { confirm(); }));
    date_->setFocus();
}

void TFormNapiOssz::confirm() {
    reports::DailySummaryOptions o;
    o.date = date_->value();
    // The method is passed both as its position in the FIZMOD list and as its text.
    o.paymentMethod = payment_->currentIndex();
    o.paymentName = payment_->currentText();
    o.currency = currency_->currentText();
    reports::ListRun run;
    try {
        run = reports::writeDailySummary(db_, o, folder_);
    } catch (const EDatabaseError& e) {
        // Only the message is set; the status stays as a default ListRun has it.
        run.message = e.message();
    }
    // The window closes first: the previewer then takes the screen alone.
    accept();
    // The run is shown after accept(), so empty and failed runs also close the window.
    reportscreens::finishList(run, folder_);
}

namespace reportscreens {

void openDailySummary(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder) {
    // A stack dialog: exec() blocks until it closes, and the window is destroyed on return.
    TFormNapiOssz window(db, programFolder, parent);
    window.exec();
}

} // namespace reportscreens
