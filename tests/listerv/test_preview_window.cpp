// The window "Report megjelenítő" driven offscreen: rendering after showing, the first page
// while the rest is still read, paging, zoom, search and go to page through the prompts, the
// keys, "&Bezárás" stopping a long rendering, and the bottom bar's actions.
#include "BaseDialog.h"
#include "Scripted.h"
#include "TFormPreview.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace listerv;

namespace {

// Builds a layout with one band "D", 700 by 40, holding a single element that shows "[N]". The
// band's name is the ID that writeDetails gives every DETAIL record, and N is the key each record
// sets.
ReportLayout layoutWithDetail() {
    ReportLayout l;
    LayoutBand b;
    b.name = QStringLiteral("D");
    b.width = 700;
    b.height = 40;
    LayoutElement e;
    e.name = QStringLiteral("MEZO_0_0");
    e.caption = QStringLiteral("[N]");
    e.left = 10;
    e.width = 100;
    e.height = 16;
    b.elements.push_back(e);
    l.bands.push_back(b);
    return l;
}

// Writes count DETAIL records whose N reads "sor 1" to "sor <count>", with CRLF line ends, and
// returns the file's path. Each record takes about 40 bytes, which the reserve uses as its
// estimate.
QString writeDetails(const QTemporaryDir& dir, int count) {
    QByteArray data = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<REPORT>\r\n";
    data.reserve(count * 40);
    for (int i = 1; i <= count; ++i) data += "<DETAIL ID=\"D\">\r\nN=sor " + QByteArray::number(i) + "\r\n</DETAIL>\r\n";
    data += "</REPORT>\r\n";
    const QString path = dir.filePath(QStringLiteral("lista.xml"));
    testsupport::writeFile(path, data);
    return path;
}

// Both look children up by object name. field reads the label's text directly, so the label must
// exist.
QPushButton* btn(const TFormPreview& w, const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }
QString field(const TFormPreview& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }

/// Shows the window and waits for its rendering to end.
void showAndRender(TFormPreview& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rendered(); }, 10000));
}

} // namespace

