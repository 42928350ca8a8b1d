// The invoice header screens driven offscreen against the real server: the closing checks with
// their messages, partner copying and the due date, the first invoice's currency question, the
// deduction record, leaving without OK, the view mode and the extended screen's packed texts.
#include "InvoiceScreenFixture.h"
#include "TAmountEdit.h"
#include "TFormPartBr.h"
#include "TFormSzlafej.h"
#include "TFormSzlafejSp.h"
#include "TFormSzlatet.h"
#include "TdateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace invtest;
using mdtest::OnModal;

namespace {

// Options default to entering a new invoice. The view test replaces them wholesale, and the
// leaving test toggles cancelDisabled.
struct HeaderScreenTest : InvoiceScreenTest {
    invoicescreens::HeaderOptions options;

    HeaderScreenTest() { options.newInvoice = true; }

    /// An invoice already saved, so that the first-invoice question is not asked.
    void addSavedInvoice(int number = 5) {
        // The header is saved with SZLAJEL 0, HUF and storno code "0", so it is an ordinary
        // invoice for the screens' checks.
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, FIZMOD, SZKAT, PENZNEM, STORNOKOD) "
                                "values (0, %1, 'Régi', 0, 0, 'HUF', '0')")
                     .arg(number));
    }
    // MFIZHAT is the payment term in days. From the fixed date 2026-03-02, 15 days gives
    // 2026-03-17, 30 gives 2026-04-01 and 8 gives 2026-03-10.
    void addPartner(const QString& code, int days) {
        tdb.exec(QStringLiteral("insert into PARTNER (PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, BANK, MFIZHAT, RELACIO, EUADOSZ) "
                                "values ('%1', 'Név %1', 'Folyt %1', '1111', 'Budapest', 'Fő utca 1', '12345678-1-42', "
                                "'11111111-22222222', %2, 0, 'HU12345678')")
                     .arg(code)
                     .arg(days));
    }
    template <class Screen = TFormSzlafej>
    std::unique_ptr<Screen> open() {
        // The screen works on the fixture's own header and deduction tables, so what it writes is
        // read back from them.
        auto s = std::make_unique<Screen>(ctx.formDB->DB1, header, deductions, options);
        s->show();
        // Showing queues events, and settling lets them run before the test touches the widgets.
        settle();
        return s;
    }
};

// Each case rewrites the company settings file with KPONLYNOW, then starts a fresh row and screen.
// When both the name and a date fail, both messages appear in order. A cash invoice (method 1)
// with "I" must carry the fixed date 2026-03-02 as its issue and due dates.
TEST_F(HeaderScreenTest, ClosingChecksRefuseWithTheirMessages) {
    addSavedInvoice();
    struct Case {
        bool extended;
        QString name, issue, supply, due;
        int method;
        QString kponlynow;
        QStringList messages;
    };
    const Case cases[] = {
        {false, "", "2026.03.02", "2026.03.02", "2026.03.02", 0, "N", {"Nevet kötelező megadni!"}},
        {false, "Vevő", "1994.12.31", "2026.03.02", "2026.03.02", 0, "N", {"A dátum nem lehet kisebb, mint 1995!"}},
        {false, "Vevő", "2026.03.02", "", "2026.03.02", 0, "N", {"A dátum nem lehet kisebb, mint 1995!"}},
        {false, "", "1990.01.01", "2026.03.02", "2026.03.02", 0, "N",
         {"Nevet kötelező megadni!", "A dátum nem lehet kisebb, mint 1995!"}},
        {true, "Vevő", "2026.03.02", "2026.03.02", "2026.03.01", 0, "N", {"Fiz hat.idő kisebb a számla kelténél!"}},
        {false, "Vevő", "2026.03.01", "2026.03.02", "2026.03.02", 1, "I",
         {"Készpénzes számla esetén a dátum csak a mai nap lehet!"}},
        {false, "Vevő", "2026.03.02", "2026.03.02", "2026.03.03", 1, "I",
         {"Készpénzes számla esetén a dátum csak a mai nap lehet!"}},
    };
    for (const Case& c : cases) {
        mdtest::writeFile(ctx.companyFolder + "/BLV.INI", "[INI]\r\nKPONLYNOW=" + c.kponlynow.toLatin1() + "\r\n");
        // The previous case's unposted insert must be cancelled before newInvoice appends another
        // row.
        if (header.active()) {
            header.cancel();
            header.close();
        }
        newInvoice();
        // Prompts from earlier cases are cleared so that each case compares only its own messages.
        prompts.asked.clear();
        std::unique_ptr<HeaderScreen> s;
        if (c.extended) s = open<TFormSzlafejSp>();
        else s = open<TFormSzlafej>();
        s->name1()->setText(c.name);
        s->methodBox()->setCurrentIndex(c.method);
        s->issueDate()->setText(c.issue);
        s->supplyDate()->setText(c.supply);
        s->dueDate()->setText(c.due);
        // A refused confirm returns false and leaves the dialog open for correction.
        EXPECT_FALSE(s->confirm());
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(prompts.texts(), c.messages) << c.name.toStdString() << " " << c.issue.toStdString();
        // Every closing-check message carries the same caption.
        for (const auto& r : prompts.asked) EXPECT_EQ(r.caption, QString("Hibás kitöltés"));
        // Nothing written into the row.
        EXPECT_EQ(header.fieldByName("PNEV1")->asString(), QString());
        // The screen is rejected so that the next case starts with no dialog open.
        s->reject();
    }
}

