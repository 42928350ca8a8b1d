// The invoicing items of the main menu and tool bar: "&Keresés" opens the invoice browser on the
// last invoice after reading the Hungarian texts again, "&Felvitel" starts a new invoice at once,
// "Beilleszt" waits for a "Megjegyez" of the same opening, and "Kiegyenlités" follows KIEGY.EXE.
#include "FileLookup.h"
#include "MasterDataFixture.h"
#include "TFoKepernyo.h"
#include "TFormSzlabr.h"
#include "TFormSzlafej.h"

#include <QAction>
#include <QPushButton>

using namespace mdtest;

namespace {

using InvoiceMenuTest = MasterDataTest;

TEST_F(InvoiceMenuTest, SearchAndNewInvoiceOpenTheBrowser) {
    tdb.exec("INSERT INTO SZLAFEJ (SZLAJEL,SZLASZAM,PNEV1,FIZMOD,SZKAT,PENZNEM,STORNOKOD,JOVAIRAS,STORNO) VALUES "
             "(1,1,'Első','0','0','HUF','0','F','F'),(1,2,'Második','0','0','HUF','0','F','F')");
    // SZLABRLAST is set before the main screen is built, because the screen reads the settings
    // when it is constructed.
    ctx.ini.SZLABRLAST = "N";
    TFoKepernyo main(ctx);
    // The menu items and the tool bar buttons are checked separately, since they are distinct
    // actions.
    for (const char* name : {"Felvitel1", "Kereses1"}) EXPECT_TRUE(main.action(name)->isEnabled()) << name;
    for (const char* name : {"tbUjszamla", "tbSzamlakereses"})
        EXPECT_TRUE(main.findChild<QAction*>(name)->isEnabled()) << name;

    // MAGYAR.ini is rewritten after the main screen exists. The browser still shows the new
    // SZNEV1, so the texts are read again each time the browser opens.
    writeFile(findFile(ctx.companyFolder, "MAGYAR.ini"), codepage::toCp1250("[INI]\r\nSZNEV1=Kovács Kft.\r\n"));
    int current = 0;
    QString title, seenName;
    bool pasteEnabled = true;
    {
        // The handler runs once the browser is modal: it records the title, the current invoice
        // and the name, presses Megjegyez, then closes the browser.
        OnModal<TFormSzlabr> onBrowser([&](TFormSzlabr& br) {
            title = br.windowTitle();
            current = br.currentNumber();
            seenName = ctx.ini.SZNEV1;
            br.rememberButton()->click();
            br.reject();
        });
        main.findChild<QAction*>("tbSzamlakereses")->trigger();
        // Without this assertion the later expectations would only compare default values.
        ASSERT_TRUE(onBrowser.ran());
    }
    EXPECT_EQ(title, QString("Számla adatok böngésző"));
    EXPECT_EQ(current, 2) << "on the last invoice";
    EXPECT_EQ(seenName, QString("Kovács Kft."));
    {
        // This is a second, separate opening. The Megjegyez pressed in the first opening must not
        // enable Beilleszt here.
        OnModal<TFormSzlabr> onBrowser([&](TFormSzlabr& br) {
            pasteEnabled = br.pasteButton()->isEnabled();
            br.reject();
        });
        main.action("Kereses1")->trigger();
    }
    EXPECT_FALSE(pasteEnabled) << "a new opening waits for its own Megjegyez";

    // "&Felvitel": the header screen of a new invoice at once; left, the browser stays.
    QString screenTitle;
    bool browserAfter = false;
    {
        OnModal<TFormSzlafej> onHeader([&](TFormSzlafej& s) {
            screenTitle = s.windowTitle();
            // Cancelling the header screen returns to the browser. The timer lets that browser
            // become the active modal window before the test checks for it.
            s.megsemButton()->click();
            QTimer::singleShot(50, [&] {
                if (auto* br = qobject_cast<TFormSzlabr*>(QApplication::activeModalWidget())) {
                    browserAfter = true;
                    br->reject();
                }
            });
        });
        main.action("Felvitel1")->trigger();
        EXPECT_TRUE(onHeader.ran());
    }
    EXPECT_EQ(screenTitle, QString("Számla/Tervezet felvitele"));
    EXPECT_TRUE(browserAfter);
    // Cancelling the new invoice left only the two invoices created at the start.
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM SZLAFEJ"), QString("2"));
}

TEST_F(InvoiceMenuTest, SettlementsFollowTheMarkerFile) {
    {
        // Built and destroyed before Kiegy.Exe exists, so this checks the state without the file.
        TFoKepernyo main(ctx);
        EXPECT_FALSE(main.action("Kiegyenlites1")->isEnabled());
    }
    // The empty file in the home folder is enough to enable the item. A new main screen is built
    // afterwards because the check is made when the screen is constructed.
    writeFile(home.filePath("Kiegy.Exe"), "");
    TFoKepernyo main(ctx);
    QAction* settle = main.action("Kiegyenlites1");
    ASSERT_TRUE(settle->isEnabled());
    QString name;
    OnModal<QDialog> onWindow([&](QDialog& d) {
        name = d.objectName();
        d.reject();
    });
    settle->trigger();
    EXPECT_TRUE(onWindow.ran());
    // The settlement window is recognized by its object name.
    EXPECT_EQ(name, QString("TFormKiegy"));
}

} // namespace
