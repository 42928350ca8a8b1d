// The code-table grids, the payment-method chooser, the currencies, the work numbers and the
// company texts editor, driven offscreen against the real server.
#include "CodeTables.h"
#include "DatasetModel.h"
#include "FileLookup.h"
#include "IniFile.h"
#include "MasterDataFixture.h"
#include "TFormCikkj.h"
#include "TFormFizModval.h"
#include "TFormFizmod.h"
#include "TFormMunkaszamok.h"
#include "TFormPenzek.h"
#include "TFormSzovegek.h"
#include "TFormszlakat.h"
#include "TUniSQLTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace mdtest;

namespace {

using CodeTableTest = MasterDataTest;

// Cell editors are created by the grid and have no name to look them up by, so the tests type into
// whatever widget holds keyboard focus.
QWidget* focused() { return QApplication::focusWidget(); }

/// ENTER in a cell editor: the editor's value is taken once the pending events are processed.
void enterInCell() {
    QTest::keyClick(focused(), Qt::Key_Return);
    // Callers query the table right after this returns, so the pending events must be processed
    // here first.
    QCoreApplication::processEvents();
}

// Covers the in-place editing cycle on one grid: Insert, Escape on a new row, ENTER on a stored
// cell, Delete with both answers, and closing with a half-typed new row. Each step is checked
// against the CIKKJEL table itself, not only the model.
TEST_F(CodeTableTest, GridsAddEditAndDeleteRowsInPlace) {
    TFormCikkj w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), QString("Cikk jelleg böngésző"));
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Cikkjelleg"));
    EXPECT_EQ(w.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Megnevezés"));

    // Insert: a new row at the end, typed cell by cell; ENTER stores it.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    // The three stored codes 01 to 03 plus the appended empty row give four model rows before
    // anything is typed.
    EXPECT_EQ(w.model()->rowCount(), 4);
    // Insert leaves focus in the code cell, so the keys reach it. Tab then moves focus to the name
    // cell, whose editor must be a QLineEdit or the cast below yields null.
    QTest::keyClicks(focused(), "04");
    QTest::keyClick(focused(), Qt::Key_Tab);
    qobject_cast<QLineEdit*>(focused())->insert("Szolgáltatás");
    enterInCell();
    EXPECT_EQ(rows("select CIKKJEL, MEGN from CIKKJEL"),
              (QStringList{"01|Normál", "02|Anyagköltség", "03|Munkadíj", "04|Szolgáltatás"}));
    EXPECT_TRUE(w.isVisible());
    // No prompt may have been raised while storing the row; if one was, the failure message lists
    // the texts asked.
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();

    // ESC abandons a new row.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QTest::keyClicks(focused(), "09");
    // The first Escape closes the code cell's editor. The second, sent to the grid, drops the
    // unsaved row with its "09", so the count is back to 4 and the window is still open.
    QTest::keyClick(focused(), Qt::Key_Escape);
    QTest::keyClick(w.grid(), Qt::Key_Escape);
    EXPECT_EQ(w.model()->rowCount(), 4);
    EXPECT_TRUE(w.isVisible());

    // ENTER edits the current cell of a stored row.
    w.grid()->setCurrentIndex(w.model()->index(1, 1));
    // Row 1 holds code 02, so ENTER opens the editor of its name cell. selectAll makes the typed
    // text replace the old name rather than extend it.
    QTest::keyClick(w.grid(), Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(focused());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Anyag");
    enterInCell();
    EXPECT_EQ(rows("select MEGN from CIKKJEL where CIKKJEL = '02'"), QStringList{"Anyag"});

    // Delete asks first; No keeps the row.
    w.grid()->setCurrentIndex(w.model()->index(2, 0));
    // The scripted answer applies to the next question, which Delete raises for row 2 (code 03);
    // the database count stays 4.
    prompts.no();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Törlés"));
    EXPECT_EQ(prompts.asked[0].text, QString("Törölni akarja ezt az adatot?"));
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    EXPECT_EQ(rows("select count(*) from CIKKJEL"), QStringList{"4"});
    prompts.yes();
    // The delete button takes the same path as the Delete key: with Yes, the current row, still
    // code 03, is removed, leaving 01, 02 and 04.
    QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(rows("select CIKKJEL from CIKKJEL"), (QStringList{"01", "02", "04"}));

    // A new row with something typed in it is kept when the window closes.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QTest::keyClicks(focused(), "05");
    QTest::keyClick(focused(), Qt::Key_Tab);
    // Closing with 05 typed in the code and the focus moved on stores the row rather than dropping
    // it; afterwards the form's table is no longer active.
    w.close();
    EXPECT_EQ(rows("select CIKKJEL from CIKKJEL"), (QStringList{"01", "02", "04", "05"}));
    EXPECT_FALSE(w.table().active());
}

// A non-numeric code is refused with one prompt when focus leaves the cell, yet the row stays
// open. The name and then the code 4 are still typed into it, and ENTER stores RECNO 4.
TEST_F(CodeTableTest, InvoiceCategoriesRefuseANonNumericCode) {
    TFormszlakat w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), QString("Számla kategóriák"));
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QTest::keyClicks(focused(), "x");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(prompts.asked.size(), 1);
    QTest::keyClicks(focused(), "Proforma");
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), "4");
    enterInCell();
    EXPECT_EQ(rows("select RECNO, MEGN from SZLAKAT where RECNO = 4"), QStringList{"4|Proforma"});
}

