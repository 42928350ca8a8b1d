/*
 * The invoice list dialog: the common range, order and date rows plus an invoice kind and an
 * editable payment method. The payment lines are loaded from the database while the window is
 * built. On confirm it packs the choices into InvoiceListOptions, and writeAndPreview decides
 * whether the window closes.
 */
#include "TFormSzlaLista.h"
#include "TUniSQLDatabase.h"

#include "DatabaseError.h"
#include "InvoiceLists.h"
#include "Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormSzlaLista::TFormSzlaLista(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent)
    : BaseDialog(parent), db_(db), folder_(programFolder) {
    setObjectName(QStringLiteral("FormSzlaLista"));
    setWindowTitle(QStringLiteral("Számla lista"));
    setHelpTopic(QStringLiteral("listak"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    c_ = listcontrols::addCommon(this, form);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("ComboTipus"));
    kind_->addItems(reports::invoiceKindTexts());
    form->addRow(QStringLiteral("Választható számla típusok"), kind_);
    payment_ = new QComboBox(this);
    payment_->setObjectName(QStringLiteral("ComboFizmod"));
    payment_->setEditable(true);  // typing allowed; an emptied box lists every payment method
    payment_->setMinimumWidth(220);
    form->addRow(QStringLiteral("Fizrtési módok:"), payment_);
    layout->addLayout(confirmRow(ok_, cancel_, [this] { confirm(); }));

    // confirm casts the index back to InvoiceKind, so item n of invoiceKindTexts stands for enum
    // value n.
    kind_->setCurrentIndex(int(reports::InvoiceKind::Final));
    // A connection or query failure is shown, and the window still opens with an empty payment
    // list.
    try {
        if (!db_.Connected()) db_.setConnected(true);
        payment_->addItems(reports::paymentMethodLines(db_));
    } catch (const EDatabaseError& e) {
        prompt::error(QStringLiteral("HIBA!"), e.message());
    }
    // The second line is preselected only when at least two were loaded.
    if (payment_->count() > 1) payment_->setCurrentIndex(1);
    // A zero-delay timer runs after the dialog is shown, when focus can actually be set. With
    // `c_.from` as its context, the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, c_.from, [this] {
        c_.from->setFocus();
        c_.from->selectAll();
    });
}

void TFormSzlaLista::confirm() {
    reports::InvoiceListOptions o;
    o.from = listcontrols::number(c_.from);
    o.to = listcontrols::number(c_.to);
    o.kind = reports::InvoiceKind(kind_->currentIndex());
    // The box is editable, so typed text goes through as it stands; an empty box lists every
    // method.
    o.paymentMethod = payment_->currentText();
    o.order = reports::ListOrder(c_.order->currentIndex());
    o.listDate = c_.date->date();
    // The lambda captures `o` by reference. This is sound only because writeAndPreview calls it
    // before returning. The window closes only when the write succeeded.
    if (listcontrols::writeAndPreview(
            db_, [&] { return reports::writeInvoiceList(db_, o, folder_); }, folder_))
        accept();
}
