// The print dialog "Nyomtatás" driven offscreen: the rules between copies, printer box and e-mail
// copy, the checks of the PDF name before it closes, the language check, and the wait between
// copies that keeps the windows working.
#include "IniFile.h"
#include "PrintWait.h"
#include "Scripted.h"
#include "TFormNyomtat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary home: the program folder is the temporary directory itself and
// the company folder is its "blvceg" subfolder. `prompts` keeps every message the dialog raises in
// `asked` and replies with the answers queued by `answer()`.
struct PrintDialogTest : ::testing::Test {
    QTemporaryDir home;
    QString programFolder = home.path();
    QString companyFolder = home.filePath(QStringLiteral("blvceg"));
    testsupport::ScriptedPrompts prompts;
    std::unique_ptr<TFormNyomtat> dialog;

    // The company folder is made before the dialog is built because the dialog is given that
    // folder. The first language, MAGYAR, is the one the dialog reports when nobody picks another.
    PrintDialogTest() {
        QDir().mkpath(companyFolder);
        dialog = std::make_unique<TFormNyomtat>(QStringList{QStringLiteral("MAGYAR"), QStringLiteral("ANGOL")},
                                                programFolder, companyFolder);
    }

    /// A final invoice printed `printed` times before (0: never), `copies` proposed.
    TFormNyomtat::Setup setup(int printed, int copies, bool final = true, int method = 2) {
        // The printer box is locked only for a final invoice that was never printed, and only then
        // must at least one copy print. For example, setup(0, 2) gives a locked box with a minimum
        // of 1, and setup(2, 1, true, 4) gives an open box with a minimum of 0.
        TFormNyomtat::Setup s;
        s.plan.number = 77;
        s.plan.method = method;
        s.plan.final = final;
        s.plan.copies = copies;
        s.plan.printed = printed;
        s.plan.printerTicked = true;
        s.plan.printerEnabled = printed > 0 || !final;
        s.plan.copiesMinimum = (printed == 0 && final) ? 1 : 0;
        s.plan.pdfName = QStringLiteral("SZLA77.pdf");
        s.plainPrinter = QStringLiteral("Sima");
        s.chequePrinter = QStringLiteral("Csekk");
        return s;
    }
    // One dialog object is reused for every open. `prepare` must run before `show`, and the event
    // pass lets visibility and enabled states settle before the checks read them.
    void open(const TFormNyomtat::Setup& s) {
        dialog->prepare(s);
        dialog->show();
        QApplication::processEvents();
    }
};

TEST_F(PrintDialogTest, CopiesPrinterAndEmailCopyFollowEachOther) {
    // First print of a final invoice: printed on paper, at least one copy.
    open(setup(0, 2));
    EXPECT_TRUE(dialog->printerBox()->isChecked());
    EXPECT_FALSE(dialog->printerBox()->isEnabled());
    EXPECT_EQ(dialog->copiesSpin()->minimum(), 1);
    // The e-mail copy is counted among all copies, printed ones included. With nothing printed
    // before, the first new copy is 1, and the default is the last copy to print (0 + 2 = 2).
    EXPECT_EQ(dialog->emailSpin()->minimum(), 1);
    EXPECT_EQ(dialog->emailSpin()->value(), 2);
    EXPECT_FALSE(dialog->chequeNameLabel()->isVisible());
    EXPECT_EQ(dialog->printerNameLabel()->text(), "Sima");
    dialog->copiesSpin()->setValue(3);
    // The maximum is one above printed plus copies (0 + 3 + 1 = 4). The value follows to the new
    // last copy, 3.
    EXPECT_EQ(dialog->emailSpin()->maximum(), 4);
    EXPECT_EQ(dialog->emailSpin()->value(), 3);
    // The e-mail spin never rests on its maximum.
    dialog->emailSpin()->setValue(4);
    // Setting 4 is pulled back to 3.
    EXPECT_EQ(dialog->emailSpin()->value(), 3);
    dialog->reject();

    // Printed twice before (postal cheque): 0 copies unticks the printer; the e-mail copy is the
    // copy as it stands.
    open(setup(2, 1, true, 4));
    EXPECT_TRUE(dialog->printerBox()->isEnabled());
    EXPECT_TRUE(dialog->chequeNameLabel()->isVisible());
    // Two copies are already printed, so the first new copy is number 3, which is the lowest the
    // e-mail copy may be while printing.
    EXPECT_EQ(dialog->emailSpin()->minimum(), 3);
    dialog->copiesSpin()->setValue(0);
    EXPECT_FALSE(dialog->printerBox()->isChecked());
    EXPECT_FALSE(dialog->copiesSpin()->isEnabled());
    // With no copies to print, the range drops to the copy already printed: the minimum is 2, and
    // the maximum is 2 + 0 + 1 = 3.
    EXPECT_EQ(dialog->emailSpin()->minimum(), 2);
    EXPECT_EQ(dialog->emailSpin()->maximum(), 3);
    EXPECT_EQ(dialog->emailSpin()->value(), 2);
    // Ticked again: at least one copy, the e-mail copy after the printed ones.
    dialog->printerBox()->click();
    EXPECT_TRUE(dialog->copiesSpin()->isEnabled());
    // Re-ticking the printer after it went to 0 copies raises the copies to 1.
    EXPECT_EQ(dialog->copiesSpin()->value(), 1);
    EXPECT_EQ(dialog->emailSpin()->minimum(), 3);

    // Without the printer, one copy is rendered for the e-mail; with neither, none.
    dialog->printerBox()->click();
    // The printer is unticked again before the e-mail box is ticked. The accepted choice then
    // renders a single copy only for the e-mail, in the default language.
    dialog->emailBox()->click();
    EXPECT_TRUE(dialog->emailSpin()->isVisible());
    dialog->rendbenButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    printing::PrintChoice c = dialog->choice();
    EXPECT_FALSE(c.toPrinter);
    EXPECT_TRUE(c.email);
    EXPECT_EQ(c.copies, 1);
    EXPECT_EQ(c.language, "MAGYAR");
}