TEST(PreviewWindow, RendersAfterShowingAndPagesWithButtonsAndKeys) {
    QTemporaryDir dir;
    const ReportLayout layout = layoutWithDetail();
    TFormPreview w(layout, writeDetails(dir, 100));  // 25 bands a page: 4 pages
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Report megjelenítő"));
    w.show();
    // Events run for 100 ms here, so the check below needs the start delay to be longer than that.
    QTest::qWait(100);
    EXPECT_FALSE(w.rendered());  // the window comes first, the report after the start delay
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rendered(); }, 10000));
    // 100 records at 25 a page make 4 pages. currentPage counts from 0, while PanelOldal shows
    // "1/4".
    EXPECT_EQ(w.document().pageCount(), 4);
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(field(w, "PanelOldal"), QStringLiteral("1/4"));
    EXPECT_EQ(field(w, "PanelAllapot"), QStringLiteral("Feldolgozva."));
    // On the first page the buttons that go back are off, and the one going forward is on.
    EXPECT_FALSE(btn(w, "BtnElso")->isEnabled());
    EXPECT_FALSE(btn(w, "BtnElozo")->isEnabled());
    EXPECT_TRUE(btn(w, "BtnKovetkezo")->isEnabled());

    btn(w, "BtnKovetkezo")->click();
    EXPECT_EQ(w.currentPage(), 1);
    // BtnUtolso jumps to index 3, which is pageCount() - 1, and turns off both forward buttons.
    btn(w, "BtnUtolso")->click();
    EXPECT_EQ(w.currentPage(), 3);
    EXPECT_EQ(field(w, "PanelOldal"), QStringLiteral("4/4"));
    EXPECT_FALSE(btn(w, "BtnKovetkezo")->isEnabled());
    EXPECT_FALSE(btn(w, "BtnUtolso")->isEnabled());

    // The keys follow the buttons: Home goes to 0, two PageDowns to 2, PageUp back to 1, and End
    // to the last index, 3.
    QTest::keyClick(&w, Qt::Key_Home);
    EXPECT_EQ(w.currentPage(), 0);
    QTest::keyClick(&w, Qt::Key_PageDown);
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.currentPage(), 2);
    QTest::keyClick(&w, Qt::Key_PageUp);
    EXPECT_EQ(w.currentPage(), 1);
    QTest::keyClick(&w, Qt::Key_End);
    EXPECT_EQ(w.currentPage(), 3);

    // Zoom: numeric + and - change both scales by one; "+" stops at 6, "-" at 2.
    const double x0 = w.scale().x;
    // KeypadModifier makes this the numeric keypad's plus. After zooming, the page view's width
    // must match pageWidthPixels for the new scale.
    QTest::keyClick(&w, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(w.scale().x, x0 + 1);
    EXPECT_EQ(w.pageView()->width(), pageWidthPixels(w.scale()));
    // Ten clicks overshoot the limit from any start. Because x0 is not fixed, only the range [6,
    // 7) and the disabled button are checked.
    for (int i = 0; i < 10; ++i) btn(w, "BtnNagyobb")->click();
    EXPECT_GE(w.scale().x, 6);
    EXPECT_LT(w.scale().x, 7);
    EXPECT_FALSE(btn(w, "BtnNagyobb")->isEnabled());
    // Ten keypad minus presses reach the lower limit, which lies in (1, 2], and turn BtnKisebb
    // off.
    for (int i = 0; i < 10; ++i) QTest::keyClick(&w, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_LE(w.scale().x, 2);
    EXPECT_GT(w.scale().x, 1);
    EXPECT_FALSE(btn(w, "BtnKisebb")->isEnabled());
    // Zooms back in three steps before the scroll checks below.
    for (int i = 0; i < 3; ++i) btn(w, "BtnNagyobb")->click();

    // Down and Up scroll by 30 pixels.
    QScrollBar* bar = w.scrollArea()->verticalScrollBar();
    bar->setValue(0);
    QTest::keyClick(&w, Qt::Key_Down);
    // The min covers a page whose scroll range is shorter than 30 pixels.
    EXPECT_EQ(bar->value(), std::min(30, bar->maximum()));
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 0);
    // None of the paging, zoom or scroll keys closes the window.
    EXPECT_TRUE(w.isVisible());
}

TEST(PreviewWindow, SearchFindNextAndGoToPageThroughThePrompts) {
    QTemporaryDir dir;
    const ReportLayout layout = layoutWithDetail();
    TFormPreview w(layout, writeDetails(dir, 100));
    showAndRender(w);
    // Records each prompt in asked and answers it with the answer queued by answer().
    testsupport::ScriptedPrompts prompts;

    // The answer is queued before F7 opens the input box, which takes it.
    prompts.answer(prompt::Button::Ok, QStringLiteral("sor 3"));  // sor 3, 30..39: pages 1 and 2
    QTest::keyClick(&w, Qt::Key_F7);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Keresés"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Keresendo:"));
    EXPECT_EQ(w.currentPage(), 0);
    // With one element per record, index 2 of page 0 is record 3, "sor 3", and the search marks it
    // KindMarked.
    EXPECT_EQ(w.document().pages()[0].elements[2].kind, KindMarked);

    // F3 moves to the next page holding a match: records 30..39 are on page 2, index 1. Records
    // 51..100 on the later pages hold no "sor 3", so the second F3 only reports that there are no
    // more.
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_EQ(w.currentPage(), 1);  // "sor 30" on page 2
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Nincs több ilyen"));
    EXPECT_EQ(prompts.asked.back().caption, QStringLiteral("Figyelem"));
    EXPECT_EQ(w.currentPage(), 1);

    // The input box proposes the last text; nothing found says so.
    prompts.answer(prompt::Button::Ok, QStringLiteral("nincs"));
    btn(w, "BtnKereses")->click();
    // The prompt before last is the input box, proposing the previous text "sor 3". The last
    // prompt is the not-found message.
    EXPECT_EQ(prompts.asked[prompts.asked.size() - 2].value, QStringLiteral("sor 3"));
    EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Nincs ilyen"));

    // "4" goes to index 3. "9" is past the 4 pages, so the page stays where it is.
    prompts.answer(prompt::Button::Ok, QStringLiteral("4"));
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(prompts.asked.back().caption, QStringLiteral("Ugrás oldalszámhoz"));
    EXPECT_EQ(prompts.asked.back().text, QStringLiteral("Oldal:"));
    EXPECT_EQ(w.currentPage(), 3);
    prompts.answer(prompt::Button::Ok, QStringLiteral("9"));
    btn(w, "BtnUgras")->click();
    EXPECT_EQ(w.currentPage(), 3);
}