// Moving method 1's first number to 500000 gives it another range than method 0, which holds
// invoice 5. Editing that invoice under method 1 is then refused.
TEST_F(HeaderScreenTest, AnExistingInvoiceKeepsAPaymentMethodOfItsRange) {
    ctx.ini.firstNumbers[1] = "500000";
    ctx.ini.computeNumberRanges();
    addSavedInvoice(5);
    header.open();
    header.first();
    header.edit();
    auto s = open();
    // The row is in edit state, so the title is the one for modification, though options still say
    // a new invoice.
    EXPECT_EQ(s->windowTitle(), QString("Számla tervezet módositása"));
    s->methodBox()->setCurrentIndex(1);
    EXPECT_FALSE(s->confirm());
    EXPECT_EQ(prompts.texts(), QStringList{"A megadott fizetési módhoz más szla.szám tartomány tartozik, adjon meg olyan fizetési "
                                           "módot amelyik megfelel a jelenlegi számlaszámnak!"});
    EXPECT_EQ(prompts.asked[0].caption, QString("HIBA!"));
    prompts.asked.clear();
    // After the method is put back, the empty currency is the only remaining error.
    s->currencyBox()->setEditText("");
    s->methodBox()->setCurrentIndex(0);
    EXPECT_FALSE(s->confirm());
    EXPECT_EQ(prompts.texts(), QStringList{"Pénznem nem lehet üres!"});
}

TEST_F(HeaderScreenTest, APartnerIsCopiedWithItsDueDate) {
    addPartner("P1", 15);
    addPartner("P2", 30);
    newInvoice();
    auto s = open();
    EXPECT_EQ(s->windowTitle(), QString("Számla/Tervezet felvitele"));
    s->partnerCode()->setFocus();
    // Typing the code and leaving the field with Tab copies the partner.
    QTest::keyClicks(s->partnerCode(), "P1");
    QTest::keyClick(s->partnerCode(), Qt::Key_Tab);
    EXPECT_EQ(s->name1()->text(), QString("Név P1"));
    EXPECT_EQ(s->name2()->text(), QString("Folyt P1"));
    EXPECT_EQ(s->postalCode()->text(), QString("1111"));
    EXPECT_EQ(s->town()->text(), QString("Budapest"));
    EXPECT_EQ(s->address()->text(), QString("Fő utca 1"));
    EXPECT_EQ(s->taxNumber()->text(), QString("12345678-1-42"));
    EXPECT_EQ(s->euTaxNumber()->text(), QString("HU12345678"));
    EXPECT_EQ(s->bank()->text(), QString("11111111-22222222"));
    // The due date is the fixed issue date plus P1's 15 days.
    EXPECT_EQ(s->dueDate()->value(), QDate(2026, 3, 17));

    // Cash: the due date becomes the issue date and a partner no longer moves it.
    s->methodBox()->setCurrentIndex(1);
    EXPECT_EQ(s->dueDate()->value(), QDate(2026, 3, 2));
    s->partnerCode()->setFocus();
    s->partnerCode()->selectAll();
    QTest::keyClicks(s->partnerCode(), "P2");
    QTest::keyClick(s->partnerCode(), Qt::Key_Tab);
    EXPECT_EQ(s->name1()->text(), QString("Név P2"));
    EXPECT_EQ(s->dueDate()->value(), QDate(2026, 3, 2));

    // The Down key opens the partner browser for choosing.
    s->methodBox()->setCurrentIndex(0);
    bool chooseMode = false;
    // When the browser opens modally, the handler records its mode and chooses its first row,
    // which the expectations show is P1.
    OnModal<TFormPartBr> onBrowser([&](TFormPartBr& b) {
        chooseMode = b.chooseMode();
        b.table().first();
        b.choose();
    });
    s->partnerCode()->setFocus();
    QTest::keyClick(s->partnerCode(), Qt::Key_Down);
    EXPECT_TRUE(onBrowser.ran());
    EXPECT_TRUE(chooseMode);
    // Choosing in the browser copies the partner the same way as typing, due date included, since
    // method 0 is back.
    EXPECT_EQ(s->name1()->text(), QString("Név P1"));
    EXPECT_EQ(s->dueDate()->value(), QDate(2026, 3, 17));
}

