#pragma once
// The invoice list report ("Szamla") as the list screen builds it, for the benchmarks that write
// or render it.
#include "BenchSupport.h"
#include "InvoiceLists.h"
#include "ReportComponents.h"

#include <QDate>

namespace bench {

/// The invoice list report as the list screen builds it.
struct InvoiceList {
    reports::DataSource source;
    reports::Report report{QStringLiteral("Szamla"), &source};

    InvoiceList(Dataset* rows, int count) {
        source.dataset = rows;
        source.currencyFields = {QStringLiteral("SZBRUTTO")};
        reports::InvoiceListOptions options;
        options.from = 1, options.to = count;
        options.listDate = QDate::fromString(QString::fromLatin1(kListDate), QStringLiteral("yyyy.MM.dd"));
        reports::buildInvoiceList(report, source, options);
    }
};

} // namespace bench
