// The report layout editor: the files it opens and writes, zoom, and its window driven with the
// mouse offscreen.
#include "TestSupport.h"
#include "CodePage.h"
#include "LayoutEditorWriter.h"
#include "ReportCanvas.h"
#include "ReportEditing.h"
#include "Scripted.h"
#include "TFormPreview.h"
#include "TFormRepEdit.h"
#include "TFormRepElem.h"
#include "TFormRepFejezetek.h"
#include "TemplateReader.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace listerv;

namespace {

/// A layout as the editor writes it: landscape, a bordered band with minimum free space, a
/// wrapped bold-italic-underlined right-aligned text with a border, a data field with a format,
/// a picture, a line, accented letters.
const QString kLayoutText = testsupport::withPageSequence(QStringLiteral(
    "<?xml version=\"1.0\"?>\r\n<root>\r\n<layout-master-set>\r\n<simple-page-master\r\n"
    "  page-master-name=\"PAGE0\"\r\n  page-height=\"210MM\"\r\n  page-width=\"380MM\">\r\n"
    "</simple-page-master>\r\n</layout-master-set>\r\n<page-sequence>\r\n"
    "<@SEQ@ page-master-name=\"PAGE0\">\r\n<flow section-name=\"xsl-body\">\r\n"
    "<block ID=\"Fejléc\" left=\"0\" top=\"2\" height=\"60\" width=\"1000\" minspace=\"30\" "
    "border-width=\"2\">\r\n"
    "<block left=\"10\" top=\"4\" height=\"20\" width=\"300\" word-wrap=\"I\" border-width=\"1\">\r\n"
    "<inline-sequence font-family=\"Arial\" font-size=\"12\" font-style=\"italic\" "
    "font-decoration=\"underline\" "
    "font-wight=\"bold\" text-align=\"right\">\r\n"
    "Számlák listája – őszi ÁRVÍZTŰRŐ\r\n</inline-sequence>\r\n</block>\r\n"
    "<block left=\"320\" top=\"4\" height=\"20\" width=\"100\" word-wrap=\"N\" border-width=\"0\">\r\n"
    "<inline-sequence font-family=\"Courier New\" font-size=\"9\" text-align=\"left\">\r\n"
    "[WField1]Ft\r\n</inline-sequence>\r\n</block>\r\n"
    "<block left=\"500\" top=\"0\" height=\"40\" width=\"80\">\r\n<inline-graphic "
    "href=\"logo.bmp\"/>\r\n</block>\r\n"
    "<block left=\"0\" top=\"50\" height=\"2\" width=\"645\">\r\n<inline-rule length=\"645\" "
    "width=\"2\"/>\r\n</block>\r\n"
    "</block>\r\n"
    "<block ID=\"Tétel\" left=\"0\" top=\"62\" height=\"40\" width=\"1000\" minspace=\"0\" "
    "border-width=\"0\">\r\n"
    "<block left=\"10\" top=\"10\" height=\"20\" width=\"200\" word-wrap=\"N\" border-width=\"0\">\r\n"
    "<inline-sequence font-family=\"Arial\" font-size=\"10\" text-align=\"center\">\r\n"
    "[SZLASZAM]\r\n</inline-sequence>\r\n</block>\r\n</block>\r\n"
    "</flow>\r\n</@SEQ@>\r\n</page-sequence>\r\n</root>\r\n"));

// The field list file: three bracketed field names, each followed by a comma, between MEZOK tags
// with CRLF line ends; tests expect exactly these three names in this order.
const QString kFieldsText =
    QStringLiteral("<?xml version=\"1.0\"?>\r\n<MEZOK>\r\n[WField1],[SZLASZAM],[Vevő],\r\n</MEZOK>\r\n");

// Yields an empty array when the file cannot be opened, so a missing output file fails any
// comparison against the non-empty fixture bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks the byte count that was written as well as the open, so a short write also fails the
// test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

/// Runs `act` on the next modal dialog that opens while the caller blocks in it.
void onNextDialog(std::function<void(QWidget*)> act) {
    // The zero-delay timer fires only once the event loop runs, which happens inside the modal
    // dialog's own loop. So this must be called before the action that opens the dialog, and the
    // dialog is then the active modal widget.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

// Each test gets a fresh temporary folder holding Lista.frm and Lista.def encoded in CP1250. The
// scripted prompts take queued answers through answer() and record questions for wasAsked().
class EditorFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Saved in mixed case: the editor finds them in any capitalisation.
        writeAll(path(QStringLiteral("Lista.frm")), codepage::toCp1250(kLayoutText));
        writeAll(path(QStringLiteral("Lista.def")), codepage::toCp1250(kFieldsText));
    }
    // Absolute path of a file inside the temporary folder, whether or not that file exists.
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    testsupport::ScriptedPrompts prompts;
};