TEST_F(HeaderScreenTest, ConfirmingFromThePartnerCodeSavesThePartnerOfTheTypedCode) {
    addSavedInvoice();
    addPartner("P1", 15);
    tdb.exec("insert into PARTNER (PKOD, PNEV1, PNEV2, IRSZ, VAROS, CIM, ADOSZ, BANK, MFIZHAT, RELACIO, EUADOSZ) values "
             "('P2', 'Második Bt.', '', '6720', 'Szeged', 'Kárász utca 2', '87654321-2-06', '', 30, 0, '')");
    tdb.exec("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA) values (-1000, 1, 'X', 200, 2, 25)");
    // The enter style is process-wide, so it is saved here and restored after the loop.
    const int style = BaseDialog::enterStyle();
    // F9 in either handling style, ENTER where it confirms (style 2).
    for (const auto& [key, enterStyle] : {std::pair{Qt::Key_F9, 1}, std::pair{Qt::Key_F9, 2}, std::pair{Qt::Key_Return, 2}}) {
        SCOPED_TRACE(QTest::toString(QKeySequence(key)) + std::string(" in style ") + std::to_string(enterStyle));
        BaseDialog::setEnterStyle(enterStyle);
        if (header.active()) {
            header.cancel();
            header.close();
        }
        newInvoice();
        auto s = open();
        // P1 is copied first, so the saved fields prove that confirming takes the typed but not
        // yet left code P2.
        s->copyPartner("P1");
        s->partnerCode()->setFocus();
        s->partnerCode()->selectAll();
        QTest::keyClicks(s->partnerCode(), "P2");
        // The line screen opens on confirm. Escape drops its new empty line, then saving returns
        // to the header.
        OnModal<TFormSzlatet> onLines([](TFormSzlatet& f) {
            QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
            f.button("BtnRogzites")->click();
        });
        QTest::keyClick(s->partnerCode(), key);
        EXPECT_TRUE(onLines.ran());
        EXPECT_FALSE(s->isVisible());
        QStringList saved;
        for (const char* f : {"PKOD", "PNEV1", "IRSZ", "VAROS", "CIM", "ADOSZ"}) saved << header.fieldByName(f)->asString();
        EXPECT_EQ(saved, (QStringList{"P2", "Második Bt.", "6720", "Szeged", "Kárász utca 2", "87654321-2-06"}));
        // 2026-03-02 plus 30 days.
        EXPECT_EQ(header.fieldByName("SZLAHATI")->asDate(), QDate(2026, 4, 1)); // P2's 30 days
    }
    BaseDialog::setEnterStyle(style);
}

TEST_F(HeaderScreenTest, KponlynowIsReadInAnySpelling) {
    addSavedInvoice();
    QFile::remove(ctx.companyFolder + "/BLV.INI");
    // The lowercase file name, the "[Ini]" section, the spaced key and the value "i" are all still
    // read as cash-only-today.
    mdtest::writeFile(ctx.companyFolder + "/Blv.ini", "[Ini]\r\nKpOnlyNow = i\r\n");
    newInvoice(QDate(2026, 3, 1));
    auto s = open();
    s->name1()->setText("Vevő");
    s->methodBox()->setCurrentIndex(1);
    // The issue date is a day before the fixed date, so the cash check refuses.
    EXPECT_FALSE(s->confirm());
    EXPECT_EQ(prompts.texts(), QStringList{"Készpénzes számla esetén a dátum csak a mai nap lehet!"});
}

