// The exchange-rate step and the dialog "ÁRFOLYAM", driven offscreen on a real header row: the
// date choice, the proposal, the refusals of "&Rendben", the delete question, and the cases in
// which no dialog opens.
#include "../masterdata/MasterDataFixture.h"
#include "InvoiceScreens.h"
#include "TAmountEdit.h"
#include "TFormArfolyam.h"
#include "TUniSQLTable.h"
#include "TdateEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using mdtest::OnModal;

// The fixture inserts SZLAFEJ rows and runs the exchange-rate step on one of them through a
// filtered TUniSQLTable, while a callback drives the dialog.
struct RateDialogTest : mdtest::MasterDataTest {
    TUniSQLTable header;

    /// A header row (as the header screen leaves it before the step).
    void addHeader(int number, const char* currency, QDate issued, QDate supplied, const char* rateDate = "",
                   const char* rate = "0", const char* storno = "0") {
        // `number` fills %1, and the multi-argument arg fills %2–%7 in order. The issue date (%3)
        // is written to both SZLAKELT and SZLAHATI. ARFOLYAM is inserted unquoted, so `rate` must
        // be numeric text; rateDate is stored as written, e.g. "2010.03.01".
        tdb.exec(QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PNEV1, PENZNEM, SZLAKELT, SZLATELJ, SZLAHATI, "
                                "ARFDATUM, ARFOLYAM, STORNOKOD, KAPCSBIZ) values (0, %1, 'Vevő Kft.', '%2', '%3', '%4', "
                                "'%3', '%5', %6, '%7', 0)")
                     .arg(number)
                     .arg(QLatin1String(currency), issued.toString(Qt::ISODate), supplied.toString(Qt::ISODate),
                          QLatin1String(rateDate), QLatin1String(rate), QLatin1String(storno)));
    }

    /// Runs the step on header `number` in edit state; `act` drives the dialog when it opens. The
    /// row is posted afterwards. True when the dialog opened.
    bool step(int number, const std::function<void(TFormArfolyam&)>& act = {}) {
        header.setDatabase(&ctx.formDB->DB1);
        header.Tablename = ctx.formDB->szlafej;
        header.Filter = QStringLiteral("SZLASZAM = %1").arg(number);
        header.Filtered = true;
        header.open();
        // The step writes into the current record, so the row must be in edit state; post() then
        // stores whatever the step wrote.
        header.edit();
        // OnModal calls the lambda once the dialog runs modally; ran() tells whether it ever did.
        OnModal<TFormArfolyam> onDialog([&](TFormArfolyam& d) {
            if (act) act(d);
            // If act left the dialog open, the next question is pre-answered Yes and the dialog is
            // rejected. The modal loop then ends and the test continues.
            if (d.isVisible()) { // a failed expectation must not leave the dialog waiting
                prompts.yes();
                d.reject();
            }
        });
        // In the argument order, the supply date comes before the issue date.
        invoicescreens::exchangeRateStep(nullptr, ctx.formDB->DB1, QStringLiteral("ÁFA számítás árfolyama"), header,
                                         header.fieldByName("PENZNEM")->asString(),
                                         header.fieldByName("SZLATELJ")->asDate(),
                                         header.fieldByName("SZLAKELT")->asDate());
        header.post();
        header.close();
        return onDialog.ran();
    }

    // Returns "ARFOLYAM|ARFDATUM" for the row, or an empty string when no row matches.
    QString stored(int number) {
        return rows(QStringLiteral("select ARFOLYAM, ARFDATUM from SZLAFEJ where SZLASZAM = %1").arg(number)).value(0);
    }

    // Select-all, Backspace, then typing goes through the edit's key handling as a user would,
    // replacing the whole text.
    static void setAmount(TAmountEdit* e, const QString& typed) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, typed);
    }
};

} // namespace