TEST_F(CodeTableTest, PaymentMethodScreenKeepsTheNamesForOtherScreens) {
    TFormFizmod w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), QString("Fizetési módok"));
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Kód"));
    w.grid()->setCurrentIndex(w.model()->index(1, 1));
    QTest::keyClick(w.grid(), Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(focused());
    ASSERT_TRUE(editor);
    editor->selectAll();
    editor->insert("Készpénz");
    enterInCell();
    // The names list follows the grid: nine rows give nine names, and index 1 already holds the
    // text just stored for row 1.
    ASSERT_EQ(codetables::paymentMethodNames().size(), 9);
    EXPECT_EQ(codetables::paymentMethodNames()[1], QString("Készpénz"));

    prompts.yes();
    // Row 8 is the last of the nine; deleting it with Yes as the scripted answer shrinks the names
    // list to eight.
    w.grid()->setCurrentIndex(w.model()->index(8, 0));
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    EXPECT_EQ(codetables::paymentMethodNames().size(), 8);
}

// After ENTER the chooser reports the code of the current row, its position counted from 0, and
// the language picked in the combo box.
TEST_F(CodeTableTest, PaymentMethodChooserGivesTheMethodAndTheLanguage) {
    TFormFizModval w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), QString("Fizetési módok"));
    // The box offers two languages and starts on MAGYAR; index 1 is ANGOL, as the last check
    // shows.
    ASSERT_EQ(w.languageBox()->count(), 2);
    EXPECT_EQ(w.language(), QString("MAGYAR"));
    // Two Down keys from the first row land on position 2, whose code is "2".
    QTest::keyClick(w.grid(), Qt::Key_Down);
    QTest::keyClick(w.grid(), Qt::Key_Down);
    w.languageBox()->setCurrentIndex(1);
    QTest::keyClick(w.grid(), Qt::Key_Return);  // handling style 2: ENTER confirms
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.chosenCode(), QString("2"));
    EXPECT_EQ(w.chosenPosition(), 2);
    EXPECT_EQ(w.language(), QString("ANGOL"));
}