// Every spelling of the chosen name resolves to the stored mixed-case files. The first band holds
// four elements: the text, the data field, the picture and the line. The page is landscape because
// its width of 380MM is greater than its height of 210MM.
TEST_F(EditorFolder, OpeningTheFieldListReadsItThenTheLayoutInAnyCapitalisation) {
    for (const QString& chosen :
         {QStringLiteral("LISTA.DEF"), QStringLiteral("lista.frm"), QStringLiteral("LISTA.FRM")}) {
        const EditorFiles files = editorFilesFor(path(chosen));
        EXPECT_EQ(files.layout, path(QStringLiteral("Lista.frm"))) << chosen.toStdString();
        EXPECT_EQ(files.fieldList, path(QStringLiteral("Lista.def"))) << chosen.toStdString();
        ReportLayout l;
        QString error;
        ASSERT_TRUE(openEditorFiles(files, l, {}, &error)) << error.toStdString();
        EXPECT_EQ(l.fields, QStringList({QStringLiteral("[WField1]"), QStringLiteral("[SZLASZAM]"),
                                         QStringLiteral("[Vevő]")}));
        ASSERT_EQ(l.bands.size(), 2u);
        EXPECT_EQ(l.bands[0].elements.size(), 4u);
        EXPECT_FALSE(l.portrait);
    }
    // Neither ".FRM" nor ".DEF": the file is the layout and there is no field list.
    EXPECT_TRUE(editorFilesFor(path(QStringLiteral("lista.xsl"))).fieldList.isEmpty());
}

