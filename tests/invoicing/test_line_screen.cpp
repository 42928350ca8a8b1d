// The line screen driven offscreen with keys against the real server: line numbers stay gap-free
// through deleting, inserting and abandoning, articles are taken with their work-number rule, the
// VAT key checks of the supply date, price tiers, text lines, the 200 test lines and the closing
// questions of "&Rögzítés".
#include "DatasetModel.h"
#include "InvoiceScreenFixture.h"
#include "TAmountEdit.h"
#include "TFormSzlatet.h"
#include "WorkNumbers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace invtest;

namespace {

struct LineScreenTest : InvoiceScreenTest {
    void addLines(int count) {
        for (int t = 1; t <= count; ++t)
            tdb.exec(QStringLiteral("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA, MEGN, MSZ) "
                                    "values (%1, %2, 'L%2', 10, 1, 25, 'Sor %2', '')")
                         .arg(kTemporary)
                         .arg(t));
    }
    // The screen edits the fixture's shared header. `settle` processes pending events so the
    // screen is ready for keys.
    std::unique_ptr<TFormSzlatet> open(bool viewOnly = false) {
        auto f = std::make_unique<TFormSzlatet>(ctx.formDB->DB1, header, viewOnly);
        f->show();
        settle();
        return f;
    }
    static void selectRow(TFormSzlatet& f, int row) {
        // Focus goes to the grid because Delete, Insert, F3 and F5 are sent to the grid.
        f.grid()->setCurrentIndex(f.model()->index(row, 0));
        f.grid()->setFocus();
        settle();
    }
    /// Starts appending with F3, types the article and leaves the field.
    static void typeArticle(TFormSzlatet& f, const QString& code) {
        QTest::keyClicks(f.articleEdit(), code);
        // Tab leaves the field, which triggers the article lookup that fills the name, unit, price
        // and VAT.
        QTest::keyClick(f.articleEdit(), Qt::Key_Tab);
    }
};

TEST_F(LineScreenTest, DeletingALineMovesTheLinesAfterItDown) {
    addArticle("A", 100, 27);
    newInvoice();
    addLines(5);
    auto f = open();
    selectRow(*f, 1);
    // The first Delete is answered No. The question's default button is No, and no line is
    // removed.
    prompts.no();
    QTest::keyClick(f->grid(), Qt::Key_Delete);
    EXPECT_EQ(lines().size(), 5);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Sor törlés"));
    EXPECT_EQ(prompts.asked[0].text, QString("Törölni akarja ezt a sort?"));
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);

    prompts.yes();
    QTest::keyClick(f->grid(), Qt::Key_Delete);
    EXPECT_EQ(lines(), (QStringList{"1:L1", "2:L3", "3:L4", "4:L5"}));
    EXPECT_TRUE(f->linesChanged());
}

TEST_F(LineScreenTest, InsertingBeforeALineMovesItAndTheLinesAfterItUpOnlyWhenSaved) {
    addArticle("A", 100, 27);
    newInvoice();
    addLines(5);
    auto f = open();
    selectRow(*f, 1);
    // In Insert mode the grid and "Rögzítés" are disabled, so the user cannot leave or record
    // mid-insert.
    QTest::keyClick(f->grid(), Qt::Key_Insert);
    ASSERT_EQ(f->mode(), TFormSzlatet::Mode::Insert);
    EXPECT_EQ(f->windowTitle(), QString("      Tétel sor beszúrása"));
    EXPECT_FALSE(f->grid()->isEnabled());
    EXPECT_FALSE(f->button("BtnRogzites")->isEnabled());
    // Abandoned: nothing moved.
    QTest::keyClick(f->articleEdit(), Qt::Key_Escape);
    EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Browse);
    EXPECT_EQ(f->windowTitle(), QString("      Böngészés  "));
    EXPECT_EQ(lines(), (QStringList{"1:L1", "2:L2", "3:L3", "4:L4", "5:L5"}));
    EXPECT_FALSE(f->linesChanged());

    selectRow(*f, 1);
    QTest::keyClick(f->grid(), Qt::Key_Insert);
    typeArticle(*f, "A");
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
    EXPECT_EQ(lines(), (QStringList{"1:L1", "2:A", "3:L2", "4:L3", "5:L4", "6:L5"}));
    EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Browse);

    // Appending numbers after the last line and starts the next line at once.
    QTest::keyClick(f->grid(), Qt::Key_F3);
    EXPECT_EQ(f->windowTitle(), QString("      Tétel sorok hozzáírása"));
    typeArticle(*f, "A");
    // An appended line gets the number after the last line (7). The screen stays in Append mode,
    // ready for another line.
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_EQ(lines().last(), QString("7:A"));
    EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Append);
    // Escape on the empty next line leaves Append without writing a row, so the count stays at 7.
    QTest::keyClick(f->articleEdit(), Qt::Key_Escape);
    EXPECT_EQ(lines().size(), 7) << lines().join(",").toStdString() << prompts.texts().join("|").toStdString();
    // Everything except the quantity is taken from article A. The quantity defaults to 1.
    EXPECT_EQ(rows("select MEGN, MEEGYS, AFA, TERMJELZ, EGYSAR, MENNYIS from SZLATET where TETEL = 7"),
              QStringList{"Cikk A hosszú megnevezése|db|27|VTA|100|1"});
}