TEST_F(HeaderScreenTest, ANewInvoiceSavedClosedGetsItsLinesTypedFirst) {
    addSavedInvoice();
    addPartner("P1", 8);
    addArticle("A1", 100, 27);
    newInvoice();
    auto s = open<TFormSzlafejSp>();
    s->copyPartner("P1");
    // Index 1 saves the invoice closed, and a closed new invoice opens its line screen in append
    // mode first.
    s->stateBox()->setCurrentIndex(1); // "Számla/Closed"
    bool editable = false;
    OnModal<TFormSzlatet> onLines([&](TFormSzlatet& f) {
        editable = f.editable() && f.mode() == TFormSzlatet::Mode::Append;
        QTest::keyClicks(f.articleEdit(), "A1");
        QTest::keyClick(f.articleEdit(), Qt::Key_Tab);
        // OK saves the typed line and starts another, which Escape then drops before saving.
        f.button("BitBtnOK")->click(); // the line is saved, the next one started
        QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
        f.button("BtnRogzites")->click();
    });
    EXPECT_TRUE(s->confirm());
    EXPECT_TRUE(onLines.ran());
    EXPECT_TRUE(editable);
    EXPECT_EQ(lines(), QStringList{"1:A1"});
    EXPECT_EQ(header.fieldByName("SZLAJEL")->asInteger(), 1); // saved as chosen
    // Article A1 at 100 with 27 percent VAT gives a gross of 127.
    EXPECT_DOUBLE_EQ(header.fieldByName("SZBRUTTO")->asFloat(), 127);
}

// The header table is empty here, so confirming asks about the first invoice's currency with No as
// the default. Answering no stops the confirm before the deduction is written.
TEST_F(HeaderScreenTest, TheFirstInvoiceAsksForItsCurrency) {
    newInvoice();
    auto s = open();
    s->name1()->setText("");
    s->currencyBox()->setEditText("EUR");
    // The prompt is scripted to answer no.
    prompts.no();
    EXPECT_FALSE(s->confirm());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("ELSŐ SZÁMLA FELVITEL!"));
    EXPECT_EQ(prompts.asked[0].text, QString("Az adatbázisba rögzíteni kívánt első számla pénzneme: EUR\r\n\r\nKívánja folytatni "
                                             "a számla rögzítését a megadott pénznemmel?"));
    EXPECT_EQ(prompts.asked[0].defaultButton, prompt::Button::No);
    EXPECT_EQ(tdb.scalar("select count(*) from Levonas"), QString("0"));

    // With an invoice in the table it is not asked; the deduction is posted under the header's
    // number before the closing checks.
    addSavedInvoice();
    prompts.asked.clear();
    s->deductionBox()->setChecked(true);
    s->deductionText()->setText("Előleg");
    s->deductionAmount()->setValue(1000);
    EXPECT_FALSE(s->confirm());
    EXPECT_EQ(prompts.texts(), QStringList{"Nevet kötelező megadni!"});
    // The deduction goes in with SORSZAM 0, and the name check still refuses afterwards.
    EXPECT_EQ(rows("select SZLASZAM, SORSZAM, SZOVEG, OSSZEG from Levonas"), QStringList{"-1000|0|Előleg|1000"});
}

TEST_F(HeaderScreenTest, LeavingANewInvoiceRemovesWhatItWroteUnlessLeavingIsRefused) {
    addSavedInvoice();
    newInvoice();
    // The rows and deduction of invoice 5 must survive, while those under -1000 belong to the
    // invoice being left.
    tdb.exec("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ) values (-1000, 1, 'X'), (5, 1, 'Y')");
    tdb.exec("insert into Levonas (SZLASZAM, SORSZAM, SZOVEG, OSSZEG) values (5, 0, 'marad', 1)");
    options.cancelDisabled = true;
    {
        auto s = open();
        s->name1()->setText("");
        s->confirm();  // posts the deduction under -1000
        prompts.asked.clear();
        EXPECT_FALSE(s->megsemButton()->isEnabled()); // leaving is refused: the button does not offer it
        QTest::keyClick(s->name1(), Qt::Key_Escape);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(prompts.texts(), QStringList{"Rögzités nélkül nem lehet kilépni!"});
        EXPECT_EQ(prompts.asked.value(0).caption, QString("FIGYELEM!"));
        EXPECT_EQ(tdb.scalar("select count(*) from SZLATET where SZLASZAM = -1000"), QString("1"));
    }
    // With leaving allowed, Mégsem deletes the lines and the deduction under the temporary number,
    // but not those of invoice 5.
    options.cancelDisabled = false;
    auto s = open();
    EXPECT_TRUE(s->megsemButton()->isEnabled());
    s->megsemButton()->click();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(rows("select SZLASZAM from SZLATET"), QStringList{"5"});
    EXPECT_EQ(rows("select SZLASZAM, SZOVEG from Levonas"), QStringList{"5|marad"});
}

