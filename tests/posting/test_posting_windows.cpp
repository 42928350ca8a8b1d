// The posting main window and the export dialog driven offscreen: the range rows, the export with
// its file, posted marks, settings and command, a failed export that keeps the ranges, the error
// filter command and the help menu.
#include "MasterDataFixture.h"

#include "TFormFelad.h"
#include "TFormFeladas.h"
#include "TFormSugo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTest>

using namespace mdtest;

namespace {

// Three unposted invoices, 1 to 3, are all in SZLAJEL 1 and each has one item of article C1. C1
// has a complete rule on both sides, so the export can post every item.
struct PostingWindowsTest : MasterDataTest {
    // Records each launch (command, arguments, whether it waited) instead of running a process;
    // the tests read these records.
    testsupport::RecordingLauncher launched;

    PostingWindowsTest() {
        // Order matters: the ranges are computed from firstNumbers, so every entry is set, then
        // entry 1 is overridden, then the ranges are computed.
        ctx.ini.firstNumbers.fill(ctx.ini.SZLASZAM0);
        ctx.ini.firstNumbers[1] = QStringLiteral("500000");
        ctx.ini.computeNumberRanges();
        tdb.exec(QStringLiteral("insert into KONTSZAB values ('C1', 'Szla.sorszám', '3811', '9111', 'KP', 'Szla.sorszám', "
                                "'311', '911', 'VE', '', '', '')"));
        for (int n : {1, 2, 3}) {
            // FLAGS starts empty; an exported invoice gets 'F' there, which the tests query with
            // `like 'F%'`.
            tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, FIZMOD, JOVAIRAS, SZLAKELT, SZLATELJ, "
                                    "SZLAHATI, SZNETTO, SZBRUTTO, STORNO, PENZNEM, STORNOKOD, FLAGS) values (1, %1, 'P1', "
                                    "0, 'F', '2026-02-01', '2026-02-01', '2026-02-09', 100, 127, 'F', 'HUF', '0', '')")
                         .arg(n));
            tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN) "
                                    "values (1, %1, 1, 'C1', 100, 1, 27, 'Alma')")
                         .arg(n));
        }
    }
    // The export settings live per company in the company folder; each test writes this file
    // before opening a window.
    QString settingsPath() const { return QDir(ctx.companyFolder).filePath(QStringLiteral("Feladas.ini")); }
};

TEST_F(PostingWindowsTest, ExportDialogWritesMarksStoresAndRuns) {
    // SZLASZAMIG=1 records invoice 1 as already exported, so the dialog proposes 2 to 3. RUN is
    // the command launched after a successful export, and XMLNEV is the output file.
    writeFile(settingsPath(), "[INI]\r\nSZLASZAMIG=1\r\nEV=2026\r\nRUN=konyv /import\r\nXMLNEV=" +
                                  home.filePath(QStringLiteral("ki.xml")).toUtf8() + "\r\n");
    TFormFeladas d;
    d.show();
    ASSERT_EQ(d.rows().count(), 2);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditSzlaszam1"))->text(), QStringLiteral("2"))
        << "the lower bound follows the last export";
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EditSzlaszam2"))->text(), QStringLiteral("3"));
    QLineEdit* cashUpper = d.findChild<QLineEdit*>(QStringLiteral("EditSzlaszam2_1"));
    ASSERT_NE(cashUpper, nullptr);
    EXPECT_EQ(cashUpper->text(), QStringLiteral("-1"));
    EXPECT_FALSE(cashUpper->isEnabled());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblFizmod"))->text(), QStringLiteral("minden egyéb fizetési mód"));

    // F9 runs the export and accepts the dialog on success.
    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(rows(QStringLiteral("select SZLASZAM, FLAGS from SZLAFEJ order by SZLASZAM")),
              (QStringList{"1|", "2|F", "3|F"}));
    const QByteArray file = readFile(home.filePath(QStringLiteral("ki.xml")));
    // Invoice numbers are written zero-padded to seven digits; invoice 1, below the lower bound,
    // is left out.
    EXPECT_TRUE(file.contains("SZMSZAM=\"0000002\"") && file.contains("SZMSZAM=\"0000003\"")) << file.constData();
    EXPECT_FALSE(file.contains("SZMSZAM=\"0000001\""));
    EXPECT_EQ(launched.commandLines(), QStringList{QStringLiteral("konyv /import")});
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Feladás elkészült.")});
    const QByteArray settings = readFile(settingsPath());
    // After success the exported range is saved, so the next dialog starts after 3.
    EXPECT_TRUE(settings.contains("SZLASZAMTOL=2") && settings.contains("SZLASZAMIG=3")) << settings.constData();
    EXPECT_TRUE(settings.contains("SZLASZAMIG1=-1"));
}

