// The two saved printer setups: the file round trip, a missing and a corrupt file, and printing
// recorded pages as one job (into a PDF file: this machine has no printers), read back with
// pdfinfo and pdftotext.
#include "PrinterSetups.h"
#include "RenderDraw.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& pdf) { return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}); }

/// The box of the first word `word` on page 1, in points from the top left of the paper.
QRectF wordBox(const QString& pdf, const QString& word) {
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    const auto m = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                                     "yMax=\"([\\d.]+)\">") +
                                      QRegularExpression::escape(word) + QStringLiteral("<"))
                       .match(html);
    if (!m.hasMatch()) return {};
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

/// A page recorded as the layout holder records: layout units (0.1 mm) from the top left.
render::Page recordedPage(const QString& text) {
    auto picture = std::make_shared<QPicture>();
    QPainter painter(picture.get());
    QFont font(render::familyOf(render::BaseFont::Helvetica));
    font.setPixelSize(50); // 5 mm
    painter.setFont(font);
    painter.drawText(QPoint(200, 300), text);
    painter.drawLine(200, 400, 1800, 400);
    painter.end();
    return picture;
}

/// The program folder of the test: the setup files are written there; the printers are put
/// back to a plain state so that the tests do not depend on each other.
class PrinterSetups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("BILVORA_HOME");
        qputenv("BILVORA_HOME", QFile::encodeName(home.path()));
        for (int s : {1, 2}) {
            QPrinter& p = printersetup::printer(s);
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(home.filePath(QStringLiteral("start%1.pdf").arg(s)));
            p.setPageSize(QPageSize(QPageSize::A4));
            p.setPageOrientation(QPageLayout::Portrait);
            p.setCopyCount(1);
        }
    }
    void TearDown() override { qputenv("BILVORA_HOME", oldHome); }

    QTemporaryDir home;
    QByteArray oldHome;
};

TEST_F(PrinterSetups, FilesLieInTheProgramFolder) {
    EXPECT_EQ(printersetup::filePath(1), home.filePath(QStringLiteral("PrinterSetup1.cfg")));
    EXPECT_EQ(printersetup::filePath(2), home.filePath(QStringLiteral("PrinterSetup2.cfg")));
}