TEST_F(LineScreenTest, AnArticleThatNeedsAWorkNumberIsNotSavedWithoutOne) {
    // An article whose work number is "?" requires one to be chosen. W names M02, which does not
    // exist in MSZ.
    addArticle("Q", 50, 27, "?");
    addArticle("W", 50, 27, "M02");
    worknumbers::ensureTable(tdb.db());
    tdb.exec("insert into MSZ (KOD, NEV) values ('M01', 'Első munka')");
    newInvoice();
    auto f = open();
    QTest::keyClick(f->grid(), Qt::Key_F3);
    typeArticle(*f, "Q");
    // Without a work number the line is not saved, and the screen stays in Append mode so the user
    // can pick one.
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_EQ(prompts.texts(), QStringList{"Munkaszám kötelező!"});
    EXPECT_EQ(prompts.asked.value(0).caption, QString("Hibás kitöltés"));
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Append);

    // The list: an empty entry, "KOD  NEV" per work number, and the last entry.
    QStringList items;
    for (int i = 0; i < f->workNumberBox()->count(); ++i) items << f->workNumberBox()->itemText(i);
    EXPECT_EQ(items, (QStringList{"", "M01  Első munka", "? Munkaszám kötelező"}));
    prompts.asked.clear();
    // Index 1 is M01. Only the code before the name is stored in MSZ.
    f->workNumberBox()->setCurrentIndex(1);
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
    EXPECT_EQ(rows("select TETEL, CIKKSZ, MSZ from SZLATET"), QStringList{"1|Q|M01"});

    // An article naming a work number that does not exist: said so, the line gets none; a typed
    // unknown number is refused.
    typeArticle(*f, "W");
    EXPECT_EQ(prompts.texts(), QStringList{"Nem jó munkaszám van a Cikkhez rendelve, kérem a cikk törzsben is módosítani!"});
    EXPECT_EQ(f->workNumberBox()->currentText(), QString());
    // Typed text is checked against MSZ by its code. X9 is unknown, so the line is refused and the
    // count stays at 1.
    f->workNumberBox()->setEditText("X9 valami");
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_EQ(prompts.texts().last(), QString("Nem jó munkaszám!"));
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(LineScreenTest, TheVatKeyMustBeValidOnTheSupplyDate) {
    addArticle("A", 100, 25);
    // The supply date decides which VAT keys are valid.
    newInvoice(QDate(2009, 10, 1));
    struct Case {
        QString typed;
        prompt::Button answer;
        QStringList asked;
        bool saved;
    };
    const QString rQuestion = "A megadott ÁFA kulcs az elözõ idõszakban volt érvényben, ezért használatára csak különleges "
                              "esetekben van szükség!\r\n\r\nBiztos benne, hogy rögzíti a tételt?";
    const Case cases[] = {
        {"20", prompt::Button::Yes, {rQuestion}, true},
        {"20", prompt::Button::No, {rQuestion}, false},
        {"12", prompt::Button::None, {"Nem jó ÁFA %!"}, false},
        {"abc", prompt::Button::None, {"Nem jó ÁFA %!"}, false},
        {"-6 Mentes az ÁFA alól", prompt::Button::None, {}, true},
    };
    auto f = open();
    // Keys kept for late corrections are not offered.
    QStringList offered;
    for (int i = 0; i < f->vatBox()->count(); ++i) offered << f->vatBox()->itemText(i);
    EXPECT_TRUE(offered.contains("18%"));
    EXPECT_FALSE(offered.contains("20%"));
    // A running count, because the lines saved in earlier cases stay on the invoice.
    int saved = 0;
    for (const Case& c : cases) {
        prompts.asked.clear();
        // Cases with None queue no answer. A question they did not expect would then show up in
        // `prompts.texts()`.
        if (c.answer != prompt::Button::None) prompts.answer(c.answer);
        QTest::keyClick(f->grid(), Qt::Key_F3);
        typeArticle(*f, "A");
        f->vatBox()->setEditText(c.typed);
        QTest::keyClick(f->nameEdit(), Qt::Key_F9);
        EXPECT_EQ(prompts.texts(), c.asked) << c.typed.toStdString();
        for (const auto& r : prompts.asked) EXPECT_EQ(r.caption, QString("Hibás kitöltés"));
        if (c.saved) ++saved;
        EXPECT_EQ(lines().size(), saved) << c.typed.toStdString();
        // Every case ends with Escape so the next one starts from Browse with F3.
        QTest::keyClick(f->articleEdit(), Qt::Key_Escape);
        ASSERT_EQ(f->mode(), TFormSzlatet::Mode::Browse);
    }
    EXPECT_EQ(rows("select AFA from SZLATET order by TETEL"), (QStringList{"20", "-6"}));
}

