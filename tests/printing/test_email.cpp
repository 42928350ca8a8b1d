// The invoice's e-mail: the exported pages of a copy (images, index, PDF) and the partner's
// address.
#include "EmailPages.h"
#include "InvoicingFixture.h"
#include "PartnerAddress.h"
#include "RenderDraw.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Checks the e-mail export of an invoice copy and the lookup of the partner's address.
// email::exportCopy turns recorded pages into numbered PNG images, an HTML index that shows them
// in order and a PDF, all in the given folder. email::partnerAddress reads the address of the
// invoice's partner from the database. Each page carries a line of accented text, so the PDF check
// shows whether those characters come out as extractable text. The PDF is checked with the
// external pdfinfo and pdftotext programs, which must be on PATH.
const QString kHungarian = QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ");

/// One recorded page with a line of Hungarian text naming the page.
render::Page page(int n) {
    auto p = std::make_shared<QPicture>();
    QPainter painter(p.get());
    painter.setFont(render::recorderFont(QStringLiteral("Arial"), 0, 12, 1.0));
    // pdftotext later searches for exactly this string, so the wording here and in the test must
    // stay the same.
    painter.drawText(QPoint(200, 300), kHungarian + QStringLiteral(" %1. oldal").arg(n));
    // The frame begins 100 units from the corner. On the 1240-pixel-wide image of a 2100-unit-wide
    // page this is 100 × 1240 / 2100 ≈ 59, which is the pixel column the test probes.
    painter.drawRect(100, 100, 1900, 2700);
    return p;
}

/// A copy of `pages` pages as the layout holder hands it over: the first page a document of its
/// own, the others document 2.
std::vector<render::RecordedDocument> copyOf(int pages) {
    // With pages = 3 this gives {1, {p1}} and {2, {p2, p3}}, so the numbering of the images has to
    // carry on across the two documents.
    std::vector<render::RecordedDocument> docs{{1, {page(1)}}};
    if (pages > 1) {
        docs.push_back({2, {}});
        for (int k = 2; k <= pages; ++k)
            docs.back().pages.push_back(page(k));
    }
    return docs;
}

// Only standard output is returned. If the program is missing or the 60-second wait runs out, the
// result is empty and the assertions that follow fail.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A temporary program folder and user configuration (the key of protected passwords).
struct Folders : ::testing::Test {
    QTemporaryDir home;
    QTemporaryDir config;
    QString folder = home.path();
    // Settings that the code writes under the user configuration go to this temporary folder and
    // not to the real one.
    Folders() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~Folders() override {
        qunsetenv("XDG_CONFIG_HOME");
        // The folder is renamed before the QTemporaryDir members are destroyed, so the exported
        // files are left in place for inspection.
        if (qEnvironmentVariableIsSet("EMAIL_TEST_KEEP"))
            QDir().rename(home.path(), qEnvironmentVariable("EMAIL_TEST_KEEP"));
    }
};

} // namespace

// ---- Page export --------------------------------------------------------------------------------

TEST_F(Folders, ExportNumbersThePagesThroughTheCopy) {
    // One page makes a copy with document 1 only. Three pages also bring in document 2.
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        email::ExportedCopy copy;
        QString error;
        ASSERT_TRUE(email::exportCopy(folder, copyOf(pages), QSize(2100, 2970), &copy, &error))
            << error.toStdString();
        EXPECT_EQ(copy.pages, pages);
        ASSERT_EQ(copy.images.size(), pages);

        // The expected index is compared byte for byte, with CRLF line ends.
        QByteArray index =
            "<HTML>\r\n<HEAD>\r\n<TITLE>\r\nSz\xc3\xa1mla\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
        for (int k = 1; k <= pages; ++k)
            index += QStringLiteral("<IMG SRC=\"LAP%1.PNG\" WIDTH=\"100%\">\r\n<br>\r\n").arg(k).toLatin1();
        index += "</BODY>\r\n</HTML>\r\n";
        EXPECT_EQ(readFile(home.filePath(QStringLiteral("LAPOK.HTM"))), index);

        for (int k = 1; k <= pages; ++k) {
            EXPECT_EQ(copy.images.at(k - 1), home.filePath(QStringLiteral("LAP%1.PNG").arg(k)));
            const QImage image(copy.images.at(k - 1));
            ASSERT_FALSE(image.isNull()) << k;
            // 210 mm is 8.27 in, and 8.27 × 150 ≈ 1240. 297 mm is 11.69 in, and 11.69 × 150 ≈
            // 1754.
            EXPECT_EQ(image.size(), QSize(1240, 1754)) << "the full A4 page at 150 dpi";
            // The page frame drawn at 100 units from the corner is on the image (page content, not blank).
            EXPECT_LT(qGray(image.pixel(59, 200)), 224) << k;
            // The point (20, 20) lies outside the frame, which starts near pixel 59, so it must be
            // pure white.
            EXPECT_EQ(qGray(image.pixel(20, 20)), 255) << "white paper";
        }

        // The PDF holds every page with its Hungarian text as text.
        EXPECT_EQ(copy.pdf, home.filePath(QStringLiteral("SZAMLA.PDF")));
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {copy.pdf})
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), copy.pdf, QStringLiteral("-")});
        for (int k = 1; k <= pages; ++k)
            EXPECT_TRUE(text.contains(kHungarian + QStringLiteral(" %1. oldal").arg(k)))
                << text.toStdString();
    }
}

TEST_F(Folders, ExportFailsWithoutWritableFolderOrPages) {
    QString error;
    // A plain file sits where the folder is expected, so nothing can be written inside it.
    writeFile(home.filePath(QStringLiteral("notafolder")), "x");
    EXPECT_FALSE(email::exportCopy(home.filePath(QStringLiteral("notafolder")), copyOf(2), QSize(2100, 2970),
                                   nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // An empty list of documents has to fail as well, with its own error text.
    EXPECT_FALSE(email::exportCopy(folder, {}, QSize(2100, 2970), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    // Neither failed call may leave an index behind.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("LAPOK.HTM"))));
}

// ---- The partner's address ----------------------------------------------------------------------------

struct PartnerAddress : invtest::InvoicingTest {};

TEST_F(PartnerAddress, FromTheInvoicesPartner) {
    // P1's address has spaces around it, and the expected result is trimmed. P2 has an empty
    // address.
    tdb.exec(QStringLiteral(
        "insert into PARTNER (PKOD, PNEV1, EMAIL) values ('P1', 'Kovács Kft.', ' konyveles@kovacs.hu '), "
        "('P2', 'Nincs cím Bt.', '')"));
    // The doubled quote makes the stored code x'#. If it were pasted into SQL, it would break the
    // query.
    tdb.exec(
        QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD) values (1, 101, 'P1'), (1, 102, ''), "
                       "(1, 103, 'P2'), (1, 104, 'x''#')"));
    EXPECT_EQ(email::partnerAddress(db(), 101), QStringLiteral("konyveles@kovacs.hu"));
    EXPECT_EQ(email::partnerAddress(db(), 102), QString()) << "no partner code";
    EXPECT_EQ(email::partnerAddress(db(), 103), QString());
    EXPECT_EQ(email::partnerAddress(db(), 104), QString()) << "the code is a value, never SQL";
    // An invoice number with no row gives an empty string.
    EXPECT_EQ(email::partnerAddress(db(), 999), QString());
}