TEST_F(PrintDialogTest, PdfNameIsCheckedBeforeTheDialogCloses) {
    const QString folder = home.filePath(QStringLiteral("pdf"));
    QDir().mkpath(folder);
    // The file gets some content so that it really exists and the overwrite question is triggered.
    const QString existing = folder + QStringLiteral("/SZLA77.pdf");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    // The "nincs" folder is never created, so the folder check fails first. Its message names the
    // folder with a trailing slash.
    const QString missing = home.filePath(QStringLiteral("nincs/SZLA77.pdf"));
    struct Case {
        const char* name;
        QString pdfName;
        QList<prompt::Button> answers;
        QString caption;
        QString text;
        bool closes;
    };
    // The second case pads the path with spaces: the name is trimmed before the check, and the
    // stored path is the trimmed one. An answer of No leaves the dialog open; Yes closes it.
    const QList<Case> cases = {
        {"missing folder", missing, {}, "HIBA!",
         "A PDF állomány mentési könyvtára nem elérhető: \"" + home.filePath(QStringLiteral("nincs/")) + "\"", false},
        {"existing file, keep it", " " + existing + " ", {prompt::Button::No}, "HIBA!",
         "A megadott PDF állomány már létezik: \"" + existing + "\"\n\nKívánja felülírni?", false},
        {"existing file, overwrite", existing, {prompt::Button::Yes}, "HIBA!",
         "A megadott PDF állomány már létezik: \"" + existing + "\"\n\nKívánja felülírni?", true},
        {"new file", folder + QStringLiteral("/uj.pdf"), {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(setup(1, 1));
        // The result is reset so that an Accepted result can only come from this case's OK click.
        dialog->setResult(QDialog::Rejected);
        dialog->pdfBox()->click();
        EXPECT_TRUE(dialog->pdfEdit()->isEnabled());
        dialog->pdfEdit()->setText(c.pdfName);
        // Answers are queued before the click because the question is asked inside the click
        // handler.
        prompts.asked.clear();
        for (prompt::Button b : c.answers) prompts.answer(b);
        dialog->rendbenButton()->click();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(prompts.asked.isEmpty());
        } else {
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_EQ(prompts.asked[0].caption, c.caption);
            EXPECT_EQ(prompts.asked[0].text, c.text);
        }
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.closes);
        if (c.closes) {
            EXPECT_EQ(dialog->choice().pdfPath, c.pdfName.trimmed());
        }
        dialog->reject();
        // The box is a toggle. Clicking it again here means the click at the start of the next
        // case ticks it instead of unticking it.
        dialog->pdfBox()->click(); // unticked for the next case
    }
}

TEST_F(PrintDialogTest, ChoosingALanguageWithoutCompanyDataWarns) {
    // Only the Hungarian company data is written. The ANGOL language has no file, so choosing it
    // should warn.
    IniFile magyar(companyFolder + QStringLiteral("/MAGYAR.INI"));
    magyar.writeString(QStringLiteral("INI"), QStringLiteral("SZNEV1"), QStringLiteral("Minta Kft."));
    ASSERT_TRUE(magyar.save());
    open(setup(1, 1));
    prompts.asked.clear();
    dialog->languageList()->setCurrentIndex(1);
    // Qt raises `activated` only on user interaction, not on `setCurrentIndex`, so the signal is
    // emitted by hand to reach the dialog's check.
    emit dialog->languageList()->activated(1);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, "FIGYELEM: ANGOL NYELVŰ SZÁMLA CÉGADATAI MÉG NINCSENEK MEGADVA!");
    prompts.asked.clear();
    dialog->languageList()->setCurrentIndex(0);
    emit dialog->languageList()->activated(0);
    EXPECT_TRUE(prompts.asked.isEmpty()) << "the Hungarian issuer is given";
    dialog->reject();
}

TEST_F(PrintDialogTest, EnvelopeHidesWhatDoesNotPrintAndTitleIsOfferedBySetting) {
    TFormNyomtat::Setup s = setup(3, 1);
    // The custom title box shows only when the setup offers it. Its tick is dropped on every open,
    // as the second open checks.
    s.customTitleOffered = true;
    open(s);
    EXPECT_TRUE(dialog->customTitleBox()->isVisible());
    dialog->customTitleBox()->click();
    dialog->reject();
    open(s);
    EXPECT_FALSE(dialog->customTitleBox()->isChecked()) << "unticked whenever the dialog opens";
    dialog->reject();

    // An envelope always prints on paper: the printer is forced on and locked, and the PDF, e-mail
    // and title options are hidden even though offered.
    s.envelope = true;
    open(s);
    EXPECT_TRUE(dialog->printerBox()->isChecked());
    EXPECT_FALSE(dialog->printerBox()->isEnabled());
    EXPECT_FALSE(dialog->pdfBox()->isVisible());
    EXPECT_FALSE(dialog->emailBox()->isVisible());
    EXPECT_FALSE(dialog->customTitleBox()->isVisible());
    dialog->reject();
}

TEST(PrintWait, TheWaitKeepsProcessingEvents) {
    bool fired = false;
    // The timer fires at 20 ms, well inside the 150 ms wait. It can only run if the wait keeps
    // processing events.
    QTimer::singleShot(20, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    printcommands::waitProcessingEvents(150);
    EXPECT_TRUE(fired) << "a timer of the window ran during the wait";
    // 140 rather than 150 leaves room for timer granularity.
    EXPECT_GE(clock.elapsed(), 140);
}

} // namespace