// The currency window shows Penzek.ini one currency per line and writes the memo back with CRLF
// line ends and a final CRLF.
TEST_F(CodeTableTest, CurrenciesAreTheLinesOfPenzekIni) {
    const QString file = home.filePath("Penzek.ini");
    {
        TFormPenzek w;  // no file: an empty memo
        w.show();
        EXPECT_EQ(w.windowTitle(), QString("Pénznemek"));
        EXPECT_TRUE(w.memo()->toPlainText().isEmpty());
        QTest::keyClicks(w.memo(), "HUF");
        QTest::keyClick(w.memo(), Qt::Key_Return);  // a new line in the memo, not OK
        QTest::keyClicks(w.memo(), "EUR");
        EXPECT_TRUE(w.isVisible());
        // The block ends after OK, so the dialog is gone before the file is read back.
        QTest::mouseClick(w.rendbenButton(), Qt::LeftButton);
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    // The two typed lines "HUF" and "EUR" come out as HUF CRLF EUR CRLF.
    EXPECT_EQ(readFile(file), QByteArray("HUF\r\nEUR\r\n"));

    // Found in any capitalisation, shown, and written back to the same file.
    QFile::remove(file);
    writeFile(home.filePath("penzek.ini"), "HUF\r\nUSD\r\nDEM\r\n");
    TFormPenzek w;
    w.show();
    // The memo shows the lines without their CRLFs and without a trailing empty line.
    EXPECT_EQ(w.memo()->toPlainText(), QString("HUF\nUSD\nDEM"));
    w.memo()->setPlainText("HUF\nCHF\n");
    QTest::keyClick(w.memo(), Qt::Key_F9);
    // A memo ending in a newline gets no extra empty line, so two lines are saved. F9 saves just
    // as the OK button does.
    EXPECT_EQ(readFile(home.filePath("penzek.ini")), QByteArray("HUF\r\nCHF\r\n"));
    // The save goes to the file that was found; no Penzek.ini is created beside it.
    EXPECT_FALSE(QFile::exists(file));
}

// The work numbers are imported once from Munkaszamok.ini into a new MSZ table, and the file is
// removed whether or not its lines were taken.
TEST_F(CodeTableTest, WorkNumbersComeOnceFromMunkaszamokIni) {
    const QString file = home.filePath("Munkaszamok.ini");
    // Four lines: a normal one, one with no space, one padded with spaces, and one whose code and
    // name are longer than the columns.
    writeFile(file, codepage::toCp1250("M01 Első munka\r\nnincs_szokoz\r\nM02   Második  \r\n" + QString(110, 'x') + " " +
                                       QString(120, 'n') + "\r\n"));
    EXPECT_TRUE(rows("show tables like 'msz'").isEmpty());
    {
        TFormMunkaszamok w;
        w.show();
        EXPECT_EQ(w.windowTitle(), QString("Munkaszámok"));
        // The line without a space is dropped, so four lines make three records.
        EXPECT_EQ(w.table().recordCount(), 3);
    }
    // Each line is split at the first space and both parts are trimmed, so "M02   Második  "
    // becomes M02 and Második. The long line keeps 20 of its 110 x's and 60 of its 120 n's.
    EXPECT_EQ(rows("select KOD, NEV from MSZ order by KOD"),
              (QStringList{"M01|Első munka", "M02|Második", QString(20, 'x') + "|" + QString(60, 'n')}));
    EXPECT_FALSE(QFile::exists(file));

    // A table that has rows already only loses the file.
    writeFile(home.filePath("MUNKASZAMOK.INI"), "M09 Kilenc\r\n");
    {
        // Opening the window while MSZ already holds three rows ignores M09 but still removes the
        // upper-case file.
        TFormMunkaszamok w;
        w.show();
    }
    EXPECT_EQ(rows("select count(*) from MSZ"), QStringList{"3"});
    EXPECT_FALSE(QFile::exists(home.filePath("MUNKASZAMOK.INI")));
}

// The form switches between two modes. In browsing, the grid and the new, change and delete
// buttons work and OK is disabled. In editing, only OK is enabled and the title names the mode.
TEST_F(CodeTableTest, WorkNumberEditingModes) {
    tdb.exec("create table MSZ (KOD char(20), NEV char(60))");
    tdb.exec("insert into MSZ values ('M01', 'Első')");
    TFormMunkaszamok w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto browsing = [&] {
        return w.windowTitle() == "Munkaszámok" && w.grid()->isEnabled() && w.button("BtnUj")->isEnabled() &&
               w.button("BtnModosit")->isEnabled() && w.button("BtnTorles")->isEnabled() &&
               !w.button("BitBtnOK")->isEnabled();
    };
    auto editing = [&](const char* title) {
        return w.windowTitle() == QString(title) && !w.grid()->isEnabled() && !w.button("BtnUj")->isEnabled() &&
               !w.button("BtnModosit")->isEnabled() && !w.button("BtnTorles")->isEnabled() &&
               w.button("BitBtnOK")->isEnabled();
    };
    EXPECT_TRUE(browsing());
    // The code field follows the current row of the grid.
    EXPECT_EQ(w.codeEdit()->text(), QString("M01"));

    QTest::keyClick(w.grid(), Qt::Key_Insert);
    EXPECT_TRUE(editing("Munkaszám felvitele"));
    QTest::keyClicks(w.codeEdit(), "M01");
    w.nameEdit()->setText("Másik");
    // F9 tries to store the new row; the code M01 is taken, so the form refuses with one prompt
    // and stays in new-row mode.
    QTest::keyClick(w.nameEdit(), Qt::Key_F9);
    EXPECT_EQ(prompts.texts(), QStringList{"Már van ilyen"});
    EXPECT_TRUE(editing("Munkaszám felvitele"));
    w.codeEdit()->setText("M02");
    // With the code changed to M02, ENTER stores the row, the form returns to browsing, and the
    // new row becomes the current one.
    QTest::keyClick(w.nameEdit(), Qt::Key_Return);  // handling style 2: ENTER confirms
    EXPECT_TRUE(browsing());
    EXPECT_EQ(rows("select KOD, NEV from MSZ order by KOD"), (QStringList{"M01|Első", "M02|Másik"}));
    EXPECT_EQ(w.codeEdit()->text(), QString("M02"));

    QTest::keyClick(w.grid(), Qt::Key_F4);
    EXPECT_TRUE(editing("Munkaszám módosítása"));
    w.nameEdit()->setText("Eldobott");
    // Escape in change mode throws away "Eldobott" and returns to browsing; the button path below
    // then stores Második.
    QTest::keyClick(w.nameEdit(), Qt::Key_Escape);  // abandons the change, the window stays
    EXPECT_TRUE(browsing());
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.button("BtnModosit"), Qt::LeftButton);
    w.nameEdit()->setText("Második");
    QTest::mouseClick(w.button("BitBtnOK"), Qt::LeftButton);
    EXPECT_EQ(rows("select NEV from MSZ where KOD = 'M02'"), QStringList{"Második"});

    // The duplicate-code prompt is still recorded, so the list is cleared before counting the
    // delete question. Yes removes the current row, M02, leaving M01.
    prompts.asked.clear();
    prompts.yes();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("FIGYELEM!"));
    EXPECT_EQ(prompts.asked[0].text, QString("Törölni akarja ezt a munkaszámot?"));
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    EXPECT_EQ(rows("select KOD from MSZ"), QStringList{"M01"});
}

