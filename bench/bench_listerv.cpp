// Speed and memory of the report previewer's rendering: the invoice list of N invoices (100,000)
// written by reports::ReportWriter from the benchmark database, its layout read as Listerv reads
// it, and the data file rendered into the page model. Measured: the time until the first page
// is complete (the second one begun, when the window shows the first page), the whole rendering,
// and the bytes the page model holds per element beyond the texts' characters. The same for a
// list of 1,000 invoices in the same run: the first page must not wait for the rest of the file.
// The last line is for scripts:
//   listerv: rows=N pages=P first_page_ms=M bytes_per_element=B
//
//   bench_listerv [--rows=N (100000)] [--reps=N (5)] [--smoke]
#include "BenchSupport.h"
#include "InvoiceListReport.h"

#include "CompanyDatabases.h"
#include "ReportEntry.h"
#include "ReportRenderer.h"
#include "ReportWriter.h"
#include "TUniSQLQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

struct Measured {
    double firstPageMs = 1e9;
    double totalMs = 1e9;
    int pages = 0;
    qint64 elements = 0;
    double bytesPerElement = 0;
};

/// Writes the invoice list of invoices 1 .. rows into `folder` (layout, field list, data).
void writeList(TUniSQLDatabase& db, int rows, const QString& folder) {
    TUniSQLQuery query;
    query.setDatabase(&db);
    query.setSQL(QString::fromStdString(invoiceListQuery(rows)));
    query.open();
    InvoiceList list(&query, rows);
    reports::ReportWriter writer(list.report);
    QString error;
    if (!writer.writeLayout(folder, &error) || !writer.writeData(folder, &error)) throw std::runtime_error(error.toStdString());
}

/// Renders the list of `folder` `reps` times; the best times count.
Measured render(const QString& folder, int reps) {
    const listerv::ReportFiles files = listerv::reportFilesFor(folder + QStringLiteral("/szamla.xml"), folder);
    listerv::ReportLayout layout;
    QString error;
    if (!listerv::loadReportLayout(files, layout, &error)) throw std::runtime_error(error.toStdString());
    Measured m;
    for (int r = 0; r < reps; ++r) {
        listerv::TFtPreview doc;
        doc.showEarly = true;
        Clock::time_point start, firstPage;
        bool shown = false;
        doc.events.showPage = [&](int page) {
            if (!shown && page == 0) firstPage = Clock::now(), shown = true;
        };
        listerv::ReportRenderer renderer(layout, doc);
        start = Clock::now();
        if (!renderer.renderFile(files.data)) throw std::runtime_error("cannot read the data file");
        const auto end = Clock::now();
        if (!shown) throw std::runtime_error("the first page was never shown");
        m.firstPageMs = std::min(m.firstPageMs, std::chrono::duration<double, std::milli>(firstPage - start).count());
        m.totalMs = std::min(m.totalMs, std::chrono::duration<double, std::milli>(end - start).count());
        m.pages = doc.pageCount();
        m.elements = doc.elementCount();
        m.bytesPerElement = m.elements ? double(doc.bytesHeld()) / double(m.elements) : 0;
        // Every invoice is on the pages.
        qint64 texts = 0;
        for (const listerv::TPage& p : doc.pages())
            for (const listerv::TElem& e : p.elements) texts += e.kind == listerv::KindText && e.text.startsWith(QLatin1Char('['));
        if (texts) throw std::runtime_error("a field was left without its value");
    }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!s.parse(argc, argv) || argc > 1) {
        if (argc > 1) std::fprintf(stderr, "unknown option %s (use --rows=N, --reps=N, --smoke)\n", argv[1]);
        return 2;
    }
    int rows = s.rows;
    if (s.smoke) {
        rows = std::min(rows, 500);
        s.repetitions = 1;
    }
    const int baseRows = std::min(rows, s.smoke ? 100 : 1000);
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        BenchDatabase database;
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kCreateScript);
        companydb::runScript(database.db(), QStringLiteral(BILVORA_SOURCE_DIR "/data"), companydb::kIndexScript);
        fillInvoiceHeaders(database.handle(), rows);
        const QString small = dir.filePath(QStringLiteral("small")), large = dir.filePath(QStringLiteral("large"));
        QDir().mkpath(small);
        QDir().mkpath(large);
        writeList(database.db(), baseRows, small);
        writeList(database.db(), rows, large);

        const Measured base = render(small, s.repetitions);
        const Measured big = render(large, s.repetitions);
        const std::string b = std::to_string(baseRows), n = std::to_string(rows);
        printLine("pages of " + b + " invoices", std::to_string(base.pages));
        printLine("first page of " + b + " invoices (best ms)", fixed(base.firstPageMs, 2));
        printLine("whole rendering of " + b + " invoices (best ms)", fixed(base.totalMs, 1));
        printLine("pages of " + n + " invoices", std::to_string(big.pages));
        printLine("elements of " + n + " invoices", std::to_string(big.elements));
        printLine("first page of " + n + " invoices (best ms, target <= 300)", fixed(big.firstPageMs, 2));
        printLine("whole rendering of " + n + " invoices (best ms)", fixed(big.totalMs, 1));
        printLine("first page ratio " + n + " / " + b + " invoices (about 1: it does not wait for the file)",
                  fixed(big.firstPageMs / base.firstPageMs, 2));
        printLine("page model bytes per element beyond the text (target <= 80)", fixed(big.bytesPerElement, 1));
        std::printf("listerv: rows=%d pages=%d first_page_ms=%s bytes_per_element=%s\n", rows, big.pages,
                    fixed(big.firstPageMs, 2).c_str(), fixed(big.bytesPerElement, 1).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_listerv: %s\n", e.what());
        return 1;
    }
}