// Each case opens through the field list, zooms in, and saves under a new name. That checks that
// the window's zoom and its template scale are taken out of the numbers before they are written.
TEST_F(EditorFolder, SavedUnchangedAtAnyZoomGivesTheSameBytesAndTheWindowFactorIsUndone) {
    const QByteArray frm = readAll(path(QStringLiteral("Lista.frm")));
    const QByteArray def = readAll(path(QStringLiteral("Lista.def")));
    ReportLayout original;
    ASSERT_TRUE(readLayout(path(QStringLiteral("Lista.frm")), original));
    struct Case {
        TemplateScale scale;
        int zoom;
    };
    const Case cases[] = {
        {{1.0, 1.0}, 1}, {{1.0, 1.0}, 3}, {{1.0, 1.0}, 4}, {{1.5, 1.25}, 1}, {{1.5, 1.25}, 3}};
    for (const Case& c : cases) {
        TFormRepEdit window(c.scale, dir.path());
        ASSERT_TRUE(window.open(path(QStringLiteral("lista.def"))));
        const int height = window.layout().bands[0].height;
        // The band's stored height of 60 is multiplied by the geometry factor and rounded; with a
        // factor of 1.0 it stays 60.
        EXPECT_EQ(height, static_cast<int>(std::lround(60 * c.scale.geometry)));
        // Each trigger raises the zoom by one, so zoom 3 needs two triggers and zoom 1 needs none.
        for (int z = 1; z < c.zoom; ++z)
            window.action(QStringLiteral("Nagyitas"))->trigger();
        EXPECT_EQ(window.zoom(), c.zoom);
        // Heights scale linearly with the zoom: at geometry 1.0 and zoom 3 the band's height of 60
        // becomes 180.
        EXPECT_EQ(window.layout().bands[0].height, height * c.zoom);
        const QString copy = path(QStringLiteral("MASOLAT.frm"));
        // The answer is queued before the save so that the file-name prompt raised by "Mentes"
        // receives it.
        prompts.answer(prompt::Button::Ok, copy);
        window.action(QStringLiteral("Mentes"))->trigger();
        // Saving returns the window to zoom 1.
        EXPECT_EQ(window.zoom(), 1);
        EXPECT_TRUE(window.windowTitle().endsWith(QDir::toNativeSeparators(copy)));
        // The field list is written beside the copy with an upper-case .DEF extension, and its
        // bytes are unchanged.
        EXPECT_EQ(readAll(path(QStringLiteral("MASOLAT.DEF"))), def);
        if (c.scale.geometry == 1.0) {
            EXPECT_EQ(readAll(copy), frm) << "zoom " << c.zoom;
        } else {
            // Unscaled numbers in the file; only the band tops (stacked from 2 screen pixels) and
            // a line's rule (its screen pixels) follow the window.
            ReportLayout back;
            ASSERT_TRUE(readLayout(copy, back));
            ASSERT_EQ(back.bands.size(), original.bands.size());
            for (size_t b = 0; b < back.bands.size(); ++b) {
                // Band tops follow the window, so they are copied from the original before the
                // whole band is compared.
                back.bands[b].top = original.bands[b].top;
                EXPECT_TRUE(back.bands[b] == original.bands[b]) << "band " << b << " zoom " << c.zoom;
            }
        }
        // Removing both copies lets the next case start clean and keeps the final file count at
        // two.
        QFile::remove(copy);
        QFile::remove(path(QStringLiteral("MASOLAT.DEF")));
    }
    // Nothing but the files themselves is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Of the three bands, only the named band that is not the field list survives a write and reparse.
// "MEZOK" must not appear anywhere in the written bytes.
TEST(EditorWriter, UnnamedAndFieldListBandsAreNotWritten) {
    ReportLayout l;
    for (const char* name : {"MEZOK", "", "Fej"}) {
        LayoutBand b = newReportBand(QString::fromLatin1(name));
        b.elements.push_back(newReportElement(ElementKind::Text, 0, 0, {5, 5}));
        l.bands.push_back(b);
    }
    ReportLayout back;
    parseLayout(editorLayoutBytes(l), back);
    ASSERT_EQ(back.bands.size(), 1u);
    EXPECT_EQ(back.bands[0].name, "Fej");
    EXPECT_FALSE(editorLayoutBytes(l).contains("MEZOK"));
}

TEST(EditorWriter, FieldListBesideTheLayout) {
    // The extension is replaced by .DEF, or .DEF is appended when there is none; the folder and
    // the base name keep their case.
    EXPECT_EQ(fieldListPathFor(QStringLiteral("/a/lista.frm")), "/a/lista.DEF");
    EXPECT_EQ(fieldListPathFor(QStringLiteral("/a/LISTA")), "/a/LISTA.DEF");
}

// A directory takes the field list's name, so writing the field list fails. The save must then
// report an error and leave the old layout bytes in place.
TEST_F(EditorFolder, ASaveThatCannotWriteTheFieldListKeepsTheOldLayout) {
    const QByteArray old = readAll(path(QStringLiteral("Lista.frm")));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Lista.def"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Lista.def"))); // cannot be written as a file
    ReportLayout changed;
    ASSERT_TRUE(readLayout(path(QStringLiteral("Lista.frm")), changed));
    changed.bands[0].name = QStringLiteral("Más");
    QString error;
    EXPECT_FALSE(saveEditorLayout(changed, path(QStringLiteral("Lista.frm")), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nem írható"))) << error.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("Lista.frm"))), old);
    // The directory is not counted as a file, so any temporary file left by the failed save would
    // show up here beside Lista.frm.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Lista.frm")});
}

// A real window is shown at 1200x900 and the test waits until it is exposed, so that mouse events
// reach the canvas. The upper-case LISTA.FRM resolves to Lista.frm.
class EditorWindow : public EditorFolder {
protected:
    void SetUp() override {
        EditorFolder::SetUp();
        window = std::make_unique<TFormRepEdit>(TemplateScale{}, dir.path());
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(window->open(path(QStringLiteral("LISTA.FRM"))));
        canvas = window->canvas();
    }
    // A halfway move is sent between the press and the release, so the canvas sees motion before
    // the button goes up.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(canvas, Qt::LeftButton, mods, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, mods, to);
    }
    // Canvas coordinates of an element's top-left corner, shifted by an offset inside the element.
    QPoint at(int band, int index, QPoint offset) const { return canvas->elementPos(band, index) + offset; }

    std::unique_ptr<TFormRepEdit> window;
    ReportCanvas* canvas = nullptr;
};