TEST_F(CodeTableTest, TextsEditorFollowsSetupLabel) {
    // The company's Hungarian file, and the program folder's with the label of a key the company
    // file leaves bare.
    // The files as the program finds them (building the VAT key register wrote a program folder copy).
    const QString companyFile = findFile(ctx.companyFolder, "MAGYAR.ini");
    writeFile(companyFile,
              codepage::toCp1250("[INI]\r\nSZNEV1=Kovács Kft.\r\nPRNPLD=3\r\nTERVEZET=y\r\nBETUJEL=x\r\nADOSZ=123\r\n"
                                 "SZNEV2=Második sor\r\n[INi]\r\nStr1=Áru\r\n"
                                 "[SETUPLABEL]\r\nINI=Cégadatok\r\nSZNEV1=S:Cég neve\r\nPRNPLD=I:Példányszám\r\n"
                                 "TERVEZET=B:Tervezet\r\nBETUJEL=H:rejtett\r\nADOSZ=S:\r\n"));
    // ADOSZ has an empty label in the company file ("S:"), so its label comes from this file.
    // SZNEV2 and Str1, with no SETUPLABEL entry at all, get a line edit labelled with the key
    // itself.
    writeFile(findFile(ctx.programFolder, "MAGYAR.ini"),
              codepage::toCp1250("[INI]\r\nADOSZ=\r\n[SETUPLABEL]\r\nADOSZ=S:Adószám\r\n"));
    TFormSzovegek w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QString("Szövegek"));
    EXPECT_EQ(w.languageBox()->currentText(), QString("MAGYAR"));
    // Nothing is shown until the open button loads the chosen language's files.
    QTest::mouseClick(w.openButton(), Qt::LeftButton);
    // [INI] and [INi] are one section, as the files are read without regard to case.
    ASSERT_EQ(w.tabs()->count(), 1);
    EXPECT_EQ(w.tabs()->tabText(0), QString("Cégadatok"));

    struct Case {
        const char* key;
        const char* editor;  // class of the editor, "" when hidden
        const char* label;
    };
    const Case cases[] = {
        {"SZNEV1", "QLineEdit", "Cég neve"},      {"PRNPLD", "QSpinBox", "Példányszám"},
        {"TERVEZET", "QCheckBox", "Tervezet"},    {"BETUJEL", "", ""},
        {"ADOSZ", "QLineEdit", "Adószám"},        {"SZNEV2", "QLineEdit", "SZNEV2"},
        {"Str1", "QLineEdit", "Str1"},
    };
    for (const Case& c : cases) {
        QWidget* e = w.editorOf("INI", c.key);
        // An empty editor class marks a hidden key, for which editorOf must return null.
        if (!*c.editor) {
            EXPECT_EQ(e, nullptr) << c.key;
            continue;
        }
        ASSERT_TRUE(e) << c.key;
        EXPECT_TRUE(e->inherits(c.editor)) << c.key;
        // The label stands in the row of the editor.
        bool labelled = false;
        // Every label under the editor's parent is searched, so a label beside the editor counts.
        for (QLabel* l : e->parentWidget()->findChildren<QLabel*>()) labelled = labelled || l->text() == QString(c.label);
        EXPECT_TRUE(labelled) << c.key;
    }
    auto* tervezet = qobject_cast<QCheckBox*>(w.editorOf("INI", "TERVEZET"));
    // The stored "y" shows as checked, and the spin box takes the stored 3.
    EXPECT_TRUE(tervezet->isChecked());  // "y"
    EXPECT_EQ(qobject_cast<QSpinBox*>(w.editorOf("INI", "PRNPLD"))->value(), 3);

    qobject_cast<QLineEdit*>(w.editorOf("INI", "SZNEV1"))->setText("Kovács és Társa Kft.");
    qobject_cast<QSpinBox*>(w.editorOf("INI", "PRNPLD"))->setValue(4);
    // Saving writes the edited name and the spin box value as text. The check box stored as "y" is
    // written back as "I", and the hidden BETUJEL stays "x".
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));

    const IniFile saved(companyFile);
    EXPECT_EQ(saved.readString("INI", "SZNEV1"), QString("Kovács és Társa Kft."));
    EXPECT_EQ(saved.readString("INI", "PRNPLD"), QString("4"));
    EXPECT_EQ(saved.readString("INI", "TERVEZET"), QString("I"));
    EXPECT_EQ(saved.readString("INI", "BETUJEL"), QString("x"));  // hidden: left alone
    // The labels in use are saved into the company's SETUPLABEL: ADOSZ gets the program folder's
    // label, and SZNEV2 a line-edit label made of its key.
    EXPECT_EQ(saved.readString("SETUPLABEL", "ADOSZ"), QString("S:Adószám"));
    EXPECT_EQ(saved.readString("SETUPLABEL", "SZNEV2"), QString("S:SZNEV2"));
    EXPECT_EQ(saved.readString("SETUPLABEL", "INI"), QString("Cégadatok"));
    EXPECT_EQ(saved.readString("SETUPLABEL", "BETUJEL"), QString("H:rejtett"));
}

