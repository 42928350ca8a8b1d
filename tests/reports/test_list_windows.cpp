// The list windows driven offscreen against the test server: their defaults, "&Rendben" writing
// the report into the program folder and starting the previewer (whose missing program is what
// the user sees), and "Nincs listázandó adat!" keeping the window open without writing.
#include "ListFixture.h"
#include "Scripted.h"
#include "TFormSzlaLista.h"
#include "TFormTeljSzLista.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::EmptyPath;

/// An executable "LISTERV" in `folder` (found without regard to case).
void placeListerv(const QString& folder) {
    // Only a shell line is written; what matters is that the file exists and can be run.
    // ASSERT_TRUE in this void helper ends only the helper, not the test.
    QFile f(folder + QStringLiteral("/LISTERV"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Adds owner execute to whatever permissions the new file already has.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

bool listervBesideTests() {
    // Tests that check whether the previewer is started skip when a file named Listerv sits in the
    // test program's own folder.
    return QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Listerv")));
}

TEST(ListWindows, InvoiceListDefaults) {
    listfixture::Company c;
    TFormSzlaLista w(c.db(), c.folder());
    w.show();
    // Activating the window and processing events lets focus settle, so focusWidget can be
    // checked.
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Számla lista"));
    // Both bounds start at 0, the 0..0 range the no-rows test below relies on.
    EXPECT_EQ(w.fromEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.toEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.orderCombo()->currentText(), QStringLiteral("Számla szám"));
    EXPECT_EQ(w.dateEdit()->date(), QDate::currentDate());
    EXPECT_EQ(w.dateEdit()->displayFormat(), QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(w.kindCombo()->currentText(), QStringLiteral("Véglegesített"));
    QStringList payments;
    for (int i = 0; i < w.paymentCombo()->count(); ++i) payments << w.paymentCombo()->itemText(i);
    EXPECT_EQ(payments, (QStringList{"0  Átutalás", "1  Készpénz", "2  Utánvét"}));
    EXPECT_EQ(w.paymentCombo()->currentText(), QStringLiteral("1  Készpénz"));  // the second line
    // Editable, so the user can type a code or clear the box.
    EXPECT_TRUE(w.paymentCombo()->isEditable());
    EXPECT_EQ(QApplication::focusWidget(), w.fromEdit());
    EXPECT_TRUE(w.rendbenButton()->text().endsWith(QStringLiteral("&Rendben")));
    // Digits only in the number boxes.
    w.fromEdit()->clear();
    // Typed text goes through the box's input check; the letter is dropped and the digits kept.
    QTest::keyClicks(w.fromEdit(), QStringLiteral("1a2"));
    EXPECT_EQ(w.fromEdit()->text(), QStringLiteral("12"));
}

TEST(ListWindows, InvoiceListWritesAndStartsThePreviewer) {
    if (listervBesideTests()) GTEST_SKIP() << "a built Listerv stands beside the tests";
    EmptyPath path;
    listfixture::Company c;
    placeListerv(c.folder());
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingLauncher launch;
    TFormSzlaLista w(c.db(), c.folder());
    w.show();
    QCoreApplication::processEvents();
    w.fromEdit()->setText(QStringLiteral("1"));
    w.toEdit()->setText(QStringLiteral("99"));
    w.paymentCombo()->setEditText(QString());  // emptied: every payment method
    // F9 does what &Rendben does: writes the report, starts the previewer and ends the dialog as
    // Accepted.
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.reportFiles(), (QStringList{"Szamla.def", "Szamla.frm", "Szamla.xml"}));
    const QByteArray data = testsupport::readFile(c.folder() + QStringLiteral("/Szamla.xml"));
    EXPECT_EQ(data.count("<DETAIL "), 5);
    // Invoice 1, the bank transfer, is listed because the payment box was emptied.
    EXPECT_TRUE(data.contains("WField3=1\r\n"));  // the bank transfer too
    ASSERT_EQ(launch.calls.size(), 1);
    EXPECT_TRUE(launch.calls[0].waited);
    // The previewer gets the lower-case data file name and runs in the program folder.
    EXPECT_EQ(launch.calls[0].command.args, QStringList{"szamla.xml"});
    EXPECT_EQ(launch.calls[0].command.workingDir, c.folder());
}

TEST(ListWindows, MissingListervIsWhatTheUserSees) {
    if (listervBesideTests()) GTEST_SKIP() << "a built Listerv stands beside the tests";
    EmptyPath path;
    listfixture::Company c;
    // No placeListerv here, so no previewer can be found.
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingLauncher launch;
    TFormTeljSzLista w(c.db(), c.folder());
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Teljes számla lista"));
    EXPECT_EQ(w.extraCombo()->currentText(), QStringLiteral("Teljesítés kelte"));
    EXPECT_EQ(w.orderCombo()->currentText(), QStringLiteral("Számla szám"));
    w.toEdit()->setText(QStringLiteral("6"));
    w.rendbenButton()->click();
    // Nothing is launched; instead one error prompt names the program that cannot be started.
    EXPECT_TRUE(launch.calls.isEmpty());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("HIBA!"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("A Listerv nem indítható"))) << prompts.asked[0].text.toStdString();
    // The report is written all the same, for the previewer once it is there.
    EXPECT_EQ(c.reportFiles(), (QStringList{"TeljSzamla.def", "TeljSzamla.frm", "TeljSzamla.xml"}));
}

TEST(ListWindows, NoRowsKeepsTheWindowOpenAndWritesNothing) {
    listfixture::Company c;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingLauncher launch;
    {
        TFormSzlaLista w(c.db(), c.folder());
        w.show();
        QCoreApplication::processEvents();
        w.fromEdit()->setText(QStringLiteral("100"));
        w.toEdit()->setText(QStringLiteral("200"));
        w.rendbenButton()->click();
        // The window stays open after the message, so the user can change the range and try again.
        EXPECT_TRUE(w.isVisible());
    }
    {
        TFormTeljSzLista w(c.db(), c.folder());
        w.show();
        QCoreApplication::processEvents();
        w.rendbenButton()->click();  // 0..0
        EXPECT_TRUE(w.isVisible());
    }
    // One message from each window, both with the same caption and text.
    ASSERT_EQ(prompts.asked.size(), 2);
    for (const auto& a : prompts.asked) {
        EXPECT_EQ(a.caption, QStringLiteral("Üzenet"));
        EXPECT_EQ(a.text, QStringLiteral("Nincs listázandó adat!"));
    }
    EXPECT_TRUE(c.reportFiles().isEmpty());
    EXPECT_TRUE(launch.calls.isEmpty());
}

} // namespace
