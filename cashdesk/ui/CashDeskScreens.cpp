/*
 * Entry points the main window uses to open the voucher screen and the export settings, and to
 * install the cash-desk export into the invoice screens' hooks. Both the settings screen and the
 * hook need appContext(), and without it they do nothing.
 */
#include "CashDeskScreens.h"

#include "AppContext.h"
#include "CashDeskExport.h"
#include "InvoiceScreens.h"
#include "TFormPenztar.h"
#include "TfrmPenztarExportBeall.h"

namespace cashdeskscreens {

void openVouchers(QWidget* parent, TUniSQLDatabase& db) {
    TFormPenztar screen(db, parent);
    screen.exec();
}

void openExportSettings(QWidget* parent, TUniSQLDatabase& db) {
    const StartUpResult* ctx = appContext();
    if (!ctx) return;
    TfrmPenztarExportBeall screen(db, ctx->programFolder, ctx->companyFolder, parent);
    screen.exec();
}

void installExportHook() {
    invoicescreens::InvoiceHooks h = invoicescreens::hooks();
    // The parent widget is ignored and the returned status is not used; without a company
    // connection the export is skipped.
    h.cashDeskExport = [](QWidget*, qint64 number) {
        StartUpResult* ctx = appContext();
        if (!ctx || !ctx->formDB) return;
        cashdeskexport::exportInvoice(ctx->formDB->DB1, ctx->programFolder, ctx->companyFolder, number);
    };
    invoicescreens::setHooks(std::move(h));
}

} // namespace cashdeskscreens