TEST_F(EditorWindow, AddMoveSelectEditAndSaveADataField) {
    auto& items = window->layout().bands[1];
    const QPoint bandTop(0, canvas->bandTop(1));
    // "Adat" places a data field "[M1]" where the band is clicked, then no tool is chosen.
    window->action(QStringLiteral("Adat"))->trigger();
    // The click is 400 pixels right of and 10 below the top of band 1. The new field takes that
    // spot with a default size of 80x20.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, bandTop + QPoint(400, 10));
    ASSERT_EQ(items.elements.size(), 2u);
    EXPECT_EQ(items.elements[1].caption, "[M1]");
    EXPECT_EQ(QRect(items.elements[1].left, items.elements[1].top, items.elements[1].width,
                    items.elements[1].height),
              QRect(400, 10, 80, 20));
    EXPECT_FALSE(canvas->tool().has_value());
    EXPECT_TRUE(window->action(QStringLiteral("Semmi"))->isChecked());

    // Taken in the middle it moves; taken within 5 pixels of its right edge it grows.
    drag(at(1, 1, {40, 10}), at(1, 1, {60, 14}));
    EXPECT_EQ(items.elements[1].left, 420);
    EXPECT_EQ(items.elements[1].top, 14);
    // The grab is 78 pixels in, within 5 of the 80-pixel width, so dragging it 20 right resizes
    // the field to 100 instead of moving it.
    drag(at(1, 1, {78, 10}), at(1, 1, {98, 10}));
    EXPECT_EQ(items.elements[1].width, 100);

    // Shift+click selects both; a plain drag of a selected one moves both.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at(1, 0, {50, 10}));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at(1, 1, {50, 10}));
    // Both selected elements shift by 10: the first goes from 10 to 20 and the second from 420 to
    // 430.
    drag(at(1, 0, {50, 10}), at(1, 0, {60, 10}));
    EXPECT_EQ(items.elements[0].left, 20);
    EXPECT_EQ(items.elements[1].left, 430);

    // The right button opens "Adat mező": the field [WField5] with the format Ft.
    onNextDialog([](QWidget* w) {
        auto* dialog = qobject_cast<TFormRepElem*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Adat mező");
        // Index 2 holds [Vevő], the third name in the field list, so the box is filled from that
        // file.
        EXPECT_EQ(dialog->fieldBox()->findText(QStringLiteral("[Vevő]")), 2);
        dialog->fieldBox()->setCurrentText(QStringLiteral("[WField5]"));
        dialog->formatEdit()->setText(QStringLiteral("Ft"));
        dialog->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {10, 10}));
    // The field name and its format are joined into one caption.
    EXPECT_EQ(items.elements[1].caption, "[WField5]Ft");

    // "Másolás" there, "Beillesztés" on the first: caption and size come over, its place stays.
    onNextDialog([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("BtnMasolas"))->click(); });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {10, 10}));
    onNextDialog([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("BtnBeillesztes"))->click(); });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 0, {10, 10}));
    // Pasting copies the caption and the width of 100, while the left edge stays at 20.
    EXPECT_EQ(items.elements[0].caption, "[WField5]Ft");
    EXPECT_EQ(items.elements[0].width, 100);
    EXPECT_EQ(items.elements[0].left, 20);

    const QString saved = path(QStringLiteral("UJ.frm"));
    // The file is written in CP1250, with each caption on its own CRLF-terminated line.
    ASSERT_TRUE(window->saveTo(saved));
    const QString text = codepage::fromCp1250(readAll(saved));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n[WField5]Ft\r\n"))) << text.toStdString();
    ReportLayout back;
    ASSERT_TRUE(readLayout(saved, back));
    EXPECT_EQ(back.bands[1].elements[1].caption, "[WField5]Ft");
    EXPECT_TRUE(back.bands[1].elements[1].name.startsWith("MEZO"));

    // The delete button removes the element.
    onNextDialog([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("BtnTorles"))->click(); });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {10, 10}));
    EXPECT_EQ(items.elements.size(), 1u);
}

