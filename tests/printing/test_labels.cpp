// Address labels: where the labels land on the recorded sheets, the print list (a partner once),
// the sheet settings with their overlays, and the label window driven offscreen against a real
// company database (keys, the lower panel, invoices, the delete questions, printing and PDF).
#include "InvoicingFixture.h"
#include "IniFile.h"
#include "Labels.h"
#include "Scripted.h"
#include "TFormEtiket.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using labels::Entry;

namespace {

/// The box of the dark pixels of a recorded page, in layout units (measured at 0.5 px a unit).
QRect inkBox(const render::Page& page, QSize paper = labels::kA4) {
    // The image is half the paper's size in layout units, so each pixel covers two units; the
    // existing comment's figures put one unit at 0.1 mm, since 105 mm is checked as 1050.
    QImage img(paper.width() / 2, paper.height() / 2, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // The scale carries the page's recorded coordinates, taken at its own logical resolution,
        // onto the image's resolution and halves them. Without the DPI ratio, the box would be off
        // by the ratio between the two devices.
        p.scale(0.5 * page->logicalDpiX() / img.logicalDpiX(), 0.5 * page->logicalDpiY() / img.logicalDpiY());
        p.drawPicture(0, 0, *page);
    }
    // The box starts empty and stays empty on a blank page. Each dark pixel adds the 2 x 2 unit
    // square it stands for, so the result is back in layout units.
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        // Any grey value below 128 counts as ink; antialiased edge pixels lighter than that are
        // left out.
        for (int x = 0; x < img.width(); ++x)
            if (line[x] < 128) box |= QRect(x * 2, y * 2, 2, 2);
    }
    return box;
}

// Only the serial, partner and name vary between entries. An empty partner code stands for an
// address typed in by hand, which the print list keeps as a label of its own.
Entry entry(int serial, const QString& partner, const QString& name) {
    Entry e;
    e.serial = serial;
    e.partner = partner;
    e.name = name;
    e.city = QStringLiteral("Budapest");
    e.street = QStringLiteral("Fő utca 1.");
    e.postalCode = QStringLiteral("1111");
    return e;
}

// Serials run from 1 to labelCount, and every one of them resolves to an entry with the same name.
// With the default empty callback, a missing serial is not reported anywhere.
std::vector<render::Page> sheets(int labelCount, int skip, const labels::SheetSettings& s = {},
                                 const std::function<void(int)>& missing = {}) {
    QList<int> serials;
    for (int i = 1; i <= labelCount; ++i) serials << i;
    return labels::drawSheets(serials, skip, s, labels::kA4,
                              [](int serial) { return std::optional<Entry>(entry(serial, {}, QStringLiteral("Árvíztűrő Kft."))); },
                              missing);
}

/// The label's name starts at its corner: the ink begins just right of and below it.
void expectLabelAt(const QRect& ink, QPoint corner) {
    // The corner may be off by up to 2 units from pixel rounding. The text starts up to 20 units
    // to the right and 30 below the corner, because of the glyph's side bearing and ascent.
    EXPECT_GE(ink.left(), corner.x() - 2);
    EXPECT_LE(ink.left(), corner.x() + 20);
    EXPECT_GE(ink.top(), corner.y() - 2);
    EXPECT_LE(ink.top(), corner.y() + 30);
}

// Index plus skip gives the place on the sheet, counted along the rows of two columns. For
// example, index 0 with skip 3 is place 3, which is row 2, column 2. Index 13 with skip 3 is place
// 16, the first place on page 1.
TEST(LabelSheets, PositionsRunAlongTheRowsThenDownAndBreakAfterTheLastOfTheSheet) {
    const labels::SheetSettings s; // 2 x 8, the defaults
    struct Case {
        int index, skip, page, column, row;
    };
    for (const Case& c : {Case{0, 0, 0, 1, 1}, Case{1, 0, 0, 2, 1}, Case{2, 0, 0, 1, 2}, Case{0, 3, 0, 2, 2},
                          Case{15, 0, 0, 2, 8}, Case{16, 0, 1, 1, 1}, Case{13, 3, 1, 1, 1}}) {
        const labels::Position p = labels::positionOf(c.index, c.skip, s);
        EXPECT_EQ(p.page, c.page) << c.index << "/" << c.skip;
        EXPECT_EQ(p.column, c.column) << c.index << "/" << c.skip;
        EXPECT_EQ(p.row, c.row) << c.index << "/" << c.skip;
    }
    // The page is measured as 210 x 295 mm: column 2 row 2 of 100 x 30 mm labels with 5 mm margins
    // lies at 105 mm, 35 mm.
    EXPECT_EQ(labels::labelPoint(s, labels::kA4, 2, 2), QPoint(1050, 352));
    // Label points scale with the paper against the 2100 x 2950 unit measure. For example, 1050 x
    // 2159 / 2100 is 1079.5, which rounds to 1080, and 350 x 2794 / 2950 is about 331.5, which
    // gives 331.
    EXPECT_EQ(labels::labelPoint(s, QSize(2159, 2794), 2, 2), QPoint(1080, 331)); // US Letter
    // Text that is not a number gives no skip at all. Blanks around a number are ignored.
    EXPECT_EQ(labels::skipCount(QStringLiteral("x3")), 0);
    EXPECT_EQ(labels::skipCount(QStringLiteral(" 3 ")), 3);
}