// Invoice 12 in EUR carries 270.45 dated 2010.03.01, and draft -1001 is issued that day. The
// proposal therefore shows 1 unit for 270.45 forints, and F9 accepts it without any question.
TEST_F(RateDialogTest, ProposesTheRateOfAnotherInvoiceAndStoresIt) {
    addHeader(12, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1), "2010.03.01", "270.45");
    addHeader(-1001, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 5));
    QString title, heading, units, forints, dateLabel;
    bool dateEnabled = true, issueChosen = false;
    EXPECT_TRUE(step(-1001, [&](TFormArfolyam& d) {
        title = d.windowTitle();
        heading = d.heading()->text();
        issueChosen = d.issueDateButton()->isChecked();
        dateEnabled = d.dateEdit()->isEnabled();
        // With no stored rate date, the issue date is chosen, and the date is shown read-only.
        EXPECT_EQ(d.dateEdit()->text(), "2010.03.01");
        EXPECT_FALSE(d.amountShown());
        d.proposeButton()->click();
        EXPECT_TRUE(d.amountShown());
        units = d.unitsEdit()->text();
        forints = d.forintsEdit()->text();
        dateLabel = d.dateLabel()->text();
        QTest::keyClick(d.unitsEdit(), Qt::Key_F9);
    }));
    EXPECT_EQ(title, "ÁRFOLYAM");
    EXPECT_EQ(heading, "ÁFA számítás árfolyama");
    EXPECT_TRUE(issueChosen);
    EXPECT_FALSE(dateEnabled);
    EXPECT_EQ(units, "1");
    EXPECT_EQ(forints, "270.45");
    EXPECT_EQ(dateLabel, "2010.03.01");
    EXPECT_EQ(stored(-1001), "270.45|2010.03.01");
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join('\n').toStdString();
}

// JPY is proposed per 100 units: 2.5035 × 100 = 250.35 forints. ARFOLYAM still stores the per-unit
// 2.5035.
TEST_F(RateDialogTest, HundredUnitsOfASmallCurrencyAndTheSupplyDate) {
    addHeader(20, "JPY", QDate(2010, 3, 5), QDate(2010, 3, 5), "2010.03.05", "2.5035");
    addHeader(-1001, "JPY", QDate(2010, 3, 1), QDate(2010, 3, 5));
    QString units, forints;
    EXPECT_TRUE(step(-1001, [&](TFormArfolyam& d) {
        // The supply date 2010.03.05 is the date of invoice 20's rate, so that is the rate
        // proposed.
        d.supplyDateButton()->click();
        EXPECT_EQ(d.dateEdit()->text(), "2010.03.05");
        EXPECT_FALSE(d.dateEdit()->isEnabled());
        d.proposeButton()->click();
        units = d.unitsEdit()->text();
        forints = d.forintsEdit()->text();
        d.rendbenButton()->click();
    }));
    EXPECT_EQ(units, "100");
    EXPECT_EQ(forints, "250.35");
    EXPECT_EQ(stored(-1001), "2.5035|2010.03.05");
}

// Each bad pair is refused with its own message under "HIBÁS KITÖLTÉS!" and the dialog stays open.
// The final 100 units for 39112 forints are stored as 39112 / 100 = 391.12.
TEST_F(RateDialogTest, RendbenRefusesBadUnitsAndForintsAndStaysOpen) {
    addHeader(-1001, "USD", QDate(2010, 3, 1), QDate(2010, 3, 1));
    struct Case {
        QString units;
        QString forints;
        QString message;
    };
    const QList<Case> cases = {
        {"25", "5000", "A darabszámnak tízzel oszthatónak kell lennie!"},
        {"1.5", "300", "A darabszám csak pozitív egész szám lehet!"},
        {"0", "300", "A darabszám csak pozitív egész szám lehet!"},
        {"10", "0", "A forint érték nem lehet nulla vagy negatív!"},
        {"10", "-5", "A forint érték nem lehet nulla vagy negatív!"},
    };
    QStringList openAfter;
    EXPECT_TRUE(step(-1001, [&](TFormArfolyam& d) {
        d.proposeButton()->click();
        EXPECT_EQ(d.forintsEdit()->text(), "0.00"); // no invoice of that currency and date
        for (const Case& c : cases) {
            setAmount(d.unitsEdit(), c.units);
            setAmount(d.forintsEdit(), c.forints);
            d.rendbenButton()->click();
            // Records "1" while the dialog is still visible after the refusal.
            openAfter << QString::number(d.isVisible());
        }
        setAmount(d.unitsEdit(), "100");
        setAmount(d.forintsEdit(), "39112");
        d.rendbenButton()->click();
    }));
    QStringList expected;
    for (const Case& c : cases) expected << c.message;
    EXPECT_EQ(prompts.texts(), expected);
    for (const auto& r : prompts.asked) EXPECT_EQ(r.caption, "HIBÁS KITÖLTÉS!");
    EXPECT_EQ(openAfter, QStringList(cases.size(), "1"));
    EXPECT_EQ(stored(-1001), "391.12|2010.03.01");
}

