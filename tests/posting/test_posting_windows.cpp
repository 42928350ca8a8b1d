// The posting main window and the export dialog driven offscreen: the range rows, the export with
// its file, posted marks, settings and command, and the error filter command.
#include "MasterDataFixture.h"

#include "TFormFelad.h"
#include "TFormFeladas.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using namespace mdtest;

namespace {

struct PostingWindowsTest : MasterDataTest {
    testsupport::RecordingLauncher launched;

    PostingWindowsTest() {
        ctx.ini.firstNumbers.fill(ctx.ini.SZLASZAM0);
        ctx.ini.firstNumbers[1] = QStringLiteral("500000");
        ctx.ini.computeNumberRanges();
        tdb.exec(QStringLiteral("insert into KONTSZAB values ('C1', 'Szla.sorszám', '3811', '9111', 'KP', 'Szla.sorszám', "
                                "'311', '911', 'VE', '', '', '')"));
        for (int n : {1, 2, 3}) {
            tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, FIZMOD, JOVAIRAS, SZLAKELT, SZLATELJ, "
                                    "SZLAHATI, SZNETTO, SZBRUTTO, STORNO, PENZNEM, STORNOKOD, FLAGS) values (1, %1, 'P1', "
                                    "0, 'F', '2026-02-01', '2026-02-01', '2026-02-09', 100, 127, 'F', 'HUF', '0', '')")
                         .arg(n));
            tdb.exec(QStringLiteral("insert into SZLATET (SZLAJEL, SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN) "
                                    "values (1, %1, 1, 'C1', 100, 1, 27, 'Alma')")
                         .arg(n));
        }
    }
    QString settingsPath() const { return QDir(ctx.companyFolder).filePath(QStringLiteral("Feladas.ini")); }
};

TEST_F(PostingWindowsTest, ExportDialogWritesMarksStoresAndRuns) {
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

    QTest::keyClick(&d, Qt::Key_F9);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(rows(QStringLiteral("select SZLASZAM, FLAGS from SZLAFEJ order by SZLASZAM")),
              (QStringList{"1|", "2|F", "3|F"}));
    const QByteArray file = readFile(home.filePath(QStringLiteral("ki.xml")));
    EXPECT_TRUE(file.contains("SZMSZAM=\"0000002\"") && file.contains("SZMSZAM=\"0000003\"")) << file.constData();
    EXPECT_FALSE(file.contains("SZMSZAM=\"0000001\""));
    EXPECT_EQ(launched.commandLines(), QStringList{QStringLiteral("konyv /import")});
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Feladás elkészült.")});
    const QByteArray settings = readFile(settingsPath());
    EXPECT_TRUE(settings.contains("SZLASZAMTOL=2") && settings.contains("SZLASZAMIG=3")) << settings.constData();
    EXPECT_TRUE(settings.contains("SZLASZAMIG1=-1"));
}

TEST_F(PostingWindowsTest, RowCheckFocusesTheBoxAndWritesNothing) {
    writeFile(settingsPath(), "[INI]\r\nXMLNEV=" + home.filePath(QStringLiteral("ki.xml")).toUtf8() + "\r\n");
    TFormFeladas d;
    d.show();
    QApplication::setActiveWindow(&d);
    d.upperBox(0)->setText(QStringLiteral("abc"));
    EXPECT_FALSE(d.runExport());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Hibás kitöltés!")});
    EXPECT_TRUE(d.upperBox(0)->hasFocus());
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ki.xml"))));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from SZLAFEJ where FLAGS like 'F%'")), QStringList{"0"});
}

TEST_F(PostingWindowsTest, MainWindowMenuAndErrorFilter) {
    writeFile(settingsPath(), "[INI]\r\nELLENOR=ellenor \"a b\"\r\n");
    TFormFelad w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Számlázó program Adat feladás"));
    QStringList menus;
    for (QAction* a : w.menu()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Beállitások", "&Kilépés", "&Hiba szűrés", "&Feladás", "&Súgó"}));
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("Feladas1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    w.findChild<QAction*>(QStringLiteral("Hibaszures1"))->trigger();
    ASSERT_EQ(launched.calls.size(), 1);
    EXPECT_EQ(launched.calls[0].command.program, QStringLiteral("ellenor"));
    EXPECT_EQ(launched.calls[0].command.args, QStringList{QStringLiteral("a b")});
    EXPECT_TRUE(launched.calls[0].waited);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