TEST_F(HeaderScreenTest, ConfirmingRunsTheLineScreenAndTotalsButPostsNoHeader) {
    addSavedInvoice();
    addPartner("P1", 8);
    newInvoice();
    // Two units at 200 with 25 percent VAT: net 400, gross 500.
    tdb.exec("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA) values (-1000, 1, 'X', 200, 2, 25)");
    auto s = open();
    EXPECT_EQ(s->rendbenButton()->text(), QString(" &Rendben"));
    s->copyPartner("P1");
    s->categoryBox()->setCurrentIndex(0);
    bool appended = false;
    OnModal<TFormSzlatet> onLines([&](TFormSzlatet& f) {
        appended = f.mode() == TFormSzlatet::Mode::Append;
        QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
        f.button("BtnRogzites")->click();
    });
    EXPECT_TRUE(s->confirm());
    EXPECT_TRUE(onLines.ran());
    EXPECT_TRUE(appended);
    // The header stays in insert state and unposted; only the fields and totals are written into
    // the row.
    EXPECT_EQ(header.state(), DatasetState::Insert);
    EXPECT_EQ(tdb.scalar("select count(*) from SZLAFEJ where SZLASZAM = -1000"), QString("0"));
    EXPECT_EQ(header.fieldByName("PNEV1")->asString(), QString("Név P1"));
    // 2026-03-02 plus P1's 8 days.
    EXPECT_EQ(header.fieldByName("SZLAHATI")->asDate(), QDate(2026, 3, 10));
    EXPECT_EQ(header.fieldByName("JOVAIRAS")->asString(), QString("F"));
    EXPECT_DOUBLE_EQ(header.fieldByName("SZNETTO")->asFloat(), 400);
    EXPECT_DOUBLE_EQ(header.fieldByName("SZBRUTTO")->asFloat(), 500);
}

TEST_F(HeaderScreenTest, TheViewModeShowsEverythingDisabledWithItsBar) {
    addSavedInvoice();
    // Storno code "2" with KAPCSBIZ 77 makes the view name 77 as the storno invoice.
    tdb.exec("update SZLAFEJ set STORNOKOD = '2', KAPCSBIZ = 77, SZLAJEL = 1");
    // Resetting the options drops newInvoice, so the screen opens the current row for viewing
    // only.
    options = {};
    options.view = true;
    header.open();
    header.first();
    auto s = open();
    EXPECT_EQ(s->windowTitle(), QString("Számla/Tervezet lekérdezése"));
    EXPECT_FALSE(s->name1()->isEnabled());
    EXPECT_FALSE(s->issueDate()->isEnabled());
    EXPECT_FALSE(s->deductionBox()->isEnabled());
    EXPECT_EQ(s->stornoCaption()->text(), QString("Ezt a számlát a(z) 77 számú számla stornózza."));
    ASSERT_NE(s->linesButton(), nullptr);
    EXPECT_EQ(s->linesButton()->text(), QString("&Tételsorok"));
    EXPECT_EQ(s->exitButton()->text(), QString("&Kilépés"));
    bool viewOnly = false;
    OnModal<TFormSzlatet> onLines([&](TFormSzlatet& f) {
        // The lines opened from the view screen allow no adding and no editing.
        viewOnly = !f.button("BtnHozzair")->isEnabled() && !f.editable();
        f.reject();
    });
    s->linesButton()->click();
    EXPECT_TRUE(onLines.ran());
    EXPECT_TRUE(viewOnly);
    s->exitButton()->click();
    EXPECT_FALSE(s->isVisible());
}

