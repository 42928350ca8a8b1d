/*
 * The full invoice list dialog: the common range, order and date rows plus an "Extra mező:"
 * choice, packed into FullInvoiceListOptions on confirm. It also holds the modal openers for this
 * dialog and for the invoice list dialog.
 */
#include "TFormTeljSzLista.h"

#include "InvoiceLists.h"
#include "TFormSzlaLista.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormTeljSzLista::TFormTeljSzLista(TUniSQLDatabase& db, const QString& programFolder, QWidget* parent)
    : BaseDialog(parent), db_(db), folder_(programFolder) {
    setObjectName(QStringLiteral("FormTeljSzLista"));
    setWindowTitle(QStringLiteral("Teljes számla lista"));
    setHelpTopic(QStringLiteral("listak"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    c_ = listcontrols::addCommon(this, form);
    extra_ = new QComboBox(this);
    extra_->setObjectName(QStringLiteral("ComboExtra"));
    extra_->addItems(reports::extraFieldTexts());
    // confirm casts the index back to ExtraField, so item n of extraFieldTexts stands for enum
    // value n.
    extra_->setCurrentIndex(int(reports::ExtraField::PerformanceDate));
    form->addRow(QStringLiteral("Extra mező:"), extra_);
    layout->addLayout(confirmRow(ok_, cancel_, [this] { confirm(); }));
    // Focus and selection are set once the event loop runs and the dialog is visible.
    QTimer::singleShot(0, c_.from, [this] {
        c_.from->setFocus();
        c_.from->selectAll();
    });
}

void TFormTeljSzLista::confirm() {
    reports::FullInvoiceListOptions o;
    o.from = listcontrols::number(c_.from);
    o.to = listcontrols::number(c_.to);
    o.order = reports::ListOrder(c_.order->currentIndex());
    o.extra = reports::ExtraField(extra_->currentIndex());
    o.listDate = c_.date->date();
    // `o` is captured by reference and used before writeAndPreview returns; true closes the
    // window.
    if (listcontrols::writeAndPreview(
            db_, [&] { return reports::writeFullInvoiceList(db_, o, folder_); }, folder_))
        accept();
}

namespace listscreens {

// Each opener builds its dialog on the stack and blocks in exec() until it closes.
void openInvoiceList(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder) {
    TFormSzlaLista window(db, programFolder, parent);
    window.exec();
}

void openFullInvoiceList(QWidget* parent, TUniSQLDatabase& db, const QString& programFolder) {
    TFormTeljSzLista window(db, programFolder, parent);
    window.exec();
}

} // namespace listscreens
