// The article import window against the test server, driven offscreen: its fields from BLV.INI,
// the checks that keep it open, F2's file dialog, an import refused and one written, and the
// article browser's button that opens it and shows the imported articles afterwards.
#include "../masterdata/MasterDataFixture.h"
#include "DatasetModel.h"
#include "IniFile.h"
#include "TFormCikkImport.h"
#include "TFormCikkbr.h"
#include "WindowTreatment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace mdtest;

namespace {

// The section every import setting is written to and read from; saveSettings and saved both use
// it, so a key in another section of BLV.INI is not seen by them.
const QString kSection = QStringLiteral("CIKKIMPORT");

// Builds an absolute path into the source tree's import fixtures, so the tests do not depend on
// the working directory.
QString fixture(const char* name) { return QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/import/") + QLatin1String(name); }

struct ImportWindowTest : MasterDataTest {
    // The settings are looked up in the company folder; the test whose save fails relies on no
    // BLV.INI being there.
    QString blvIni() const { return ctx.companyFolder + QStringLiteral("/BLV.INI"); }

    /// Saved settings with the posting rule asked for and every field filled.
    void saveSettings(const QString& file, const QString& rounding = QStringLiteral("2"), const QString& posting = QStringLiteral("I")) {
        // IniFile keeps what the file already holds beside the keys written here, unless a key is
        // overwritten.
        IniFile ini(blvIni());
        // A key in another section, written so the last import test can check that the window's
        // own save leaves it in place.
        ini.writeString(QStringLiteral("INI"), QStringLiteral("CEGNEV"), QStringLiteral("Próba Kft."));
        // Keys and values laid flat: even indexes are keys, odd ones their values, so the list
        // must keep an even length for the loop's step of two. KP_ keys fill the cash group and B_
        // keys the transfer group; the expected texts show BSZMOD "1" as the mode Pénztár
        // biz.szám/x and "0" as Szla.sorszám.
        const QStringList values{"IMPFILE", file,  "FELULIR", "I",   "KEREKITES", rounding, "FELADAS", posting,
                                 "KP_NAPLO", "PK", "KP_T",    "311", "KP_K",      "911",    "KP_BSZMOD", "1",
                                 "B_NAPLO",  "VE", "B_T",     "311", "B_K",       "912",    "B_BSZMOD",  "0"};
        for (int i = 0; i < values.size(); i += 2) ini.writeString(kSection, values[i], values[i + 1]);
        // An ASSERT in a void helper returns only from the helper, so a failed save is reported
        // and the calling test goes on.
        ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    }
    QString saved(const char* key) const { return IniFile(blvIni()).readString(kSection, QString::fromLatin1(key), QStringLiteral("<none>")); }

    /// The window's fields in one line: file|overwrite|perLine|inSummary|posting|cash group|transfer group.
    static QString shown(const TFormCikkImport& w) {
        const auto tick = [](const QCheckBox* c) {
            return QString(c->isChecked() ? QStringLiteral("I") : QStringLiteral("N")) + (c->isEnabled() ? QString() : QStringLiteral("(off)"));
        };
        // "(off)" comes before the fields here, then journal, debit, credit and the mode combo's
        // current text; e.g. "(off)VE,311,912,Szla.sorszám".
        const auto group = [](const PostingRuleGroup& g) {
            return (g.box->isEnabled() ? QString() : QStringLiteral("(off)")) + g.journal->text() + QLatin1Char(',') + g.debit->text() +
                   QLatin1Char(',') + g.credit->text() + QLatin1Char(',') + g.mode->currentText();
        };
        // group(true) is the cash group, filled from the KP_ keys, and group(false) the transfer
        // group, from the B_ keys, as the expected texts in the first test show.
        return QStringList{w.fileEdit()->text(),    tick(w.overwriteBox()), tick(w.perLineBox()), tick(w.perLineInSummaryBox()),
                           tick(w.postingBox()), group(w.group(true)),    group(w.group(false))}
            .join(QLatin1Char('|'));
    }
    // Clicks OK with the mouse, as a user would, so the window's own checks run; the button is
    // found by its object name.
    static void clickOk(TFormCikkImport& w) { QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtnOK")), Qt::LeftButton); }
    // Counts the rows of CIKK through the fixture's rows helper; first() takes the query's single
    // row.
    int articleCount() { return rows(QStringLiteral("select count(*) from CIKK")).first().toInt(); }
};

/// The article browser's import hook as the program installs it, removed again at the end.
struct BrowserHook {
    // Installs the hook the import window supplies, which enables the browser's import button; the
    // destructor sets an empty hook, so later tests get the browser without import.
    BrowserHook() { TFormCikkImport::installBrowserHook(); }
    ~BrowserHook() { TFormCikkbr::setImportHook({}); }
};

} // namespace

TEST_F(ImportWindowTest, OpensWithTheSavedSettingsOrTheDefaults) {
    struct Case {
        const char* name;
        bool save;
        QString rounding, posting;
        QString expected;
    };
    // The expected strings show how KEREKITES and FELADAS drive the boxes. With "2" per-line
    // rounding is unticked; with "1" it is ticked and the in-summary box is ticked but disabled.
    // With posting "N" both groups are disabled but keep their saved fields. Without settings
    // every field is blank and each mode shows Szla.sorszám.
    const Case cases[] = {
        {"no settings", false, {}, {}, "|N|N|I|N|(off),,,Szla.sorszám|(off),,,Szla.sorszám"},
        {"saved", true, "2", "I", "D:\\árlista\\cikkek.xlsx|I|N|N|I|PK,311,911,Pénztár biz.szám/x|VE,311,912,Szla.sorszám"},
        {"rounding per line, no posting", true, "1", "N",
         "D:\\árlista\\cikkek.xlsx|I|I|I(off)|N|(off)PK,311,911,Pénztár biz.szám/x|(off)VE,311,912,Szla.sorszám"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so a case that saves nothing sees the defaults and not the
        // file of the case before it.
        QFile::remove(blvIni());
        if (c.save) saveSettings(QStringLiteral("D:\\árlista\\cikkek.xlsx"), c.rounding, c.posting);
        // A new window per case, because it takes its fields from the settings when it is built.
        TFormCikkImport w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Cikk adatok importálása"));
        EXPECT_EQ(shown(w), c.expected);
    }

    // The two groups follow the posting box; every caption can be translated.
    TFormCikkImport w;
    w.show();
    w.postingBox()->click();
    EXPECT_TRUE(w.postingBox()->isChecked());
    EXPECT_TRUE(w.group(true).box->isEnabled() && w.group(false).box->isEnabled());
    w.postingBox()->click();
    EXPECT_FALSE(w.group(true).box->isEnabled() || w.group(false).box->isEnabled());
    EXPECT_TRUE(windowtreatment::untranslatable(&w).isEmpty());
    // F1 opens the guide's chapter on the import, on the rounding boxes the rounding chapter.
    EXPECT_EQ(windowtreatment::helpTopicOf(w.fileEdit()), QStringLiteral("cikkimport"));
    EXPECT_EQ(windowtreatment::helpTopicOf(w.group(false).mode), QStringLiteral("cikkimport"));
    EXPECT_EQ(windowtreatment::helpTopicOf(w.perLineBox()), QStringLiteral("2010"));
}

TEST_F(ImportWindowTest, IncompleteFieldsAreNamedAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::function<void(TFormCikkImport&)> change;
        QString message;
        std::function<QWidget*(TFormCikkImport&)> focus;
    };
    const Case cases[] = {
        {"blank file name", [](TFormCikkImport& w) { w.fileEdit()->setText("   "); }, "Az állomány nem található.",
         [](TFormCikkImport& w) -> QWidget* { return w.fileEdit(); }},
        {"no transfer journal", [](TFormCikkImport& w) { w.group(false).journal->clear(); }, "Naplót adjon meg!",
         [](TFormCikkImport& w) -> QWidget* { return w.group(false).journal; }},
        {"blank cash credit account", [](TFormCikkImport& w) { w.group(true).credit->setText(" "); },
         "Tartozik és Követel kontírszámot adjon meg!", [](TFormCikkImport& w) -> QWidget* { return w.group(true).credit; }},
        {"no numbering mode", [](TFormCikkImport& w) { w.group(true).mode->setCurrentIndex(-1); }, "Biz.számozási módot adjon meg!",
         [](TFormCikkImport& w) -> QWidget* { return w.group(true).mode; }},
    };
    // Valid settings and an existing file first, so each case fails on the one field it breaks and
    // on nothing else.
    saveSettings(fixture("articles.xlsx"));
    // The file's bytes before any OK; they are compared at the end to show that a refused field
    // saves nothing, unlike the refused file of a later test.
    const QByteArray before = readFile(blvIni());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts are collected across cases; cleared so that each case sees only its own
        // message.
        prompts.asked.clear();
        TFormCikkImport w;
        // Shown, so that visibility and focus can be checked; a refused OK must leave the window
        // open with result 0 and the focus on the field it names.
        w.show();
        c.change(w);
        clickOk(w);
        ASSERT_EQ(prompts.texts(), QStringList{c.message});
        EXPECT_EQ(prompts.asked.first().caption, QStringLiteral("HIBA!"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.focusWidget(), c.focus(w));
    }
    EXPECT_EQ(readFile(blvIni()), before);
    EXPECT_EQ(articleCount(), 0);
}

TEST_F(ImportWindowTest, F2ChoosesTheFileAmongTheThreeFormats) {
    TFormCikkImport w;
    w.show();
    w.fileEdit()->setText(QStringLiteral("regi.xls"));
    // The queued answer is given to the next dialog; Cancel leaves the field as typed.
    prompts.answer(prompt::Button::Cancel);
    QTest::keyClick(w.fileEdit(), Qt::Key_F2);
    EXPECT_EQ(w.fileEdit()->text(), QStringLiteral("regi.xls"));
    prompts.answer(prompt::Button::Ok, fixture("articles-utf8.csv"));
    QTest::keyClick(w.fileEdit(), Qt::Key_F2);
    EXPECT_EQ(w.fileEdit()->text(), fixture("articles-utf8.csv"));
    prompts.answer(prompt::Button::Ok, fixture("articles.xlsx"));
    // The choose button opens the same dialog as F2.
    QTest::mouseClick(w.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(w.fileEdit()->text(), fixture("articles.xlsx"));

    ASSERT_EQ(prompts.asked.size(), 3);
    for (const prompt::Request& r : prompts.asked) {
        EXPECT_EQ(r.kind, prompt::Kind::OpenFile);
        for (const char* f : {"XLS állományok (*.xls)", "XLSX állományok (*.xlsx)", "CSV állományok (*.csv)", "(*.*)"})
            EXPECT_TRUE(r.filter.contains(QString::fromUtf8(f))) << f << " in " << r.filter.toStdString();
    }
    // The dialog opens on the kind of file chosen last, so an .xlsx or .csv list stays visible.
    EXPECT_EQ(prompts.asked[0].selectedFilter, QStringLiteral("XLS állományok (*.xls)"));
    EXPECT_EQ(prompts.asked[1].selectedFilter, QStringLiteral("XLS állományok (*.xls)"));
    EXPECT_EQ(prompts.asked[2].selectedFilter, QStringLiteral("CSV állományok (*.csv)"));
}

TEST_F(ImportWindowTest, ARefusedFileKeepsTheWindowForTheFixedOne) {
    // A file the import refuses at row 7, where the reader test shows a price typed as text
    // ("12,5").
    saveSettings(fixture("price-row7.xlsx"));
    TFormCikkImport w;
    w.show();
    // What the user types: the journal in small letters, rounding per line.
    w.group(true).journal->clear();
    // Typed in small letters; the field turns them into capitals as they are typed.
    QTest::keyClicks(w.group(true).journal, QStringLiteral("kp"));
    EXPECT_EQ(w.group(true).journal->text(), QStringLiteral("KP"));
    // The saved rounding "2" left per-line rounding unticked, so this click ticks it; the saved
    // KEREKITES becomes "1" below.
    w.perLineBox()->click();

    clickOk(w);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("HIBA!"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("7. sor"))) << prompts.asked[0].text.toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(articleCount(), 0);
    EXPECT_EQ(saved("KP_NAPLO"), QStringLiteral("KP"));  // saved before the file was read

    prompts.asked.clear();
    // Spaces around the path; the saved IMPFILE below has none, so the window trims the name
    // before use.
    w.fileEdit()->setText(QStringLiteral("  ") + fixture("articles.xlsx") + QStringLiteral(" "));
    clickOk(w);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("ÜZENET"));
    // The fixture holds a header and six articles, so six rows are processed, all six are new and
    // none is changed.
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("A cikklista frissítése megtörtént.\r\n\r\n  Feldolgozott sorok száma:  6db\r\n"
                                                    "  Rögzített új cikkek száma: 6db\r\n  Módosított cikkek száma:   0db"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), int(QDialog::Accepted));

