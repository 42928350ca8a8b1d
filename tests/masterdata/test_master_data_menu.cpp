// The master data items of the main menu and the basic-settings window's "Cégadatok megadása":
// each opens its window; "&Cikkek" reads the Hungarian texts again first.
#include "FileLookup.h"
#include "MasterDataFixture.h"
#include "TFoKepernyo.h"
#include "TFormBasicSettings.h"
#include "TFormSzovegek.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace mdtest;

namespace {

using MenuTest = MasterDataTest;

// Each action is triggered in turn. The dialog that opens is identified by its object name and
// title, then rejected, so trigger() returns before the next case.
TEST_F(MenuTest, MasterDataItemsOpenTheirWindows) {
    TFoKepernyo main(ctx);
    const struct {
        const char* action;
        const char* window;
        const char* title;
    } cases[] = {
        {"Cikkek1", "TFormCikkbr", "Cikk Böngésző"},
        {"Fizmodok1", "TFormFizmod", "Fizetési módok"},
        {"Szlakategoriak1", "TFormszlakat", "Számla kategóriák"},
        {"Cikkjellege1", "TFormCikkj", "Cikk jelleg böngésző"},
        {"Penznemek1", "TFormPenzek", "Pénznemek"},
        {"Munkaszamok1", "TFormMunkaszamok", "Munkaszámok"},
        {"Cegadatok1", "TFormSzovegek", "Szövegek"},
    };
    for (const auto& c : cases) {
        QAction* a = main.action(c.action);
        ASSERT_TRUE(a) << c.action;
        EXPECT_TRUE(a->isEnabled()) << c.action;
        QString name, title;
        OnModal<QDialog> onWindow([&](QDialog& d) {
            name = d.objectName();
            title = d.windowTitle();
            d.reject();
        });
        a->trigger();
        EXPECT_EQ(name, QString(c.window)) << c.action;
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.action;
    }
}

TEST_F(MenuTest, ArticlesReadTheHungarianTextsFirst) {
    TFoKepernyo main(ctx);
    // Only the file changes; the context's SZNEV1 still holds the old value, as the assertion
    // checks.
    writeFile(findFile(ctx.companyFolder, "MAGYAR.ini"), codepage::toCp1250("[INI]\r\nSZNEV1=Kovács Kft.\r\n"));
    ASSERT_NE(ctx.ini.SZNEV1, QString("Kovács Kft."));
    QString seen;
    // The value is read while the articles window is open, so it shows what was loaded before the
    // window appeared.
    OnModal<QDialog> onWindow([&](QDialog& d) {
        seen = ctx.ini.SZNEV1;
        d.reject();
    });
    main.action("Cikkek1")->trigger();
    EXPECT_EQ(seen, QString("Kovács Kft."));
}

TEST_F(MenuTest, BasicSettingsOpenTheCompanyTexts) {
    // With a new database, firstActivation opens the basic settings window. Its company data
    // button must be enabled and open the texts editor, which is rejected before the settings
    // window is.
    ctx.newDatabase = true;
    TFoKepernyo main(ctx);
    bool enabled = false;
    QString opened;
    OnModal<TFormBasicSettings> onSettings([&](TFormBasicSettings& s) {
        enabled = s.companyDataButton()->isEnabled();
        OnModal<TFormSzovegek> onTexts([&](TFormSzovegek& t) {
            opened = t.windowTitle();
            t.reject();
        });
        QTest::mouseClick(s.companyDataButton(), Qt::LeftButton);
        s.reject();
    });
    main.firstActivation();
    EXPECT_TRUE(onSettings.ran());
    EXPECT_TRUE(enabled);
    EXPECT_EQ(opened, QString("Szövegek"));
}

} // namespace