// The stored rate is dated on the issue date, so the issue button is checked. Escape with No
// pre-answered keeps the dialog open. "No rate" with Yes deletes the rate. The same question,
// defaulting to No, is asked both times, leaving "0|".
TEST_F(RateDialogTest, ClosingWithoutRendbenAsksBeforeTheRateIsDeleted) {
    addHeader(-1001, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1), "2010.03.01", "270.45");
    bool openAfterNo = false;
    EXPECT_TRUE(step(-1001, [&](TFormArfolyam& d) {
        EXPECT_TRUE(d.issueDateButton()->isChecked());
        prompts.no();
        QTest::keyClick(d.proposeButton(), Qt::Key_Escape);
        openAfterNo = d.isVisible();
        prompts.yes();
        d.noRateButton()->click();
    }));
    EXPECT_TRUE(openAfterNo);
    ASSERT_EQ(prompts.asked.size(), 2);
    for (const auto& r : prompts.asked) {
        EXPECT_EQ(r.caption, "FIGYELEM!");
        EXPECT_EQ(r.text, "Biztosan törli az árfolyamot?");
        EXPECT_EQ(r.defaultButton, prompt::Button::No);
        EXPECT_EQ(r.kind, prompt::Kind::Question);
    }
    EXPECT_EQ(stored(-1001), "0|");
}

TEST_F(RateDialogTest, AProposedRateIsNotDroppedWithoutTheQuestion) {
    addHeader(12, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1), "2010.03.01", "270.45");
    addHeader(-1001, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1));
    bool openAfterDefault = false;
    EXPECT_TRUE(step(-1001, [&](TFormArfolyam& d) {
        d.proposeButton()->click();
        d.noRateButton()->click(); // the question's default is No: the dialog stays
        openAfterDefault = d.isVisible();
        // Back returns to the date choice and hides the amount again.
        d.backButton()->click();
        EXPECT_FALSE(d.amountShown());
        d.otherDateButton()->click();
        EXPECT_TRUE(d.dateEdit()->isEnabled());
        // No invoice carries a rate on 2010.03.04, so the proposal is 0.00 and the rate is typed.
        d.dateEdit()->setText("2010.03.04");
        d.proposeButton()->click();
        EXPECT_EQ(d.forintsEdit()->text(), "0.00");
        setAmount(d.forintsEdit(), "272.5");
        d.rendbenButton()->click();
    }));
    EXPECT_TRUE(openAfterDefault);
    EXPECT_EQ(prompts.texts(), QStringList{"Biztosan törli az árfolyamot?"});
    EXPECT_EQ(stored(-1001), "272.5|2010.03.04");
}

// With no stored or proposed rate there is nothing to lose, so the dialog closes without asking.
TEST_F(RateDialogTest, NoRateWithoutOneClosesWithoutAQuestion) {
    addHeader(-1001, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1));
    EXPECT_TRUE(step(-1001, [&](TFormArfolyam& d) { d.noRateButton()->click(); }));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(stored(-1001), "0|");
}

