// Exports of the rendered pages: what a user opens afterwards in a browser, a word processor, a
// text editor or a PDF reader, byte for byte where the format is fixed; the data file is never
// the target; every file is complete or absent.
#include "CodePage.h"
#include "ExportCommand.h"
#include "ReportEntry.h"
#include "ExportTestSupport.h"
#include "ReportExport.h"
#include "TestSupport.h"

#include <QTemporaryDir>

using namespace listerv;
using namespace listervtest;

namespace {

const QString kFixtures = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/listerv/");

// Decodes a written file from code page 1250 into a QString, so Hungarian letters in the HTM pages
// can be searched as text; the pages are therefore expected in that code page rather than UTF-8.
QString textOf(const QString& path) { return codepage::fromCp1250(fileBytes(path)); }

// exportHtm turns the chosen name LISTA.htm into one file per page, numbered from 0 after the name
// with its extension cut off; no file named LISTA.htm itself is written.
TEST(ListervExport, HtmPagesOfAThreePageReportLinkEachOther) {
    QTemporaryDir dir;
    TFtPreview doc;
    buildReport(doc, 3);
    const QString chosen = dir.filePath(QStringLiteral("LISTA.htm"));
    const ExportResult r = exportHtm(doc, chosen);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.caption, QStringLiteral("HTM export"));
    // The chosen path without ".htm"; for three pages the message names the first and the last
    // page as "<base>0.htm - <base>2.htm" followed by the completion word.
    const QString base = dir.filePath(QStringLiteral("LISTA"));
    EXPECT_EQ(r.message, base + QStringLiteral("0.htm - ") + base + QStringLiteral("2.htm Elkészült."));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"LISTA0.htm", "LISTA1.htm", "LISTA2.htm"}));

    // Only the middle page leads everywhere; the links name the pages without their folder.
    const QStringList links = {QStringLiteral("<A HREF = \"LISTA0.htm\" >Első oldal  </A> &nbsp;"),
                               QStringLiteral("<A HREF = \"LISTA%1.htm\" >Elöző oldal  </A> &nbsp;"),
                               QStringLiteral("<A HREF = \"LISTA%1.htm\" >Következő oldal </A> &nbsp;"),
                               QStringLiteral("<A HREF = \"LISTA2.htm\" >Utolsó oldal </A> &nbsp;")};
    // Row n is page n, columns are the first, previous, next and last links; page 0 lacks the
    // first and previous links, page 2 lacks the next and last ones, and only page 1 has all four,
    // so no page links to itself.
    const bool expected[3][4] = {{false, false, true, true}, {true, true, true, true}, {true, true, false, false}};
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("LISTA%1.htm").arg(n);
        const QString page = textOf(dir.filePath(name));
        // Page numbers put in place of %1 for each link; for n = 1 this gives 0, 0, 2, 2, so
        // previous and next lead to LISTA0.htm and LISTA2.htm. For n = 0 the previous entry is -1,
        // but that link is expected to be absent, so the number never has to match.
        const int neighbour[4] = {0, n - 1, n + 1, 2};
        // links is const and QString::replace works in place, so each template is copied before
        // its %1 is filled in.
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(page.contains(QString(links[l]).replace(QLatin1String("%1"), QString::number(neighbour[l]))),
                      expected[n][l])
                << name.toStdString() << " link " << l;
        expectGolden(dir.filePath(name), name);
    }
}