// Skipping three places puts the only label at the fourth place, which is column 2, row 2.
TEST(LabelSheets, SkippingThreeStartsInColumnTwoOfRowTwoOnTheRecordedPage) {
    const std::vector<render::Page> pages = sheets(1, 3);
    ASSERT_EQ(pages.size(), 1u);
    const QRect ink = inkBox(pages[0]);
    expectLabelAt(ink, QPoint(1050, 352));
    // Nothing else on the sheet: the label stays in its 100 x 30 mm box.
    EXPECT_LT(ink.right(), 2050);
    EXPECT_LT(ink.bottom(), 352 + 302);
}

// A default sheet holds 2 x 8 = 16 labels, so label 17 goes to row 1, column 1 of the next sheet.
TEST(LabelSheets, TheSeventeenthLabelStartsPageTwo) {
    const std::vector<render::Page> pages = sheets(17, 0);
    ASSERT_EQ(pages.size(), 2u);
    const QRect first = inkBox(pages[0]);
    expectLabelAt(first, QPoint(50, 50));
    // Row 8 is the last one of page 1: (30 x 7 + 5) mm down.
    EXPECT_GT(first.bottom(), 2165);
    EXPECT_LT(first.bottom(), 2165 + 302);
    const QRect second = inkBox(pages[1]);
    expectLabelAt(second, QPoint(50, 50));
    // Only one label lies on page two, so no ink may reach column 2 (x 1050) or row 2 (y 352).
    EXPECT_LT(second.right(), 1050);
    EXPECT_LT(second.bottom(), 352);
}

// The lookup returns nothing for serial 1. The serial is reported, but its place is still used up,
// so serial 2 lands in column 2 of row 1 at (1050, 50).
TEST(LabelSheets, AMissingEntryIsReportedAndItsPositionStaysEmpty) {
    QList<int> reported;
    const std::vector<render::Page> pages = labels::drawSheets(
        {1, 2}, 0, {}, labels::kA4,
        [](int serial) { return serial == 1 ? std::nullopt : std::optional<Entry>(entry(2, {}, QStringLiteral("Kettő"))); },
        [&](int serial) { reported << serial; });
    EXPECT_EQ(reported, QList<int>{1});
    ASSERT_EQ(pages.size(), 1u);
    expectLabelAt(inkBox(pages[0]), QPoint(1050, 50));
}

// add returns the new line's index, or -1 when nothing new is added. A second entry for a partner
// already listed is refused. The same serial again only updates the name, which is why names()
// shows "Kiss Anna dr.".
TEST(LabelPrintList, APartnerOnceHandTypedAddressesEachAndASerialRefreshesItsName) {
    labels::PrintList list;
    EXPECT_EQ(list.add(entry(1, QStringLiteral("P1"), QStringLiteral("Kovács Kft."))), 0);
    EXPECT_EQ(list.add(entry(2, QStringLiteral("P1"), QStringLiteral("Kovács Kft. (2)"))), -1);
    // Addresses typed in by hand have no partner code; each is a label of its own.
    EXPECT_EQ(list.add(entry(3, {}, QStringLiteral("Kiss Anna"))), 1);
    EXPECT_EQ(list.add(entry(4, {}, QStringLiteral("Nagy Béla"))), 2);
    EXPECT_EQ(list.add(entry(3, {}, QStringLiteral("Kiss Anna dr."))), -1);
    EXPECT_EQ(list.serials(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(list.names(), (QStringList{"Kovács Kft.", "Kiss Anna dr.", "Nagy Béla"}));
    // Once the P1 line is removed, that partner can be added again, and its line goes to the end
    // at index 2.
    list.remove(0);
    EXPECT_EQ(list.add(entry(2, QStringLiteral("P1"), QStringLiteral("Kovács Kft. (2)"))), 2);
}

// With no ETIKET.INI at all, the settings read back equal to the defaults.
TEST(LabelSettings, DefaultsOverlaysAndWrittenBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ETIKET.INI"));
    EXPECT_EQ(labels::readSettings(path, dir.path()), labels::SheetSettings{});
    // The overlay is read from the folder given as readSettings' second argument. A COSZLOP value
    // of 9 lies outside 1-4 and is clamped to 4.
    testsupport::writeFile(dir.filePath(QStringLiteral("ETIKET_upd.ini")),
                           "[INIVERSION]\r\nVER=2\r\n[ETIKET]\r\nCSOR=7\r\nCOSZLOP=9\r\nFONTSIZE=12\r\n");
    labels::SheetSettings s = labels::readSettings(path, dir.path());
    EXPECT_EQ(s.rows, 7);
    EXPECT_EQ(s.columns, 4); // brought into 1-4
    EXPECT_EQ(s.fontPoints(), 12);
    s.height = 37;
    // The font size is free text. For this non-numeric size, fontPoints gives 10, as the check on
    // the value read back shows.
    s.fontSize = QStringLiteral("nagy");
    ASSERT_TRUE(labels::writeSettings(path, s));
    const labels::SheetSettings back = labels::readSettings(path, dir.path());
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.fontPoints(), 10);
    // BALM is written as 5 although the test never set it, so writeSettings stores the default
    // fields too.
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("ETIKET"), QStringLiteral("BALM")), QStringLiteral("5"));
}