TEST_F(LineScreenTest, LeavingTheQuantityTakesThePriceOfItsTier) {
    addArticle("T", 100, 27);
    // Tier 2 runs from a quantity of 10 to 999999 at a price of 90. Below 10 the base price of 100
    // applies.
    tdb.exec("update CIKK set TOL2 = 10, IG2 = 999999, EGYSAR2 = 90 where CIKKSZ = 'T'");
    newInvoice();
    auto f = open();
    QTest::keyClick(f->grid(), Qt::Key_F3);
    typeArticle(*f, "T");
    EXPECT_EQ(f->priceEdit()->text(), QString("100"));
    struct Step {
        QString quantity, price;
    };
    // 12 is inside tier 2, giving 90. 5 falls back to 100. 10 shows that the tier's lower bound is
    // inclusive.
    for (const Step& s : {Step{"12", "90"}, Step{"5", "100"}, Step{"10", "90"}}) {
        f->quantityEdit()->setFocus();
        f->quantityEdit()->selectAll();
        QTest::keyClicks(f->quantityEdit(), s.quantity);
        QTest::keyClick(f->quantityEdit(), Qt::Key_Tab);
        EXPECT_EQ(f->priceEdit()->text(), s.price) << s.quantity.toStdString();
    }
    // A price typed by hand stays while the quantity does not change.
    f->priceEdit()->setText("77");
    f->quantityEdit()->setFocus();
    QTest::keyClick(f->quantityEdit(), Qt::Key_Tab);
    EXPECT_EQ(f->priceEdit()->text(), QString("77"));
    // F9 in the quantity field: its leave step runs first.
    f->quantityEdit()->setFocus();
    f->quantityEdit()->selectAll();
    QTest::keyClicks(f->quantityEdit(), "3");
    // Although the field showed 77, F9 runs the quantity's leave step first, so 3 is priced at the
    // base 100 before saving.
    QTest::keyClick(f->quantityEdit(), Qt::Key_F9);
    EXPECT_EQ(rows("select MENNYIS, EGYSAR from SZLATET"), QStringList{"3|100"}) << prompts.texts().join("|").toStdString();
}

TEST_F(LineScreenTest, TextArticlesAndTheNameLengthSetting) {
    // A zero price, and the screen treats this article as a text line.
    addArticle("SZ", 0, 27, "", 3);
    addArticle("A", 100, 27);
    // CIKKNEVHOSSZ cuts the article name to 10 characters. Egysar "N" keeps the price field
    // closed.
    ctx.ini.CIKKNEVHOSSZ = 10;
    ctx.ini.Egysar = "N";
    newInvoice();
    auto f = open();
    QTest::keyClick(f->grid(), Qt::Key_F3);
    typeArticle(*f, "SZ");
    // On a text line only the name can be typed, so every amount field is disabled.
    for (QWidget* w : {static_cast<QWidget*>(f->quantityEdit()), static_cast<QWidget*>(f->priceEdit()),
                       static_cast<QWidget*>(f->unitEdit()), static_cast<QWidget*>(f->vatBox()),
                       static_cast<QWidget*>(f->tariffEdit())})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f->nameEdit()->hasFocus());
    // "Cikk SZ ho" is the first 10 characters of the article's name.
    EXPECT_EQ(f->nameEdit()->text(), QString("Cikk SZ ho"));
    QTest::keyClick(f->nameEdit(), Qt::Key_Escape);
    QTest::keyClick(f->grid(), Qt::Key_F3);
    typeArticle(*f, "A");
    EXPECT_TRUE(f->quantityEdit()->isEnabled());
    EXPECT_FALSE(f->priceEdit()->isEnabled());  // Egysar "N"
    EXPECT_TRUE(f->vatBox()->isEnabled());
}