// The folder name holds a dot, so only the extension of the file name may be cut: the page must be
// JANUAR0.htm inside havi.listak.
TEST(ListervExport, HtmOfOnePageAndOfAFolderWithADotInItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("havi.listak")));
    TFtPreview doc;
    buildReport(doc, 1);
    const QString base = dir.filePath(QStringLiteral("havi.listak/JANUAR"));
    const ExportResult r = exportHtm(doc, base + QStringLiteral(".htm"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // With a single page the message names just that file, without the "first - last" range form.
    EXPECT_EQ(r.message, base + QStringLiteral("0.htm"));
    EXPECT_EQ(filesIn(dir.filePath(QStringLiteral("havi.listak"))), QStringList{"JANUAR0.htm"});
    const QString page = textOf(base + QStringLiteral("0.htm"));
    EXPECT_FALSE(page.contains(QLatin1String("<A HREF")));
    // Texts are texts, not markup.
    EXPECT_TRUE(page.contains(QStringLiteral("Kovács &amp; \"Fia\" &lt;Kft&gt;")));
}

TEST(ListervExport, RtfAndTxtOfASmallReport) {
    QTemporaryDir dir;
    TFtPreview doc;
    buildReport(doc, 1);

    // RTF and TXT each write one file under exactly the chosen name, and both messages end in the
    // completion word with a trailing dot.
    const QString rtf = dir.filePath(QStringLiteral("kicsi.rtf"));
    ExportResult r = exportRtf(doc, rtf);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.caption, QStringLiteral("RTF export"));
    EXPECT_EQ(r.message, rtf + QStringLiteral(" elkészült."));
    expectGolden(rtf, QStringLiteral("kicsi.rtf"));

    // The margins last used for printing: 2 % of 210 and 280 mm.
    const QString txt = dir.filePath(QStringLiteral("kicsi.txt"));
    // The last two arguments are the margins; the TXT output is compared byte for byte like the
    // RTF.
    r = exportTxt(doc, txt, 4.2, 5.6);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.caption, QStringLiteral("TXT export"));
    EXPECT_EQ(r.message, txt + QStringLiteral(" elkészült."));
    expectGolden(txt, QStringLiteral("kicsi.txt"));
    const QByteArray bytes = fileBytes(txt);
    // The text ends with a form feed followed by CRLF, a page break after the last page.
    EXPECT_TRUE(bytes.endsWith("\x0C\r\n"));
    // Compared as code page 1250 bytes; the double-acute Ő and Ű exist there but not in Latin-1,
    // so this catches a Latin-1 encoding.
    EXPECT_TRUE(bytes.contains(codepage::toCp1250(QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ"))));
}

// The XML export works from the data file's path, not from the rendered document, and its message
// lacks the trailing dot of the RTF and TXT messages.
TEST(ListervExport, XmlOfTheDataFile) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("kicsi_export.xml"));
    const ExportResult r = exportXml(kFixtures + QStringLiteral("Kicsi.xml"), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.caption, QStringLiteral("XML export"));
    EXPECT_EQ(r.message, out + QStringLiteral(" elkészült"));
    expectGolden(out, QStringLiteral("kicsi_export.xml"));
}

// The data file is refused as target under its exact name, in another capitalisation and through a
// symbolic link to it.
TEST(ListervExport, TheDataFileIsNeverTheXmlTarget) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("lista.xml"));
    ASSERT_TRUE(QFile::copy(kFixtures + QStringLiteral("Kicsi.xml"), data));
    // A symbolic link whose name differs from the data file's, yet it leads to the same file.
    ASSERT_TRUE(QFile::link(data, dir.filePath(QStringLiteral("link.xml"))));
    const QByteArray before = fileBytes(data);
    // LISTA.XML differs only in capitalisation; it must be refused even on a case-sensitive file
    // system, where that name is a separate, not yet existing file.
    for (const QString& name : {QStringLiteral("lista.xml"), QStringLiteral("LISTA.XML"), QStringLiteral("link.xml")}) {
        const QString chosen = dir.filePath(name);
        const ExportResult r = exportXml(data, chosen);
        EXPECT_FALSE(r.ok) << name.toStdString();
        EXPECT_EQ(r.caption, QStringLiteral("adjon meg más nevet!"));
        EXPECT_EQ(r.message, chosen + QStringLiteral(" nem használható."));
    }
    // The refused attempts leave the data file's bytes exactly as before.
    EXPECT_EQ(fileBytes(data), before);
    // Only the link and the data file remain, so no refused attempt left a partial or temporary
    // file.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"link.xml", "lista.xml"}));
}