TEST_F(EditorWindow, DialogsShowZoomOneAndPageOrientationSetsTheWidths) {
    // Zoom 2 doubles everything on screen. The file's text width of 300 appears as 600.
    window->action(QStringLiteral("Nagyitas"))->trigger(); // zoom 2
    auto& header = window->layout().bands[0];
    ASSERT_EQ(header.elements[0].width, 600);
    onNextDialog([](QWidget* w) {
        auto* width = w->findChild<QSpinBox*>(QStringLiteral("SESzelesseg"));
        // The dialog shows the value at zoom 1. Setting 250 gives 500 on screen once the dialog
        // closes.
        EXPECT_EQ(width->value(), 300);
        width->setValue(250);
        w->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(0, 0, {20, 10}));
    EXPECT_EQ(window->zoom(), 2);
    EXPECT_EQ(header.elements[0].width, 500);
    // The band dialog: its height at zoom 1.
    onNextDialog([](QWidget* w) {
        auto* height = w->findChild<QSpinBox*>(QStringLiteral("SEMagassag"));
        EXPECT_EQ(height->value(), 40);
        height->setValue(50);
        w->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    });
    // The click at x=900 in band 1 falls outside that band's only element, which spans 20 to 420
    // at zoom 2, so the band dialog opens.
    QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(900, canvas->bandTop(1) + 35));
    // The band's file height of 40 is shown, and the new 50 becomes 100 on screen.
    EXPECT_EQ(window->layout().bands[1].height, 100);
    // Band 1 is stacked below band 0's 120 screen pixels, which is 60 at zoom 2, starting from a
    // 2-pixel top.
    EXPECT_EQ(window->layout().bands[1].top, 2 + 120);

    // Portrait swaps the page's width and height. The bands get a width of 700, which is 1400 at
    // zoom 2, and the file stores 700 with the height of 50.
    window->action(QStringLiteral("A4allo"))->trigger();
    EXPECT_TRUE(window->layout().portrait);
    EXPECT_EQ(window->layout().bands[0].width, 1400);
    ASSERT_TRUE(window->saveTo(path(QStringLiteral("ALLO.FRM"))));
    const QByteArray bytes = readAll(path(QStringLiteral("ALLO.FRM")));
    EXPECT_TRUE(bytes.contains("page-height=\"380MM\"\r\n  page-width=\"210MM\">"));
    EXPECT_TRUE(bytes.contains("height=\"50\" width=\"700\""));
}

// The help action shows each line through the prompts. Chapters are inserted at zoom 2 until ten
// bands exist; an eleventh insert is refused with a message, and removals stop at one band.
TEST_F(EditorWindow, ChaptersInsertUpToTenBandsAndKeepTheLast) {
    window->action(QStringLiteral("EgerHasznalat"))->trigger();
    for (const char* line : {"Jobb oldali egérgomb: Tulajdonságok",
                             "Bal oldali egér gomb + egér mozgatás: Mozgatás, átméretezés",
                             "  (Ha \"kijelölt\" akkor a mozgatás az összes kijelöltre vonatkozik)",
                             "Shift + Bal oldali egér gomb: Kijelölés"})
        EXPECT_TRUE(prompts.wasAsked(QString::fromUtf8(line))) << line;
    auto& layout = window->layout();
    window->action(QStringLiteral("Nagyitas"))->trigger(); // zoom 2
    // The chapter dialog edits the window's layout through a reference, so the checks below read
    // the window's own bands.
    TFormRepFejezetek chapters(layout, window->zoom(), {});
    for (int n = 2; n < 10; ++n) {
        prompts.answer(prompt::Button::Ok, QStringLiteral("Új %1").arg(n));
        chapters.insertAt(1);
    }
    ASSERT_EQ(layout.bands.size(), 10u);
    EXPECT_EQ(layout.bands[1].name, "Új 2");
    // A new band's width is 645 and its height 100 at zoom 1, doubled here because the zoom is 2.
    EXPECT_EQ(layout.bands[1].width, 645 * 2);
    EXPECT_EQ(layout.bands[1].height, 100 * 2);
    chapters.insertAt(1);
    EXPECT_EQ(layout.bands.size(), 10u);
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("Legfeljebb 10")));
    // Twelve removals are more than the nine extra bands, so the last band has to survive the
    // surplus calls.
    for (int i = 0; i < 12; ++i)
        chapters.removeCurrent();
    EXPECT_EQ(layout.bands.size(), 1u);
}