// Labels come only from the program folder here. The editor must still show every labelled key for
// both languages, and a save must write only what was changed.
TEST_F(CodeTableTest, TextsEditorShowsEveryLabelledKeyForEveryLanguageAndLosesNothing) {
    // The shipped labels in the program folder; a company whose files hold no labels (as every
    // company's copy made before the labels were shipped): a Hungarian file with a name, an
    // English one as shipped ([INI] alone) with the VAT names the register wrote and a key of the
    // user's own.
    writeFile(findFile(ctx.programFolder, "MAGYAR.ini"), readFile(QStringLiteral(BILVORA_SOURCE_DIR "/data/MAGYAR.INI")));
    writeFile(findFile(ctx.companyFolder, "MAGYAR.ini"), codepage::toCp1250("[INI]\r\nSZNEV1=Kovács Kft.\r\n"));
    const QString english = findFile(ctx.companyFolder, "ANGOL.ini");
    // The text used below as the default for absent keys is taken out of the English file, so
    // reading it back can only mean a key was lost. The appended second [INI] adds a key that no
    // label names.
    writeFile(english, readFile(english).replace("<missing>", "") + "[INI]\r\nSAJAT=megmarad\r\n");
    const QByteArray englishBefore = readFile(english);
    // The file's keys before the save, for comparison after it.
    const IniFile before(english);

    struct Case {
        const char* key;
        const char* editor;
        const char* label;
    };
    const Case cases[] = {
        {"SZNEV1", "QLineEdit", "Számla kibocsátó neve (1. sor):"},
        {"ELSO_PLD_STR", "QLineEdit", "Első, eredeti példány felirata:"},
        {"STORNOZO_STR", "QLineEdit", "Stornó számla címe:"},
        {"PRNPLD", "QSpinBox", "Nyomtatott példányok száma:"},
        {"Str5", "QLineEdit", "5. kiegészítő sor felirata:"},
    };
    // Both languages get the same tabs and labelled editors: the first tab holds the company
    // texts, and every other one starts with "ÁFA nevek ".
    for (const char* language : {"MAGYAR", "ANGOL"}) {
        TFormSzovegek w;
        w.show();
        w.languageBox()->setCurrentText(language);
        QTest::mouseClick(w.openButton(), Qt::LeftButton);
        ASSERT_GE(w.tabs()->count(), 1) << language;
        EXPECT_EQ(w.tabs()->tabText(0), QString("Cégadatok, szövegek")) << language;
        for (int t = 1; t < w.tabs()->count(); ++t)
            EXPECT_TRUE(w.tabs()->tabText(t).startsWith("ÁFA nevek ")) << language << " " << w.tabs()->tabText(t).toStdString();
        for (const Case& c : cases) {
            QWidget* e = w.editorOf("INI", c.key);
            ASSERT_TRUE(e) << language << " " << c.key;
            EXPECT_TRUE(e->inherits(c.editor)) << language << " " << c.key;
            bool labelled = false;
            for (QLabel* l : e->parentWidget()->findChildren<QLabel*>()) labelled = labelled || l->text() == QString(c.label);
            EXPECT_TRUE(labelled) << language << " " << c.key;
        }
        const QString name = qobject_cast<QLineEdit*>(w.editorOf("INI", "SZNEV1"))->text();
        // SZNEV1 is filled only where the language's file has it, so the English editor shows it
        // empty.
        EXPECT_EQ(name, QString(language == QString("MAGYAR") ? "Kovács Kft." : "")) << language;
    }

    // An English text entered and saved is in the file; nothing else changed, and the keys left
    // empty are not written (the invoice keeps taking the company's own text for them).
    {
        TFormSzovegek w;
        w.show();
        w.languageBox()->setCurrentText("ANGOL");
        QTest::mouseClick(w.openButton(), Qt::LeftButton);
        // One English text is changed and saved; the others are left as opened.
        qobject_cast<QLineEdit*>(w.editorOf("INI", "ELSO_PLD_STR"))->setText("ORIGINAL COPY");
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
    const IniFile after(english);
    EXPECT_EQ(after.readString("INI", "ELSO_PLD_STR"), QString("ORIGINAL COPY"));
    // Every non-SETUPLABEL key that was in the file before must read the same after the save; the
    // default makes a lost key fail.
    for (const QString& section : before.readSections())
        for (const QString& key : before.readSection(section))
            if (section.compare("SETUPLABEL", Qt::CaseInsensitive) != 0) {
                EXPECT_EQ(after.readString(section, key, "<missing>"), before.readString(section, key))
                    << section.toStdString() << " " << key.toStdString();
            }
    // Keys left empty in the editor are not written, so an absent key stays absent.
    for (const char* untouched : {"SZNEV1", "PRNPLD", "Str5"})
        EXPECT_FALSE(after.valueExists("INI", untouched)) << untouched;
    // The file did change, so the comparison above is not passing on an unsaved file.
    EXPECT_NE(readFile(english), englishBefore);

    TFormSzovegek again;
    again.show();
    again.languageBox()->setCurrentText("ANGOL");
    QTest::mouseClick(again.openButton(), Qt::LeftButton);
    EXPECT_EQ(qobject_cast<QLineEdit*>(again.editorOf("INI", "ELSO_PLD_STR"))->text(), QString("ORIGINAL COPY"));
    // Reopening shows the saved text and the user's own SAJAT key, which appears in no label list.
    EXPECT_EQ(qobject_cast<QLineEdit*>(again.editorOf("INI", "SAJAT"))->text(), QString("megmarad"));
}

// A non-numeric value for a spin-box key opens as 0 and is saved back as "0".
TEST_F(CodeTableTest, TextsEditorIntegerOfAText) {
    writeFile(ctx.companyFolder + "/ANGOL.INI",
              "[INI]\r\nPRNPLD=sok\r\n[SETUPLABEL]\r\nPRNPLD=I:Copies\r\nINI=Company\r\n");
    TFormSzovegek w;
    w.show();
    // Index 1 selects the English file written above.
    w.languageBox()->setCurrentIndex(1);
    QTest::mouseClick(w.openButton(), Qt::LeftButton);
    auto* copies = qobject_cast<QSpinBox*>(w.editorOf("INI", "PRNPLD"));
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->value(), 0);
    EXPECT_TRUE(w.save());
    EXPECT_EQ(IniFile(ctx.companyFolder + "/ANGOL.INI").readString("INI", "PRNPLD"), QString("0"));
}

} // namespace