TEST(PreviewWindow, ClosingStopsALongRenderingAndTheFirstPageIsShownMeanwhile) {
    QTemporaryDir dir;
    const ReportLayout layout = layoutWithDetail();
    // 200000 records at 25 a page would make 8000 pages.
    TFormPreview w(layout, writeDetails(dir, 200000));
    bool seenEarly = false;
    QString statusMeanwhile;
    // A zero-interval timer fires on every pass of the event loop. It can observe the window only
    // because the rendering gives the loop control while it runs.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Waits until the rendering is still going and at least 3 pages exist. It then checks that
        // page 0 is both current and drawn, reads the status, stops itself and clicks BtnBezaras
        // once.
        if (!w.rendering() || w.document().pageCount() < 3) return;
        seenEarly = w.currentPage() == 0 && w.pageView()->page() == 0;
        statusMeanwhile = field(w, "PanelAllapot");
        watch.stop();
        btn(w, "BtnBezaras")->click();
    });
    watch.start();
    // rendered() becomes true here only after the close click ends the rendering.
    showAndRender(w);
    EXPECT_TRUE(seenEarly);
    EXPECT_EQ(statusMeanwhile, QStringLiteral("Feldolgozás..."));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.document().stop);
    // 8000 / 2 is half the 8000 pages the full file would give.
    EXPECT_LT(w.document().pageCount(), 8000 / 2);  // stopped long before the end
}

TEST(PreviewWindow, EscapeF9AndEnterCloseTheWindow) {
    const ReportLayout layout = layoutWithDetail();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F9, Qt::Key_Return}) {
        // The enter style is static, so each pass sets style 2 again. The test also restores style
        // 2 at its end for the tests that follow.
        BaseDialog::setEnterStyle(2);
        TFormPreview w(layout, QString());
        showAndRender(w);
        // An empty data path still ends in a rendered state, with no pages.
        EXPECT_EQ(w.document().pageCount(), 0);  // no data file: no page
        // The keys go to the scroll area, so the window must close even when the focus is inside
        // it.
        w.scrollArea()->setFocus();
        QTest::keyClick(w.scrollArea(), key);
        EXPECT_FALSE(w.isVisible()) << key;
    }
    // Handling style 1: ENTER moves on.
    BaseDialog::setEnterStyle(1);
    TFormPreview w(layout, QString());
    showAndRender(w);
    // Under style 1 the same Return leaves the window open.
    QTest::keyClick(w.scrollArea(), Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    BaseDialog::setEnterStyle(2);
}

TEST(PreviewWindow, BottomBarActionsAreDisabledUntilSet) {
    QTemporaryDir dir;
    const ReportLayout layout = layoutWithDetail();
    TFormPreview w(layout, writeDetails(dir, 10));
    showAndRender(w);
    // Each of the three actions is off until a handler is set for it.
    for (const char* name : {"BtnExport", "BtnEmail", "BtnNyomtatas"}) EXPECT_FALSE(btn(w, name)->isEnabled()) << name;
    QStringList done;
    w.setExportAction([&] { done << QStringLiteral("export"); });
    w.setPrintAction([&] { done << QStringLiteral("print"); });
    // Setting the export handler turns on BtnExport only; BtnEmail stays off because no email
    // handler was given.
    EXPECT_TRUE(btn(w, "BtnExport")->isEnabled());
    EXPECT_FALSE(btn(w, "BtnEmail")->isEnabled());
    btn(w, "BtnExport")->click();
    btn(w, "BtnNyomtatas")->click();
    // Both handlers run once, in the order their buttons were clicked.
    EXPECT_EQ(done, (QStringList{QStringLiteral("export"), QStringLiteral("print")}));
}