TEST_F(LineScreenTest, F5AppendsTwoHundredNumberedLinesOnlyWhileLinesMayChange) {
    newInvoice();
    addLines(2);
    {
        // In view-only mode F5 and F3 are ignored and "Összegez" is disabled, so neither line
        // count nor mode changes.
        auto f = open(true);
        QTest::keyClick(f->grid(), Qt::Key_F5);
        QTest::keyClick(f->grid(), Qt::Key_F3);
        EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Browse);
        EXPECT_FALSE(f->button("BtnOsszegez")->isEnabled());
        EXPECT_EQ(lines().size(), 2);
    }
    auto f = open();
    QTest::keyClick(f->grid(), Qt::Key_F5);
    // F5 adds 200 lines after the existing 2, numbered 3 to 202 without gaps. Each new line's
    // EGYSAR equals its number.
    EXPECT_EQ(tdb.scalar("select count(*) from SZLATET"), QString("202"));
    EXPECT_EQ(tdb.scalar("select count(distinct TETEL) from SZLATET where TETEL between 1 and 202"), QString("202"));
    EXPECT_EQ(tdb.scalar("select count(*) from SZLATET where TETEL > 2 and EGYSAR <> TETEL"), QString("0"));
}

TEST_F(LineScreenTest, RecordingTotalsAndAsksTheQuestionsOfItsSetting) {
    newInvoice();
    struct Case {
        // The TERVEZET setting. With "I" only a zero gross total asks a question. With "N" every
        // recording asks a confirmation that shows the totals.
        QString tervezet;
        double price;
        QList<prompt::Button> answers;
        QStringList asked;
        bool closed;
    };
    const QString zero = "A számla bruttó végösszege nulla. Ennek ellenére kívánja rögzíteni a számlát?";
    // Net 1000 at 25% gives a gross of 1250. Both totals are printed with a space between
    // thousands and two decimals.
    const QString final100 = "Nettó összeg: 1 000.00 HUF\n\rBruttó összeg: 1 250.00 HUF\n\r\n\r\n\r\n\rBiztosan rögzíti a "
                             "számlát?\n\rRögzités után a számlát nem lehet törölni vagy módosítani!";
    const QString final0 = "Nettó összeg: 0.00 HUF\n\rBruttó összeg: 0.00 HUF\n\r\n\rA számla bruttó végösszege nulla!\n\r\n\r"
                           "Biztosan rögzíti a számlát?\n\rRögzités után a számlát nem lehet törölni vagy módosítani!";
    const Case cases[] = {
        {"I", 1000, {}, {}, true},
        {"I", 0, {prompt::Button::No}, {zero}, false},
        {"I", 0, {prompt::Button::Yes}, {zero}, true},
        {"N", 1000, {prompt::Button::No}, {final100}, false},
        {"N", 1000, {prompt::Button::Yes}, {final100}, true},
        {"N", 0, {prompt::Button::Yes}, {final0}, true},
    };
    for (const Case& c : cases) {
        tdb.exec("delete from SZLATET");
        tdb.exec(QStringLiteral("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA) values (%1, 1, 'X', %2, 1, 25)")
                     .arg(kTemporary)
                     .arg(c.price));
        // The setting is read when recording, so it can be changed between cases on the same
        // fixture.
        ctx.ini.TERVEZET = c.tervezet;
        prompts.asked.clear();
        for (prompt::Button b : c.answers) prompts.answer(b);
        auto f = open();
        f->button("BtnRogzites")->click();
        EXPECT_EQ(prompts.texts(), c.asked) << c.tervezet.toStdString() << c.price;
        for (const auto& r : prompts.asked) {
            EXPECT_EQ(r.caption, QString("FIGYELEM!"));
            EXPECT_EQ(r.defaultButton, prompt::Button::No);
        }
        // The screen closes as Accepted only when recording went through.
        EXPECT_EQ(f->result() == QDialog::Accepted, c.closed) << c.tervezet.toStdString() << c.price;
        // The totals went into the header row being entered.
        EXPECT_DOUBLE_EQ(header.fieldByName("SZBRUTTO")->asFloat(), c.price * 1.25);
        EXPECT_DOUBLE_EQ(header.fieldByName("SZN25")->asFloat(), c.price);
    }
    // "&Összegez" shows the totals.
    prompts.asked.clear();
    // The last case left one line priced at 0, so the summary shows zero totals.
    auto f = open();
    f->button("BtnOsszegez")->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Összegzés:"));
    EXPECT_EQ(prompts.asked[0].text, QString("Össz. nettó: 0.00   Össz. bruttó: 0.00"));
}