// prompts supplies the scripted answers to the window's questions and records each question asked.
// window is recreated by open().
struct LabelWindowTest : invtest::InvoicingTest {
    testsupport::ScriptedPrompts prompts;
    std::unique_ptr<TFormEtiket> window;

    // An invoice of 0 stores NULL in SZLASZAM, which marks a label that no invoice made.
    void addLabel(int serial, const QString& partner, const QString& name, int invoice = 0) {
        tdb.exec(QStringLiteral("insert into ETIKET values (%1, '%2', '%3', '', '1111', 'Budapest', 'Fő utca 1.', %4)")
                     .arg(serial)
                     .arg(partner, name, invoice ? QString::number(invoice) : QStringLiteral("NULL")));
    }
    // Events are processed so the window is shown and filled before any key reaches it.
    void open() {
        window = std::make_unique<TFormEtiket>(db(), programFolder);
        window->show();
        QApplication::processEvents();
    }
    // The grid is given focus first, so the key goes to its handlers. The events processed
    // afterwards let any changes they make arrive before the test checks them.
    void key(int k) {
        window->grid()->setFocus();
        QTest::keyClick(window->grid(), Qt::Key(k));
        QApplication::processEvents();
    }
    QStringList listed() const {
        QStringList l;
        for (int i = 0; i < window->printListView()->count(); ++i) l << window->printListView()->item(i)->text();
        return l;
    }
};

TEST_F(LabelWindowTest, KeysAddAPartnerOnceAndTheLowerPanelStoresNewAndChangedEntries) {
    addLabel(1, QStringLiteral("P1"), QStringLiteral("Kovács Kft."));
    addLabel(2, QStringLiteral("P1"), QStringLiteral("Kovács Kft."));
    addLabel(3, QStringLiteral("P2"), QStringLiteral("Szabó Bt."));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Etiket készités"));
    EXPECT_EQ(window->grid()->rowCount(), 3);
    EXPECT_FALSE(window->printButton()->isEnabled());
    // Return adds the current grid row to the print list. The second Return, on the other P1 row,
    // adds nothing.
    key(Qt::Key_Return);
    window->grid()->setCurrentCell(1, 0);
    key(Qt::Key_Return); // the same partner again
    EXPECT_EQ(listed(), QStringList{"Kovács Kft."});
    EXPECT_TRUE(window->printButton()->isEnabled());
    window->addAll();
    EXPECT_EQ(listed(), (QStringList{"Kovács Kft.", "Szabó Bt."}));

    // Insert: a hand-typed address under the next serial, straight into the print list.
    key(Qt::Key_Insert);
    EXPECT_TRUE(window->nameEdit()->isEnabled());
    QTest::keyClicks(window->nameEdit(), QStringLiteral("Kiss Anna"));
    window->cityEdit()->setText(QStringLiteral("Győr"));
    window->postalEdit()->setText(QStringLiteral("9021"));
    window->streetEdit()->setText(QStringLiteral("Baross út 2."));
    QTest::keyClick(window->nameEdit(), Qt::Key_F9);
    EXPECT_FALSE(window->nameEdit()->isEnabled());
    EXPECT_EQ(rows(QStringLiteral("select SORSZAM, PARTNER, NEV, IRSZ, VAROS, CIM, SZLASZAM is null from ETIKET "
                                  "where SORSZAM = 4")),
              QStringList{"4||Kiss Anna|9021|Győr|Baross út 2.|1"});
    EXPECT_EQ(listed(), (QStringList{"Kovács Kft.", "Szabó Bt.", "Kiss Anna"}));

    // F4 on it: the change is stored and the list shows the new name.
    key(Qt::Key_F4);
    EXPECT_EQ(window->nameEdit()->text(), QStringLiteral("Kiss Anna"));
    window->nameEdit()->setText(QStringLiteral("Dr. Kiss Anna"));
    window->okButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select NEV from ETIKET where SORSZAM = 4")), QStringLiteral("Dr. Kiss Anna"));
    EXPECT_EQ(listed().last(), QStringLiteral("Dr. Kiss Anna"));

    // F2: a partner from the master data.
    window->setPartnerChooser([](QWidget*) {
        return QVariantMap{{"PKOD", "P9"}, {"PNEV1", "Tóth és Társa"}, {"IRSZ", "6720"}, {"VAROS", "Szeged"}, {"CIM", "Tisza L. krt. 5."}};
    });
    // F2 stores the chosen partner under serial 5 and appends it to the print list.
    key(Qt::Key_F2);
    EXPECT_EQ(rows(QStringLiteral("select SORSZAM, PARTNER, NEV, VAROS from ETIKET where PARTNER = 'P9'")),
              QStringList{"5|P9|Tóth és Társa|Szeged"});
    EXPECT_EQ(listed().last(), QStringLiteral("Tóth és Társa"));
}

