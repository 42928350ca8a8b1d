// The translation of the master-data and shell windows: every control with a caption has a name
// the ".lng" file can know it by, and lists filled from the database survive the translation file
// written at a window's first opening.
#include "MasterDataFixture.h"
#include "IniFile.h"
#include "TFoKepernyo.h"
#include "TFormAtmeretezo.h"
#include "TFormBasicSettings.h"
#include "TFormCikk.h"
#include "TFormCikkbr.h"
#include "TFormCikkj.h"
#include "TFormFizModval.h"
#include "TFormFizmod.h"
#include "TFormKeres.h"
#include "TFormMunkaszamok.h"
#include "TFormPartBr.h"
#include "TFormPartner.h"
#include "TFormPenzek.h"
#include "TFormServerProblem.h"
#include "TFormServerSettings.h"
#include "TFormStyle.h"
#include "TFormSzamologep.h"
#include "TFormSzovegek.h"
#include "TFormszlakat.h"
#include "TNevjegykep.h"
#include "TUniSQLTable.h"
#include "WindowTreatment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace mdtest;

namespace {

// Test fixture for window translation checks, adding two helpers to the master-data test context.
struct WindowTexts : MasterDataTest {
    // Switches to the default style with custom appearance on and the translation folder set to
    // the program folder; the second test calls it before any window opens and then expects the
    // article form's .lng file in the home folder.
    void customAppearance() {
        ctx.style = handlingstyle::defaults(ctx.programFolder);
        ctx.style.customAppearance = true;
        ctx.style.translationFolder = ctx.programFolder;
    }
    // Joins one entry per control as class name, a space and caption, such as "QLabel Név:".
    // Labels and buttons give their text, group boxes their title, and any other class an empty
    // caption. An empty list gives an empty string, so the check below passes only when nothing is
    // untranslatable, and a failure names each control.
    static QString describe(const QList<QWidget*>& controls) {
        QStringList out;
        for (const QWidget* w : controls) {
            QString text;
            if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
            else if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
            out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + text;
        }
        return out.join(QStringLiteral(", "));
    }
};

} // namespace

TEST_F(WindowTexts, EveryCaptionHasANameTheTranslationKnows) {
    // The article form's work-number list reads MSZ, as the second test shows, so the table must
    // exist before the form is built.
    tdb.exec("create table MSZ (KOD char(20), NEV char(60))");
    tdb.exec("insert into CIKK (CIKKSZ, MEGN, MSZ, AFA) values ('A1', 'Cikk', '', 27)");
    tdb.exec("insert into PARTNER (PKOD, PNEV1) values ('P1', 'Partner')");
    TUniSQLTable articles;
    articles.setDatabase(&ctx.formDB->DB1);
    articles.Tablename = QStringLiteral("CIKK");
    articles.open();
    // The forms get the tables in edit state; cancel() at the end leaves the inserted rows as they
    // were.
    articles.edit();
    TUniSQLTable partners;
    partners.setDatabase(&ctx.formDB->DB1);
    partners.Tablename = QStringLiteral("PARTNER");
    partners.open();
    partners.edit();
    ResizeSettings resize;
    HandlingStyle style = handlingstyle::defaults(ctx.programFolder);

    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(std::make_unique<TFormCikk>(ctx, articles, true));
    windows.emplace_back(std::make_unique<TFormPartner>(partners, true));
    windows.emplace_back(std::make_unique<TFormCikkbr>());
    windows.emplace_back(std::make_unique<TFormPartBr>());
    windows.emplace_back(std::make_unique<TFormCikkj>());
    windows.emplace_back(std::make_unique<TFormFizmod>());
    windows.emplace_back(std::make_unique<TFormszlakat>());
    windows.emplace_back(std::make_unique<TFormFizModval>());
    windows.emplace_back(std::make_unique<TFormMunkaszamok>());
    windows.emplace_back(std::make_unique<TFormPenzek>());
    windows.emplace_back(std::make_unique<TFormSzovegek>());
    windows.emplace_back(std::make_unique<TFormKeres>());
    windows.emplace_back(std::make_unique<TFormSzamologep>());
    windows.emplace_back(std::make_unique<TFormAtmeretezo>(ctx.programFolder, resize));
    windows.emplace_back(std::make_unique<TFormBasicSettings>());
    windows.emplace_back(std::make_unique<TFormServerProblem>(ctx.programFolder, ctx.connection));
    windows.emplace_back(std::make_unique<TFormServerSettings>(ctx.programFolder, ctx.connection, QList<TUniSQLDatabase*>{}));
    windows.emplace_back(std::make_unique<TFormStyle>(ctx.programFolder, ctx.companyFolder, style, ctx.ini));
    windows.emplace_back(std::make_unique<TNevjegykep>());
    for (const auto& w : windows) {
        // Makes a failing check name the window it came from; an empty name shows as an empty
        // trace, which the next check reports.
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->objectName().isEmpty());
        EXPECT_EQ(describe(windowtreatment::untranslatable(w.get())), QString());
    }
    // The windows are destroyed before the tables they were given are cancelled.
    windows.clear();
    articles.cancel();
    partners.cancel();
}