// Each value is quoted and followed by ";", the last one too, with the band name first; a double
// quote inside a value becomes a single quote, an empty QString gives "" and bracketed text such
// as [PageNo] passes unchanged.
TEST(ListervExport, CsvGoesThroughTmpCsvToTheChosenName) {
    EXPECT_EQ(csvLine(QStringLiteral("WDetail1"), {QStringLiteral("Kovács \"Fia\""), QString(), QStringLiteral("[PageNo]")}),
              QStringLiteral("\"WDetail1\";\"Kovács 'Fia'\";\"\";\"[PageNo]\";"));
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("ki.csv"));
    testsupport::writeFile(chosen, "old");
    const QByteArray lines = codepage::toCp1250(csvLine(QStringLiteral("WHeader1"), {QStringLiteral("Készült:")})) + "\r\n";
    // exportCsv takes the folder for TMP.csv, the chosen name and a render callback that fills
    // bytes or an error; the bytes go to TMP.csv first and then to the chosen name, which held
    // "old" and is replaced, and TMP.csv is still there afterwards.
    ExportResult r = exportCsv(dir.path(), chosen, [&](QByteArray& out, QString*) {
        out = lines;
        return true;
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.caption, QStringLiteral("CSV export"));
    EXPECT_EQ(r.message, chosen + QStringLiteral(" elkészült"));
    EXPECT_EQ(fileBytes(chosen), lines);
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("TMP.csv"))), lines);

    // A rendering that fails leaves the old file.
    r = exportCsv(dir.path(), chosen, [&](QByteArray&, QString* error) {
        *error = QStringLiteral("A(z) \"x.xml\" fájl nem olvasható");
        return false;
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("A(z) \"x.xml\" fájl nem olvasható"));
    EXPECT_EQ(fileBytes(chosen), lines);
}

TEST(ListervExport, CsvOfAReportRenderedFromItsDataFile) {
    QTemporaryDir dir;
    const QString reports = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/reports/");
    for (const char* ext : {".frm", ".def", ".xml"})
        ASSERT_TRUE(QFile::copy(reports + QStringLiteral("Proba") + QLatin1String(ext),
                                dir.filePath(QStringLiteral("Proba") + QLatin1String(ext))));
    const QString data = dir.filePath(QStringLiteral("Proba.xml"));
    ReportLayout layout;
    QString error;
    // reportFilesFor finds Proba.frm and Proba.def in the folder given, next to the data file.
    ASSERT_TRUE(loadReportLayout(reportFilesFor(data, dir.path()), layout, &error)) << error.toStdString();
    const QString chosen = dir.filePath(QStringLiteral("proba.csv"));
    // csvRenderOf builds the render callback from the loaded layout and the data file's path.
    ExportResult r = exportCsv(dir.path(), chosen, csvRenderOf(layout, data));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    expectGolden(chosen, QStringLiteral("Proba.csv"));

    // The data file gone: said so, the chosen file not touched.
    const QByteArray before = fileBytes(chosen);
    ASSERT_TRUE(QFile::remove(data));
    r = exportCsv(dir.path(), chosen, csvRenderOf(layout, data));
    EXPECT_FALSE(r.ok);
    // The failure message names the data file by its full path.
    EXPECT_EQ(r.message, QStringLiteral("A(z) \"%1\" adatfájl nem olvasható.").arg(data));
    EXPECT_EQ(fileBytes(chosen), before);
}

// The page count and the text are checked through the PDF itself, not through the document it came
// from.
TEST(ListervExport, PdfHoldsEveryPageWithHungarianLettersAndEmbeddedFonts) {
    QTemporaryDir dir;
    TFtPreview doc;
    buildReport(doc, 3);
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    const ExportResult r = exportPdf(doc, pdf);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, pdf + QStringLiteral(" elkészült."));
    EXPECT_EQ(pdfPages(pdf), 3);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Számlák listája 3. oldal"))) << text.toStdString();
    // Ampersand, quotes and angle brackets appear literally in the PDF text, whereas the HTM pages
    // escape them.
    EXPECT_TRUE(text.contains(QStringLiteral("Kovács & \"Fia\" <Kft>"))) << text.toStdString();
    // pdffonts prints two header lines before one line per font, which mid(2) drops.
    const QStringList fonts = pdfTool(QStringLiteral("pdffonts"), pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& f : fonts) {
        // Columns: name, type, encoding, emb, sub, uni, object ID.
        const QStringList cols = f.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7) << f.toStdString();
        // A type such as "CID TrueType" holds a space, so columns are counted from the end: the
        // object ID takes two tokens (number and generation), so the token fifth from the end is
        // the "emb" column.
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << "not embedded: " << f.toStdString();
    }
    // Only the PDF remains; nothing temporary is left beside it.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"lista.pdf"});
}