TEST_F(LabelWindowTest, DeleteAsksAndNoKeepsTheEntry) {
    addLabel(1, QStringLiteral("P1"), QStringLiteral("Kovács Kft."));
    addLabel(2, QStringLiteral("P2"), QStringLiteral("Szabó Bt."));
    open();
    window->addAll();
    window->grid()->setCurrentCell(1, 0);
    // No is scripted before the question is asked. The checks below show that No is the dialog's
    // default and that nothing is deleted.
    prompts.no();
    key(Qt::Key_Delete);
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Ezt a nevet véglege törli a mai etiket listából?"));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("FIGYELEM"));
    EXPECT_EQ(prompts.asked.last().defaultButton, prompt::Button::No);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("2"));
    EXPECT_EQ(listed(), (QStringList{"Kovács Kft.", "Szabó Bt."}));
    // Yes deletes the current entry and takes it off the print list, whichever line is selected.
    window->printListView()->setCurrentRow(0);
    window->grid()->setCurrentCell(1, 0);
    prompts.yes();
    key(Qt::Key_Delete);
    EXPECT_EQ(testsupport::column(db(), QStringLiteral("select NEV from ETIKET")), QStringList{"Kovács Kft."});
    EXPECT_EQ(listed(), QStringList{"Kovács Kft."});
    EXPECT_EQ(window->grid()->rowCount(), 1);
}

TEST_F(LabelWindowTest, InvoiceRangeChecksReusesMadeEntriesAndAddsTheRest) {
    tdb.exec(QStringLiteral("insert into PARTNER (PKOD, PNEV1, IRSZ, VAROS, CIM) values ('P1', 'Kovács Kft.', '1111', "
                            "'Budapest', 'Fő utca 1.')"));
    addInvoice(99, 2, 1, false);
    addInvoice(100, 3, 1, false);
    tdb.exec(QStringLiteral("update SZLAFEJ set IRSZ = '1111', VAROS = 'Budapest', CIM = 'Fő utca 1.'"));
    addLabel(7, QStringLiteral("P1"), QStringLiteral("Kovács Kft."), 99); // made when invoice 99 was printed
    open();

    // An empty "from" field and a range given upside down are both refused with a message, and no
    // ETIKET rows are added.
    EXPECT_FALSE(window->addInvoices(QString(), QStringLiteral("100")));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Írjon be egy számlaszámot"));
    EXPECT_FALSE(window->addInvoices(QStringLiteral("100"), QStringLiteral("99")));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Hibás kitöltés"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("1"));

    // "99" to "100" is accepted (compared as numbers): 99 reuses its entry, 100 gets one of its own.
    EXPECT_TRUE(window->addInvoices(QStringLiteral("99"), QStringLiteral("100")));
    EXPECT_EQ(rows(QStringLiteral("select SORSZAM, PARTNER, NEV, VAROS, SZLASZAM from ETIKET order by SORSZAM")),
              (QStringList{"7|P1|Kovács Kft.|Budapest|99", "8|P1|Kovács Kft.|Budapest|100"}));
    // One partner, one label.
    EXPECT_EQ(window->printList().serials(), QList<int>{7});
    EXPECT_EQ(window->grid()->rowCount(), 2);
    // A single number is enough.
    EXPECT_TRUE(window->addInvoices(QStringLiteral("100"), QString()));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("2"));

    // The dialog itself refuses a range upside down and stays open.
    TFormSzuresSzlaszam dialog(window.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Szürés számla számra"));
    dialog.fromEdit()->setText(QStringLiteral("100"));
    dialog.toEdit()->setText(QStringLiteral("99"));
    // confirm leaves the dialog rejected when the bounds are reversed, and it shows the same
    // message as addInvoices.
    dialog.confirm();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Hibás kitöltés"));
}