TEST_F(WindowTexts, TheArticleFormKeepsListsAddedToAfterItsFirstOpening) {
    customAppearance();
    tdb.exec("create table MSZ (KOD char(20), NEV char(60))");
    tdb.exec("insert into MSZ values ('M01', 'Első munka')");
    tdb.exec("insert into CIKK (CIKKSZ, MEGN, TERMJELZ, MEEGYS, MSZ, AFA, KEREKITES, CIKKJEL) "
             "values ('A1', 'Cikk', '', '', 'M01', 27, 1, 0)");
    // Counted before 'ZZ' is added, so it is the position the new type takes if the list counts
    // from zero; with 3 types, CIKK.CIKKJEL becomes 3 and the form must show 'Új jelleg'.
    const int types = rows(QStringLiteral("select count(*) from CIKKJEL")).first().toInt();
    // Opens the article browser, arms OnModal with the action and presses F4, which opens the
    // article form modally; the action runs while the form is open, and ran() fails the test when
    // the form never opened.
    auto change = [&](const std::function<void(TFormCikk&)>& act) {
        TFormCikkbr br;
        br.show();
        OnModal<TFormCikk> onForm(act);
        QTest::keyClick(br.grid(), Qt::Key_F4);
        EXPECT_TRUE(onForm.ran());
    };
    // The first opening is left with Escape, so the form only writes its translation file and
    // stores nothing.
    change([](TFormCikk& f) { QTest::keyClick(f.nameEdit(), Qt::Key_Escape); });
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("TFormCikk.lng"))));
    // The title and the captions are in the window's file, the lists from the data are not.
    IniFile lng(home.filePath(QStringLiteral("TFormCikk.lng")));
    // The "@" default tells a missing key apart from a stored empty value.
    EXPECT_EQ(lng.readString(QStringLiteral("Translation"), QStringLiteral("EditCIKKSZLabel.caption"), QStringLiteral("@")).trimmed(),
              QStringLiteral("Cikkszám:"));
    // The work-number list must not be stored, or the later run would replace the database rows
    // with those frozen at the first opening.
    EXPECT_EQ(lng.readString(QStringLiteral("Translation"), QStringLiteral("CBMSZ.items"), QStringLiteral("@")), QStringLiteral("@"));

    // A work number and an article type added since, and the article given both.
    tdb.exec("insert into MSZ values ('M02', 'Második')");
    tdb.exec("insert into CIKKJEL (CIKKJEL, MEGN) values ('ZZ', 'Új jelleg')");
    tdb.exec(QStringLiteral("update CIKK set MSZ = 'M02', CIKKJEL = %1").arg(types));
    QString shownWork, shownType;
    QStringList workItems;
    change([&](TFormCikk& f) {
        shownWork = f.workNumberBox()->currentText();
        shownType = f.typeBox()->currentText();
        for (int i = 0; i < f.workNumberBox()->count(); ++i) workItems << f.workNumberBox()->itemText(i);
        // F9 leaves the form storing its values, which the last check reads back from CIKK.
        QTest::keyClick(f.nameEdit(), Qt::Key_F9);
    });
    EXPECT_EQ(shownWork, QStringLiteral("M02  Második"));
    EXPECT_EQ(shownType, QStringLiteral("Új jelleg"));
    // Both work numbers appear as code, two spaces and name, so M02 added after the file was
    // written is listed.
    EXPECT_EQ(workItems, (QStringList{"", "M01  Első munka", "M02  Második", "? Munkaszám kötelező"}));
    // The rows helper joins the columns of each row with "|".
    EXPECT_EQ(rows(QStringLiteral("select MSZ, CIKKJEL from CIKK")), QStringList{QStringLiteral("M02|%1").arg(types)});
}