    // Each new article gets the per-line rounding chosen in the window, stored as 1.
    EXPECT_EQ(rows(QStringLiteral("select CIKKSZ, MEGN, KEREKITES from CIKK where CIKKSZ in ('0001', '0002') order by CIKKSZ")),
              (QStringList{QStringLiteral("0001|Nyomtatópapír A4|1"), QStringLiteral("0002|Csavar, M8|1")}));
    // The posting groups are stored per article with the typed journal KP, and the modes as the
    // combo's texts, not the numbers in BLV.INI.
    EXPECT_EQ(rows(QStringLiteral("select KP_NAPLO, KP_T, KP_K, KP_BSZMOD, B_NAPLO, B_T, B_K, B_BSZMOD from KONTSZAB where CIKKSZ = 'A-100'")),
              QStringList{QStringLiteral("KP|311|911|Pénztár biz.szám/x|VE|311|912|Szla.sorszám")});
    const QStringList keys{"IMPFILE", "FELULIR", "KEREKITES", "FELADAS", "KP_NAPLO", "KP_BSZMOD", "B_K", "B_BSZMOD"};
    QStringList values;
    for (const QString& k : keys) values << saved(k.toLatin1().constData());
    EXPECT_EQ(values, (QStringList{fixture("articles.xlsx"), "I", "1", "I", "KP", "1", "912", "0"}));
    // The key written to the INI section by saveSettings survives the window's save.
    EXPECT_EQ(IniFile(blvIni()).readString(QStringLiteral("INI"), QStringLiteral("CEGNEV")), QStringLiteral("Próba Kft."));
}