// The stored ARFDATUM selects the radio button: the issue date picks "Számla kelte", and the
// supply date picks "Teljesítés kelte". Any other date picks "Egyéb" with an editable field
// showing it. An empty date falls back to the issue date.
TEST_F(RateDialogTest, TheStoredRateDateSelectsTheChoice) {
    struct Case {
        const char* rateDate;
        const char* chosen;
        bool dateEnabled;
        const char* dateText;
    };
    const Case cases[] = {
        {"2010.03.01", "Számla kelte", false, "2010.03.01"},
        {"2010.03.05", "Teljesítés kelte", false, "2010.03.05"},
        {"2010.02.26", "Egyéb", true, "2010.02.26"},
        {"", "Számla kelte", false, "2010.03.01"},
    };
    // Each case gets its own header, with numbers counting down from -1001.
    int number = -1001;
    for (const Case& c : cases) {
        addHeader(number, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 5), c.rateDate, "0");
        QString chosen, dateText;
        // Starts as the opposite of the expectation, so the check fails if the callback never ran.
        bool enabled = !c.dateEnabled;
        EXPECT_TRUE(step(number, [&](TFormArfolyam& d) {
            for (QRadioButton* b : {d.issueDateButton(), d.supplyDateButton(), d.otherDateButton()})
                if (b->isChecked()) chosen = b->text();
            enabled = d.dateEdit()->isEnabled();
            dateText = d.dateEdit()->text();
            d.noRateButton()->click();
        }));
        EXPECT_EQ(chosen, QString::fromUtf8(c.chosen)) << c.rateDate;
        EXPECT_EQ(enabled, c.dateEnabled) << c.rateDate;
        EXPECT_EQ(dateText, QString::fromLatin1(c.dateText)) << c.rateDate;
        --number;
    }
}

// Invoice 30 is a storno whose rate date, 2010.02.27, matches neither of its dates, so the issue
// date is clicked explicitly. The proposal is its own 265.30, labelled as a storno, not invoice
// 12's 270.45. The stored date becomes the chosen 2010.03.01.
TEST_F(RateDialogTest, OlderStornoInvoiceProposesItsOwnRate) {
    addHeader(12, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1), "2010.03.01", "270.45");
    addHeader(30, "EUR", QDate(2010, 3, 1), QDate(2010, 3, 1), "2010.02.27", "265.3", "1");
    QString label, forints;
    EXPECT_TRUE(step(30, [&](TFormArfolyam& d) {
        d.issueDateButton()->click();
        d.proposeButton()->click();
        label = d.dateLabel()->text();
        forints = d.forintsEdit()->text();
        d.rendbenButton()->click();
    }));
    EXPECT_EQ(label, "STORNOZÓ számla");
    EXPECT_EQ(forints, "265.30");
    EXPECT_EQ(stored(30), "265.3|2010.03.01");
}

// No dialog opens in these cases. An issue date before 2008, HUF, a lowercase "ft " with a
// trailing space, or FTAFAKELL "N" clears the rate to "0|". Storno code "3" keeps 270.45 dated
// 2010.03.01.
TEST_F(RateDialogTest, NoDialogWhereTheRateIsClearedOrKept) {
    struct Case {
        const char* currency;
        QDate issued;
        const char* storno;
        const char* ftafakell;
        const char* expected;
    };
    const Case cases[] = {
        {"EUR", QDate(2007, 12, 31), "0", "I", "0|"},          // before 2008: cleared, no question
        {"HUF", QDate(2010, 3, 1), "0", "I", "0|"},
        {"ft ", QDate(2010, 3, 1), "0", "I", "0|"},
        {"EUR", QDate(2010, 3, 1), "0", "N", "0|"},
        {"EUR", QDate(2010, 3, 1), "3", "I", "270.45|2010.03.01"}, // storno keeps the cancelled one's rate
    };
    int number = -1001;
    for (const Case& c : cases) {
        // The setting is shared across iterations, so each case sets its own value.
        ctx.ini.FTAFAKELL = QString::fromLatin1(c.ftafakell);
        addHeader(number, c.currency, c.issued, c.issued, "2010.03.01", "270.45", c.storno);
        // No act is given; false means the dialog never opened.
        EXPECT_FALSE(step(number)) << c.currency;
        EXPECT_EQ(stored(number), QString::fromLatin1(c.expected)) << c.currency << " " << c.storno;
        --number;
    }
    EXPECT_TRUE(prompts.asked.isEmpty());
}