TEST_F(LabelWindowTest, PrintsOnTheChosenPrinterWritesThePdfAndEmptiesTheListOnlyOnYes) {
    for (int i = 1; i <= 3; ++i) addLabel(i, QStringLiteral("P%1").arg(i), QStringLiteral("Partner %1").arg(i));
    open();
    window->addAll();
    // A skip of 15 leaves only place 16 on sheet 1 for label 1, so labels 2 and 3 start sheet 2
    // and the file should have 2 pages.
    window->skipEdit()->setText(QStringLiteral("15"));

    // The printer chosen: here one that writes a file.
    const QString printed = home.filePath(QStringLiteral("nyomtato.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    window->setPrinterChooser([&](QWidget*) { return &printer; });
    // Answering No to the question after printing keeps all three ETIKET rows.
    prompts.no();
    window->printButton()->click();
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Törölni a napi etiket listát?"));
    EXPECT_EQ(printer.docName(), QStringLiteral("Etiket"));
    ASSERT_TRUE(QFile::exists(printed));
    QProcess info;
    // The page count is read with the external pdfinfo tool. The test waits at most 30 seconds for
    // it.
    info.start(QStringLiteral("pdfinfo"), {printed});
    ASSERT_TRUE(info.waitForFinished(30000));
    // Skipping 15 of 16 positions: label 1 ends sheet 1, labels 2 and 3 are on sheet 2.
    const QByteArray pdfInfo = info.readAllStandardOutput();
    EXPECT_TRUE(QString::fromUtf8(pdfInfo).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << pdfInfo.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("3"));

    // "PDF-be": the same sheets into the file chosen; Yes empties the day's list.
    const QString pdf = home.filePath(QStringLiteral("etiket.pdf"));
    // The scripted Ok answer supplies the PDF file name. The Yes that follows answers the question
    // that empties the list.
    prompts.answer(prompt::Button::Ok, pdf);
    prompts.yes();
    window->pdfButton()->click();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains(QStringLiteral("Partner 3"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Fő utca 1."))) << words.toStdString();
    // After Yes, the day's ETIKET rows are deleted, the print list is cleared, and printing is
    // disabled again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ETIKET")), QStringLiteral("0"));
    EXPECT_TRUE(window->printList().isEmpty());
    EXPECT_FALSE(window->printButton()->isEnabled());
}

TEST_F(LabelWindowTest, SheetSettingsAreReadWithTheirOverlayAndWrittenWhenTheWindowCloses) {
    // The VER=1 overlay sets only CSOR. Columns and font size keep their defaults, 2 and 10.
    testsupport::writeFile(home.filePath(QStringLiteral("ETIKET_add.ini")), "[INIVERSION]\r\nVER=1\r\n[ETIKET]\r\nCSOR=10\r\n");
    open();
    EXPECT_EQ(window->rowsSpin()->value(), 10);
    EXPECT_EQ(window->columnsSpin()->value(), 2);
    EXPECT_EQ(window->fontEdit()->text(), QStringLiteral("10"));
    window->widthSpin()->setValue(70);
    // Closing the window with reject still writes the settings to ETIKET.INI. The file holds the
    // changed width, the overlaid row count and the default FMAR as well.
    window->reject();
    const IniFile ini(home.filePath(QStringLiteral("ETIKET.INI")));
    EXPECT_EQ(ini.readString(QStringLiteral("ETIKET"), QStringLiteral("CSZEL")), QStringLiteral("70"));
    EXPECT_EQ(ini.readString(QStringLiteral("ETIKET"), QStringLiteral("CSOR")), QStringLiteral("10"));
    EXPECT_EQ(ini.readString(QStringLiteral("ETIKET"), QStringLiteral("FMAR")), QStringLiteral("5"));
}

} // namespace