TEST_F(HeaderScreenTest, TheStornoMarkAndTheCurrencyFile) {
    addSavedInvoice();
    newInvoice();
    // With the currency file gone, the screen writes the four defaults back, one per CRLF-ended
    // line.
    QFile::remove(home.filePath("Penzek.ini"));
    auto s = open();
    QStringList currencies;
    for (int i = 0; i < s->currencyBox()->count(); ++i) currencies << s->currencyBox()->itemText(i);
    EXPECT_EQ(currencies, (QStringList{"HUF", "EUR", "DEM", "USD"}));
    EXPECT_EQ(mdtest::readFile(home.filePath("Penzek.ini")), QByteArray("HUF\r\nEUR\r\nDEM\r\nUSD\r\n"));
    // Ticking the storno mark shows one warning and leaves the box checked.
    s->creditBox()->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("FIGYLEM!"));
    EXPECT_TRUE(prompts.asked[0].text.startsWith("A \"STORNOZÓ\" jelzés manuális beállítására"));
    EXPECT_TRUE(s->creditBox()->isChecked());
    // An advance invoice has no deduction.
    s->categoryBox()->setCurrentIndex(1);
    EXPECT_FALSE(s->deductionBox()->isEnabled());
    EXPECT_FALSE(s->deductionBox()->isChecked());
}

TEST_F(HeaderScreenTest, TotalsTooLargeForTheColumnsKeepTheExtendedScreenOpenWithoutWriting) {
    // The extended screen goes on when its line screen is left without OK: its totals are
    // checked before the row is written.
    addSavedInvoice();
    newInvoice();
    // 900000000000 at 27 percent gives a gross of 1143000000000, above the largest total,
    // 999999999999.99.
    tdb.exec("insert into SZLATET (SZLASZAM, TETEL, CIKKSZ, EGYSAR, MENNYIS, AFA) values (-1000, 1, 'X', 900000000000, 1, 27)");
    int saves = 0;
    // The save callback counts calls, so a zero count shows that nothing was written.
    options.save = [&saves] {
        ++saves;
        return true;
    };
    auto s = open<TFormSzlafejSp>();
    s->name1()->setText("Nagy Kft.");
    OnModal<TFormSzlatet> onLines([](TFormSzlatet& f) {
        // The handler escapes only a line screen in append mode, then leaves with BtnVissza rather
        // than OK.
        if (f.mode() == TFormSzlatet::Mode::Append) QTest::keyClick(f.articleEdit(), Qt::Key_Escape);
        f.button("BtnVissza")->click();
    });
    EXPECT_FALSE(s->confirm());
    EXPECT_TRUE(onLines.ran());
    // The size-limit message is the last prompt, so earlier prompts do not matter.
    EXPECT_EQ(prompts.texts().value(prompts.asked.size() - 1), QString("A számla összege túl nagy, így nem rögzíthető! A legnagyobb megengedett "
                                              "összeg: 999 999 999 999.99"));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->name1()->text(), QString("Nagy Kft."));
}

TEST_F(HeaderScreenTest, TheExtendedScreenPacksItsShippingTexts) {
    newInvoice();
    // KOZL1 holds three 20-character fields, and MEGJ1 holds two 30-character fields whose second
    // is the destination.
    header.fieldByName("KOZL1")->setAsString(QString("POS1").leftJustified(20) + QString("REF2").leftJustified(20) + "QTY3");
    header.fieldByName("MEGJ1")->setAsString(QString("Hamburg").leftJustified(30) + "Budapest");
    auto s = open<TFormSzlafejSp>();
    EXPECT_EQ(s->windowTitle(), QString("Számla/Tervezet felvitele"));
    EXPECT_TRUE(s->stateBox()->isVisible());
    EXPECT_EQ(s->stateBox()->itemText(1), QString("Számla/Closed"));
    EXPECT_EQ(s->shippingText(TFormSzlafejSp::Position)->text(), QString("POS1"));
    EXPECT_EQ(s->shippingText(TFormSzlafejSp::YourReference)->text(), QString("REF2"));
    EXPECT_EQ(s->shippingText(TFormSzlafejSp::Quantity)->text(), QString("QTY3"));
    EXPECT_EQ(s->shippingText(TFormSzlafejSp::Destination)->text(), QString("Budapest"));
    // Texts 0 to 2 pack into KOZL1, text 3 fills KOZL2's 60 characters, and texts 5 and 6 pack
    // into MEGJ1.
    QStringList texts{"P", "R", "Q", "Áru", "CONT1", "From", "To"};
    EXPECT_EQ(TFormSzlafejSp::pack(texts, "KOZL1"), QString("P").leftJustified(20) + QString("R").leftJustified(20) +
                                                         QString("Q").leftJustified(20));
    EXPECT_EQ(TFormSzlafejSp::pack(texts, "KOZL2"), QString("Áru").leftJustified(60));
    EXPECT_EQ(TFormSzlafejSp::pack(texts, "MEGJ1"), QString("From").leftJustified(30) + QString("To").leftJustified(30));
}

} // namespace