TEST_F(PostingWindowsTest, RowCheckFocusesTheBoxAndWritesNothing) {
    writeFile(settingsPath(), "[INI]\r\nXMLNEV=" + home.filePath(QStringLiteral("ki.xml")).toUtf8() + "\r\n");
    TFormFeladas d;
    d.show();
    QApplication::setActiveWindow(&d);
    // A non-numeric bound fails the row check before anything is written: no file, no flags, and
    // focus goes to the bad box.
    d.upperBox(0)->setText(QStringLiteral("abc"));
    EXPECT_FALSE(d.runExport());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Hibás kitöltés!")});
    EXPECT_TRUE(d.upperBox(0)->hasFocus());
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ki.xml"))));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from SZLAFEJ where FLAGS like 'F%'")), QStringList{"0"});
}

TEST_F(PostingWindowsTest, MainWindowMenuAndErrorFilter) {
    // The quoted part is passed as a single argument, "a b", to the program "ellenor".
    writeFile(settingsPath(), "[INI]\r\nELLENOR=ellenor \"a b\"\r\n");
    TFormFelad w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Számlázó program Adat feladás"));
    QStringList menus;
    for (QAction* a : w.menu()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Beállitások", "&Kilépés", "&Hiba szűrés", "&Feladás", "&Súgó"}));
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("Feladas1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QStringList help;
    for (QAction* a : w.findChild<QMenu*>(QStringLiteral("Sugo1"))->actions()) help << a->text();
    EXPECT_EQ(help, (QStringList{"&Tartalom", "&Keresés.", "&Súgó használata", "&Névjegy", "&Dokumentáció"}));
    w.findChild<QAction*>(QStringLiteral("Hibaszures1"))->trigger();
    ASSERT_EQ(launched.calls.size(), 1);
    EXPECT_EQ(launched.calls[0].command.program, QStringLiteral("ellenor"));
    EXPECT_EQ(launched.calls[0].command.args, QStringList{QStringLiteral("a b")});
    EXPECT_TRUE(launched.calls[0].waited);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(PostingWindowsTest, ErrorFilterWithoutCommandSaysSoAndStays) {
    // A value of blanks counts as no command: nothing is launched, one prompt explains it, and the
    // window stays.
    writeFile(settingsPath(), "[INI]\r\nELLENOR=  \r\n");
    TFormFelad w;
    w.show();
    w.findChild<QAction*>(QStringLiteral("Hibaszures1"))->trigger();
    EXPECT_TRUE(launched.calls.isEmpty());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].text.startsWith(QStringLiteral("Nincs megadva hibaszűrő parancs"))) << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PostingWindowsTest, HelpMenuOpensTheGuide) {
    // The guide is read from help/bilvora.html under the program folder. Its "tartalom" heading id
    // becomes the topic shown by "Tartalom".
    QDir().mkpath(QDir(ctx.programFolder).filePath(QStringLiteral("help")));
    writeFile(QDir(ctx.programFolder).filePath(QStringLiteral("help/bilvora.html")),
              "<html><body><h2 id=\"tartalom\">Tartalom</h2><p>Feladás</p></body></html>");
    TFormFelad w;
    w.show();
    w.activateWindow();
    // Waits until the window is active before triggering the help action.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.findChild<QAction*>(QStringLiteral("Tartalom1"))->trigger();
    auto* guide = w.findChild<TFormSugo*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->browser()->toPlainText().contains(QStringLiteral("Feladás")));
    EXPECT_EQ(guide->topic(), QStringLiteral("tartalom"));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(PostingWindowsTest, FailedExportKeepsTheRangesForTheNextOne) {
    writeFile(settingsPath(), "[INI]\r\nSZLASZAMIG=1\r\nEV=2026\r\nXMLNEV=" +
                                  home.filePath(QStringLiteral("ki.xml")).toUtf8() + "\r\n");
    {
        TFormFeladas d;
        d.show();
        // The hook closes the device after an invoice is written, so the export's later writes
        // fail. It is cleared on the next line, before any ASSERT can return early, so it cannot
        // stay set for later tests.
        postingexport::setAfterInvoiceHook([](QIODevice& device) { device.close(); });
        EXPECT_FALSE(d.runExport());
        postingexport::setAfterInvoiceHook({});
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_TRUE(prompts.asked[0].text.startsWith(QStringLiteral("Hiba a feladás fájl írása közben")))
            << prompts.asked[0].text.toStdString();
    }
    // A failed write flags no invoice and leaves SZLASZAMIG at 1.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from SZLAFEJ where FLAGS like 'F%'")), QStringList{"0"});
    const IniFile settings(settingsPath());
    EXPECT_EQ(settings.readString(QStringLiteral("INI"), QStringLiteral("SZLASZAMIG")), QStringLiteral("1"));
    // The dialog offers the failed range again.
    TFormFeladas again;
    // A new dialog proposes the same range, 2 to 3, again.
    EXPECT_EQ(again.lowerBox(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(again.upperBox(0)->text(), QStringLiteral("3"));
}

} // namespace