TEST_F(ImportWindowTest, SettingsThatCannotBeSavedDoNotStopTheImport) {
    // No BLV.INI in the company folder, and in the program folder a folder of that name.
    ASSERT_TRUE(QDir(ctx.programFolder).mkdir(QStringLiteral("BLV.INI")));
    // Nothing was saved, so the window starts from its defaults; posting is unticked and no group
    // field is checked.
    TFormCikkImport w;
    w.show();
    w.fileEdit()->setText(fixture("articles-cp1250.csv"));
    clickOk(w);
    // The save error comes first and the success message second, so a failed save is reported
    // while the import still runs.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("HIBA!"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("BLV.INI"))) << prompts.asked[0].text.toStdString();
    EXPECT_EQ(prompts.asked[1].caption, QStringLiteral("ÜZENET"));
    // All six articles are read from the CP1250-encoded CSV.
    EXPECT_EQ(articleCount(), 6);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ImportWindowTest, TheArticleBrowserImportsAndShowsTheNewArticles) {
    {
        TFormCikkbr withoutImport;
        EXPECT_FALSE(withoutImport.button(QStringLiteral("BtnImport"))->isEnabled());
    }
    BrowserHook hook;
    // Rounding "0" and posting "N"; the import window opens with the Excel 5 file taken from these
    // settings.
    saveSettings(fixture("articles-excel5.xls"), QStringLiteral("0"), QStringLiteral("N"));
    TFormCikkbr br;
    br.show();
    QPushButton* import = br.button(QStringLiteral("BtnImport"));
    ASSERT_TRUE(import->isEnabled());
    EXPECT_EQ(import->text(), QStringLiteral("Cikklista &importálása"));
    EXPECT_EQ(br.model()->rowCount(), 0);

    QString file;
    // The handler runs when the import window is shown modally; F9 in the file field starts the
    // import just as OK does, as the prompt and row counts below show.
    OnModal<TFormCikkImport> onImport([&](TFormCikkImport& w) {
        file = w.fileEdit()->text();
        QTest::keyClick(w.fileEdit(), Qt::Key_F9);
    });
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_TRUE(onImport.ran());
    EXPECT_EQ(file, fixture("articles-excel5.xls"));
    // Only the success message was shown, so neither the fields nor the file were refused.
    EXPECT_EQ(prompts.asked.size(), 1);
    // The browser's model was refreshed after the import: it held no row before and now holds the
    // six new articles.
    EXPECT_EQ(br.model()->rowCount(), 6);
    QStringList codes;
    for (int row = 0; row < br.model()->rowCount(); ++row) codes << br.model()->index(row, 0).data().toString();
    // A code with letters outside Latin-1 comes through the Excel 5 file intact.
    EXPECT_TRUE(codes.contains(QStringLiteral("ÁRVÍZTŰRŐ"))) << codes.join(QLatin1Char(',')).toStdString();
}