TEST_F(LineScreenTest, AmountsTooLargeForTheColumnsAreRefusedWhereTyped) {
    addArticle("A", 100, 27);
    newInvoice();
    auto f = open();
    QTest::keyClick(f->grid(), Qt::Key_F3);
    typeArticle(*f, "A");
    // Types into a field and leaves it with Tab, so the field's leave check runs.
    auto type = [&](TAmountEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
    };
    const QString largest = "A legnagyobb megadható érték: 999 999 999 999.99";
    // A million million pieces: refused where typed, and F9 does not save it either.
    type(f->quantityEdit(), "1000000000000");
    EXPECT_EQ(prompts.texts(), QStringList{"Mennyiség: túl nagy érték! " + largest});
    EXPECT_EQ(prompts.asked.value(0).caption, "Hibás kitöltés");
    EXPECT_EQ(f->focusWidget(), f->quantityEdit());
    prompts.asked.clear();
    // F9 repeats the same check before saving, so the refused value is never written.
    QTest::keyClick(f->quantityEdit(), Qt::Key_F9);
    EXPECT_EQ(prompts.texts(), QStringList{"Mennyiség: túl nagy érték! " + largest});
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Append);

    prompts.asked.clear();
    type(f->quantityEdit(), "1000");
    // Negative amounts are compared by size, so -1e12 is refused too.
    type(f->priceEdit(), "-1000000000000");
    EXPECT_EQ(prompts.texts(), QStringList{"Egységár: túl nagy érték! " + largest});
    EXPECT_EQ(f->focusWidget(), f->priceEdit());

    // Each field fits, the line's gross does not.
    prompts.asked.clear();
    // 900 000 000 fits the column. The line check at F9 is what refuses it: 1000 × 900 000 000 ×
    // 1.27 (article A's 27%) = 1.143e12.
    type(f->priceEdit(), "900000000");
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_EQ(prompts.texts(),
              QStringList{"A tétel értéke (mennyiség × egységár, ÁFÁ-val) túl nagy! A legnagyobb megengedett érték: "
                          "999 999 999 999.99"});
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(f->mode(), TFormSzlatet::Mode::Append);

    // Corrected, the line is saved with what was typed.
    prompts.asked.clear();
    // 1000 × 700 000 000 × 1.27 = 8.89e11, which fits.
    type(f->priceEdit(), "700000000");
    QTest::keyClick(f->nameEdit(), Qt::Key_F9);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join("|").toStdString();
    EXPECT_EQ(rows("select MENNYIS, EGYSAR from SZLATET"), QStringList{"1000|700000000"});
}

TEST_F(LineScreenTest, RecordingTotalsTheColumnsCannotHoldKeepsTheLines) {
    // Lines that each fit but together exceed the header's total columns.
    newInvoice();
    // Each line is 6e11 at 0% VAT, but together they total 1.2e12, which exceeds the header's 999
    // 999 999 999.99.
    for (int t = 1; t <= 2; ++t)
        tdb.exec(QStringLiteral("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA) values (%1, %2, 'X', "
                                "600000000000, 1, 0)")
                     .arg(kTemporary)
                     .arg(t));
    auto f = open();
    f->button("BtnRogzites")->click();
    EXPECT_EQ(prompts.texts(), QStringList{"A számla összege túl nagy, így nem rögzíthető! A legnagyobb megengedett "
                                           "összeg: 999 999 999 999.99"});
    EXPECT_EQ(prompts.asked.value(0).caption, "HIBA!");
    // After the error the screen stays open and keeps both lines, so the user can correct them.
    EXPECT_TRUE(f->isVisible()) << "the line screen stays open";
    EXPECT_NE(f->result(), int(QDialog::Accepted));
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(LineScreenTest, AFinalInvoiceShowsTheNoticeAndANewInvoiceStartsAppending) {
    newInvoice();
    // Header category 2 makes the screen show the notice as soon as it appears.
    header.fieldByName("SZKAT")->setAsInteger(2);
    TFormSzlatet f(ctx.formDB->DB1, header, false);
    // `setStartAppend` must be called before `show` for the screen to open directly in Append
    // mode.
    f.setStartAppend(true);
    f.show();
    settle();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("TÁJÉKOZTATÓ"));
    EXPECT_EQ(prompts.asked[0].text, QString("Azokat a tételeket, amelyek előlegszámlán szerepelnek, negatív összeggel kell "
                                             "felvinni, az előleg számla számát pedig a cikk megnevezésében kell feltünteni."));
    EXPECT_EQ(f.mode(), TFormSzlatet::Mode::Append);
}

} // namespace