TEST_F(PrinterSetups, SavedSetupComesBackFromItsFile) {
    const QString out = home.filePath(QStringLiteral("csekk ő.pdf"));
    QPrinter& p = printersetup::printer(1);
    p.setOutputFileName(out);
    p.setPageSize(QPageSize(QPageSize::A5));
    p.setPageOrientation(QPageLayout::Landscape);
    p.setCopyCount(2);
    p.setColorMode(QPrinter::GrayScale);
    p.setPageMargins(QMarginsF(7, 8, 9, 10), QPageLayout::Millimeter);
    QString error;
    ASSERT_TRUE(printersetup::save(1, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(printersetup::filePath(2)));
    // Nothing but the file is left in the folder (no temporary file).
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PrinterSetup1.cfg")});

    // Everything changed after the save, then restored from the file.
    p.setOutputFileName(home.filePath(QStringLiteral("other.pdf")));
    p.setPageSize(QPageSize(QPageSize::Letter));
    p.setPageOrientation(QPageLayout::Portrait);
    p.setCopyCount(1);
    p.setColorMode(QPrinter::Color);
    p.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
    ASSERT_TRUE(printersetup::restore(1, &error)) << error.toStdString();
    EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(p.outputFileName(), out);
    EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(p.copyCount(), 2);
    EXPECT_EQ(p.colorMode(), QPrinter::GrayScale);
    const QMarginsF m = p.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 7, 0.01);
    EXPECT_NEAR(m.top(), 8, 0.01);
    EXPECT_NEAR(m.right(), 9, 0.01);
    EXPECT_NEAR(m.bottom(), 10, 0.01);
    EXPECT_EQ(printersetup::printerName(1), QDir::toNativeSeparators(out));
    // The other setting was not touched.
    EXPECT_EQ(printersetup::printer(2).pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(PrinterSetups, MissingOrBrokenFileLeavesThePrinterAsItIs) {
    struct Case {
        const char* name;
        QByteArray content; // empty: no file
        bool ok;
    };
    const Case cases[] = {
        {"missing", {}, true},
        {"not a setup file", "garbage\nPaper=A5\n", false},
        {"unknown paper", "[BilvoraPrinterSetup 1]\nOutputFile=/tmp/x.pdf\nPaper=Q9\n", false},
        {"copies not a number", "[BilvoraPrinterSetup 1]\nOutputFile=/tmp/x.pdf\nPaper=A5\nCopies=két\n", false},
        {"bad margins", "[BilvoraPrinterSetup 1]\nOutputFile=/tmp/x.pdf\nMargins=1,2\n", false},
        {"line without key", "[BilvoraPrinterSetup 1]\nOutputFile=/tmp/x.pdf\nA5\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(printersetup::filePath(2));
        if (!c.content.isEmpty()) testsupport::writeFile(printersetup::filePath(2), c.content);
        QPrinter& p = printersetup::printer(2);
        const QString before = p.outputFileName();
        QString error;
        EXPECT_EQ(printersetup::restore(2, &error), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QStringLiteral("hibás"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("PrinterSetup2.cfg"))) << error.toStdString();
        }
        EXPECT_EQ(p.outputFileName(), before);
        EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(p.copyCount(), 1);
    }
}

TEST_F(PrinterSetups, VanishedPrinterFallsBackWithoutCrashing) {
    testsupport::writeFile(printersetup::filePath(2),
                           "[BilvoraPrinterSetup 1]\nPrinter=Nincs_ilyen_nyomtato\nPaper=A5\nCopies=1\n");
    QString error;
    ASSERT_TRUE(printersetup::restore(2, &error)) << error.toStdString();
    EXPECT_NE(printersetup::printerName(2), QStringLiteral("Nincs_ilyen_nyomtato"));
    EXPECT_EQ(printersetup::printer(2).pageLayout().pageSize().id(), QPageSize::A5);
    // Without any printer on the machine printing says so instead of pretending.
    if (printersetup::printerName(2).isEmpty()) {
        render::RecordedDocument doc;
        doc.pages.push_back(recordedPage(QStringLiteral("x")));
        EXPECT_FALSE(printersetup::printDocument(doc, 2, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("nyomtató"))) << error.toStdString();
        // The print command asks this before counting a copy.
        EXPECT_FALSE(printersetup::printerReady(2));
    }
    // No printer at all: the message names the menu item where one is chosen.
    printersetup::printer(2).setOutputFileName(QString());
    printersetup::printer(2).setOutputFormat(QPrinter::PdfFormat);
    EXPECT_FALSE(printersetup::printerReady(2, &error));
    EXPECT_EQ(error, QStringLiteral("Nincs beállított nyomtató. Válasszon nyomtatót a Szerviz menü "
                                    "\"Sima papiros nyomtató\" pontjában."));
    // A printer writing into a file always takes the job.
    printersetup::printer(2).setOutputFormat(QPrinter::PdfFormat);
    printersetup::printer(2).setOutputFileName(home.filePath(QStringLiteral("kesz.pdf")));
    EXPECT_TRUE(printersetup::printerReady(2, &error)) << error.toStdString();
}

TEST_F(PrinterSetups, RecordedDocumentPrintsAsOneJob) {
    const QString out = home.filePath(QStringLiteral("job.pdf"));
    printersetup::printer(2).setOutputFileName(out);
    render::RecordedDocument doc;
    doc.number = 2;
    for (const char* text : {"Első oldal árvíztűrő", "Második oldal ŐŰ", "Harmadik oldal"})
        doc.pages.push_back(recordedPage(QString::fromUtf8(text)));
    QString error;
    ASSERT_TRUE(printersetup::printDocument(doc, 2, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(out), 3);
    const QString text = pdfText(out);
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Első oldal árvíztűrő"))) << text.toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Második oldal ŐŰ"))) << text.toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Harmadik oldal"))) << text.toStdString();
    // Drawn where the layout put it: 20 mm from the left edge of the paper, the baseline 30 mm
    // from its top (1 mm = 72 / 25.4 points), whatever the printer's resolution and margins.
    const QRectF box = wordBox(out, QStringLiteral("Első"));
    EXPECT_NEAR(box.left(), 20 * 72 / 25.4, 2.0);
    EXPECT_LT(box.top(), 30 * 72 / 25.4);
    EXPECT_NEAR(box.bottom(), 30 * 72 / 25.4, 5.0); // below the baseline by the descent

    // A setup saved with two copies still prints one copy of an invoice job: the copies of an
    // invoice are made (and counted) one by one by the print command. The setup keeps its copies.
    printersetup::printer(2).setCopyCount(2);
    ASSERT_TRUE(printersetup::printDocument(doc, 2, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(out), 3);
    EXPECT_EQ(printersetup::printer(2).copyCount(), 2);
}

TEST_F(PrinterSetups, APrintToFileSetupGetsEveryPageOfTheRun) {
    // Two copies of a two-page invoice: four jobs (page 1 alone, then page 2, per copy).
    const QString out = home.filePath(QStringLiteral("szamlak.pdf"));
    printersetup::printer(2).setOutputFileName(out);
    printersetup::printer(2).setCopyCount(2);
    printersetup::PrintSession session;
    QString error;
    for (const char* copy : {"Eredeti", "Masodik"}) {
        for (int document : {1, 2}) {
            render::RecordedDocument doc;
            doc.number = document;
            doc.pages.push_back(recordedPage(QStringLiteral("%1 oldal%2").arg(QString::fromLatin1(copy)).arg(document)));
            ASSERT_TRUE(session.print(doc, 2, &error)) << error.toStdString();
            // The file is whole after every job.
            EXPECT_GE(pdfPages(out), 1);
        }
    }
    EXPECT_EQ(pdfPages(out), 4);
    const QStringList pages = pdfText(out).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Eredeti oldal1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Eredeti oldal2")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Masodik oldal1")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("Masodik oldal2")));

    // A new print command starts the file anew.
    printersetup::PrintSession next;
    render::RecordedDocument doc;
    doc.pages.push_back(recordedPage(QStringLiteral("Harmadik nyomtatas")));
    ASSERT_TRUE(next.print(doc, 2, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(out), 1);
}

TEST_F(PrinterSetups, ThePaperOfASetup) {
    QPrinter& p = printersetup::printer(1);
    p.setPageSize(QPageSize(QPageSize::A5));
    EXPECT_EQ(printersetup::paperSize(1), QSize(1480, 2100));
    p.setPageOrientation(QPageLayout::Landscape);
    EXPECT_EQ(printersetup::paperSize(1), QSize(2100, 1480));
    EXPECT_EQ(printersetup::paperSize(2), QSize(2100, 2970));
}

} // namespace