TEST(ListervExport, AFailedWriteSaysSoAndLeavesNoHalfFile) {
    QTemporaryDir dir;
    TFtPreview doc;
    buildReport(doc, 3);
    // The "nincs" folder is never created, so writing anything under it fails.
    const QString missing = dir.filePath(QStringLiteral("nincs/lista"));
    struct Case {
        const char* ext;
        std::function<ExportResult(const QString&)> run;
    };
    const Case cases[] = {
        {".htm", [&](const QString& n) { return exportHtm(doc, n); }},
        {".rtf", [&](const QString& n) { return exportRtf(doc, n); }},
        {".txt", [&](const QString& n) { return exportTxt(doc, n, 0, 0); }},
        {".pdf", [&](const QString& n) { return exportPdf(doc, n); }},
        {".xml", [&](const QString& n) { return exportXml(kFixtures + QStringLiteral("Kicsi.xml"), n); }},
    };
    // Each export fails with the same caption, and its message names the path; for HTM the name is
    // lista.htm, so "nincs/lista" matches even though the pages would be numbered.
    for (const Case& c : cases) {
        const ExportResult r = c.run(missing + QLatin1String(c.ext));
        EXPECT_FALSE(r.ok) << c.ext;
        EXPECT_EQ(r.caption, QStringLiteral("HIBA!")) << c.ext;
        EXPECT_TRUE(r.message.contains(QStringLiteral("nem írható"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("nincs/lista"))) << r.message.toStdString();
    }

    // The second page's name is taken by a folder: no page replaces its old file, no temporary
    // file is left.
    testsupport::writeFile(dir.filePath(QStringLiteral("LISTA0.htm")), "old");
    // A folder named like page 1 makes that page's write fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("LISTA1.htm")));
    const ExportResult r = exportHtm(doc, dir.filePath(QStringLiteral("LISTA.htm")));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("LISTA1.htm"))) << r.message.toStdString();
    // Page 0 still holds its old bytes even though it comes before the failing page.
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("LISTA0.htm"))), QByteArray("old"));
    // Only the two names made before the export are there, so no new page and no temporary file
    // was left.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"LISTA0.htm", "LISTA1.htm"}));
}

// exportFormatOf goes by the extension in any capitalisation; ".html" counts as HTM, while ".doc"
// and a name without an extension give None.
TEST(ListervExport, TheChosenNameDecidesTheFormat) {
    struct {
        const char* name;
        ExportFormat format;
    } cases[] = {{"lista.htm", ExportFormat::Htm}, {"LISTA.HTML", ExportFormat::Htm}, {"a.rtf", ExportFormat::Rtf},
                 {"a.TXT", ExportFormat::Txt},     {"a.csv", ExportFormat::Csv},     {"a.xml", ExportFormat::Xml},
                 {"a.pdf", ExportFormat::Pdf},     {"a.doc", ExportFormat::None},    {"lista", ExportFormat::None}};
    for (const auto& c : cases)
        EXPECT_EQ(exportFormatOf(QString::fromLatin1(c.name)), c.format) << c.name;
    // Filters are label|pattern pairs joined by "|"; true adds the CSV and XML entries, false
    // keeps only the four formats written from the rendered pages.
    EXPECT_EQ(exportFilter(true), QStringLiteral("HTM lapok|*.htm|RTF dokumentum|*.rtf|TXT dokumentum|*.txt|CSV fájl|*.csv"
                                                 "|XML dokumentum|*.xml|PDF dokumentum|*.pdf"));
    EXPECT_EQ(exportFilter(false), QStringLiteral("HTM lapok|*.htm|RTF dokumentum|*.rtf|TXT dokumentum|*.txt"
                                                  "|PDF dokumentum|*.pdf"));
    // dialogFilter rewrites each pair as "label (patterns)" and joins them with ";;", the form Qt
    // file dialogs take.
    EXPECT_EQ(dialogFilter(QStringLiteral("HTM lapok|*.htm|PDF dokumentum|*.pdf")),
              QStringLiteral("HTM lapok (*.htm);;PDF dokumentum (*.pdf)"));
    // Patterns separated by ";" (a closing one too) are patterns the dialog can match.
    EXPECT_EQ(dialogFilter(QStringLiteral("zip fájlok|*.zip;|Képek|*.bmp;*.jpg")),
              QStringLiteral("zip fájlok (*.zip);;Képek (*.bmp *.jpg)"));

    TFtPreview doc;
    buildReport(doc, 1);
    // An extension without a format makes exportReport fail with a message naming the chosen file.
    const ExportResult r = exportReport(doc, QStringLiteral("/tmp/lista.doc"), {}, {}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("lista.doc"))) << r.message.toStdString();
}

} // namespace
