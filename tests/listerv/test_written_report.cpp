// The invoice list written by the report writer from the test server, found and rendered the way
// Listerv does in report mode: every invoice on the pages, the list header repeated on every
// page with its page number, the amounts right-aligned as the writer's layout says.
#include "ListFixture.h"
#include "InvoiceLists.h"
#include "ReportEntry.h"
#include "ReportRenderer.h"

#include <gtest/gtest.h>

using namespace listerv;

namespace {
QStringList pageTexts(const TFtPreview& doc, int page) {
    QStringList out;
    for (const TElem& e : doc.pages()[size_t(page)].elements)
        if (e.kind == KindText) out << e.text;
    return out;
}
} // namespace

TEST(WrittenReport, TheInvoiceListFromTheServerIsRenderedEndToEnd) {
    listfixture::Company company;
    QString values;
    for (int i = 100; i < 300; ++i)
        values += QStringLiteral("%1(1, %2, 'Vevő %2', 0, 'F', '0', 'F', '2026-03-05', '2026-03-05', %2.50, null, null)")
                      .arg(values.isEmpty() ? QString() : QStringLiteral(","))
                      .arg(i);
    company.tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, FIZMOD, JOVAIRAS, STORNOKOD, STORNO, "
                                    "SZLAKELT, SZLATELJ, SZBRUTTO, PNZBSZ, PNZBSZPER) values ") + values);
    reports::InvoiceListOptions options;
    options.from = 1;
    options.to = 299;
    const reports::ListResult written = reports::writeInvoiceList(company.db(), options, company.folder());
    ASSERT_EQ(written.status, reports::ListResult::Status::Written) << written.message.toStdString();

    // Bilvora passes the lower-case name; the files are named by the report.
    const ReportFiles files = reportFilesFor(company.folder() + QLatin1Char('/') + written.dataFile, company.folder());
    ReportLayout layout;
    QString error;
    ASSERT_TRUE(loadReportLayout(files, layout, &error)) << error.toStdString();
    ASSERT_FALSE(layout.bands.empty());

    TFtPreview doc;
    ReportRenderer renderer(layout, doc);
    ASSERT_TRUE(renderer.renderFile(files.data));
    ASSERT_GE(doc.pageCount(), 3);

    QStringList all;
    for (int p = 0; p < doc.pageCount(); ++p) all += pageTexts(doc, p);
    EXPECT_TRUE(all.contains(QStringLiteral("Árvíztűrő Kft.")));
    EXPECT_TRUE(all.contains(QStringLiteral("-500.00")));
    EXPECT_TRUE(all.contains(QStringLiteral("Vevő 299")));
    EXPECT_FALSE(all.contains(QStringLiteral("Tervező Zrt.")));  // a draft is not listed
    for (const QString& t : all) EXPECT_FALSE(t.startsWith(QLatin1Char('['))) << t.toStdString();

    // Every page begins with the list's header and carries its own number.
    const QStringList first = pageTexts(doc, 0);
    for (int p = 1; p < doc.pageCount(); ++p) {
        const QStringList texts = pageTexts(doc, p);
        EXPECT_EQ(texts.value(0), first.value(0)) << p;
        EXPECT_TRUE(texts.contains(QString::number(p + 1).rightJustified(4, QLatin1Char(' ')))) << p;
    }
    // Nothing runs past the page limit.
    for (const TPage& page : doc.pages())
        for (const TElem& e : page.elements) EXPECT_LE(e.y1, ReportRenderer::kPageLimit);
}