// The data file is chosen through a prompt. The preview gets the layout at zoom 1, so band 1 keeps
// its file height of 40 rather than 80. Closing the preview leaves the editor hidden and back at
// zoom 1.
TEST_F(EditorWindow, ReportShowsTheDataFileWithThisLayoutAndThenTheEditorCloses) {
    window->action(QStringLiteral("Nagyitas"))->trigger();
    const QString data = path(QStringLiteral("lista.xml"));
    writeAll(data, "<REPORT>\r\n<DETAIL \"T\xe9tel\">\r\nSZLASZAM=123\r\n</DETAIL>\r\n</REPORT>\r\n");
    prompts.answer(prompt::Button::Ok, data);
    bool shown = false;
    onNextDialog([&shown, data](QWidget* w) {
        auto* preview = qobject_cast<TFormPreview*>(w);
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->dataFile(), data);
        // The layout as its file holds it, at zoom 1.
        ASSERT_EQ(preview->layout().bands.size(), 2u);
        EXPECT_EQ(preview->layout().bands[1].height, 40);
        EXPECT_EQ(preview->layout().fields.size(), 3);
        preview->reject();
    });
    window->action(QStringLiteral("Report"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->zoom(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EditorWindow, EditingASelectedTextGivesTheOtherSelectedItsSizeFontAndMove) {
    auto& items = window->layout().bands[1];
    window->action(QStringLiteral("FixSzoveg"))->trigger();
    // A fixed text is placed at x=300 in band 1 and named TXT1.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, canvas->bandTop(1) + 10));
    ASSERT_EQ(items.elements.size(), 2u);
    EXPECT_EQ(items.elements[1].caption, "TXT1");
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at(1, 0, {50, 10}));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at(1, 1, {40, 10}));
    onNextDialog([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Fix szöveg");
        // Moving the edited text from 300 to 320 shifts every other selected element by the same
        // 20. The first element goes from 10 to 30 and takes the new width and font size, but
        // keeps its own caption.
        w->findChild<QSpinBox*>(QStringLiteral("SEXpoz"))->setValue(320); // 20 to the right
        w->findChild<QSpinBox*>(QStringLiteral("SESzelesseg"))->setValue(150);
        w->findChild<QSpinBox*>(QStringLiteral("SEBetuMeret"))->setValue(14);
        w->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    });
    QTest::mouseClick(canvas, Qt::RightButton, {}, at(1, 1, {40, 10}));
    EXPECT_EQ(items.elements[1].left, 320);
    EXPECT_EQ(items.elements[0].left, 30);
    EXPECT_EQ(items.elements[0].width, 150);
    EXPECT_EQ(items.elements[0].font.size, 14);
    EXPECT_EQ(items.elements[0].caption, "[SZLASZAM]");
}

TEST_F(EditorWindow, AFileThatCannotBeOpenedIsReportedAndNotSavedOver) {
    // The field list is looked for first, so the missing-file prompt names NINCS.DEF. A failed
    // open leaves no file name set.
    EXPECT_FALSE(window->open(path(QStringLiteral("NINCS.FRM"))));
    EXPECT_TRUE(prompts.wasAsked(QStringLiteral("NINCS.DEF"))); // the field list is read first
    EXPECT_TRUE(window->fileName().isEmpty());
    // A field list that exists without its layout: the layout is not replaced by a save either.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Lista.frm")), path(QStringLiteral("Masik.frm"))));
    EXPECT_FALSE(window->open(path(QStringLiteral("LISTA.DEF"))));
    EXPECT_TRUE(window->fileName().isEmpty());
    EXPECT_EQ(window->windowTitle(), "Report formátum szerkesztő");
}

} // namespace
