// The calculator: its rules driven directly, the window driven by buttons and keys, and the
// amount field that opens it with "k" and takes its result; F10 and F11 without outside programs.
#include "BaseDialog.h"
#include "Calculator.h"
#include "Clock.h"
#include "Scripted.h"
#include "TAmountEdit.h"
#include "TFormNaptTop.h"
#include "TFormSzamologep.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Op = Calculator::Operator;

/// The windows remember their geometry in the program folder: one of the tests' own.
class OwnProgramFolder : public ::testing::Environment {
public:
    void SetUp() override { qputenv("BILVORA_HOME", dir_.path().toUtf8()); }
    void TearDown() override { qunsetenv("BILVORA_HOME"); }

private:
    QTemporaryDir dir_;
};
[[maybe_unused]] ::testing::Environment* const ownProgramFolder = ::testing::AddGlobalTestEnvironment(new OwnProgramFolder);

/// Plays a sequence on the calculator the way the buttons do: digits and ".", "+", "-", "X",
/// "/", "=", and the words "AC", "C", "MC", "MR", "M+", "M-", "+/-" separated by blanks.
/// Returns false when any step was refused (the window would beep).
bool play(Calculator& c, const QString& sequence) {
    bool allOk = true;
    for (const QString& word : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = true;
        if (word == "AC") c.allClear();
        else if (word == "C") c.clearDisplay();
        else if (word == "MC") c.memoryClear();
        else if (word == "MR") c.memoryRecall();
        else if (word == "M+") ok = c.memoryAdd();
        else if (word == "M-") ok = c.memorySubtract();
        else if (word == "+/-") c.toggleSign();
        else
            for (QChar ch : word) {
                switch (ch.toLatin1()) {
                case '+': ok = c.pressOperator(Op::Add) && ok; break;
                case '-': ok = c.pressOperator(Op::Subtract) && ok; break;
                case 'X': ok = c.pressOperator(Op::Multiply) && ok; break;
                case '/': ok = c.pressOperator(Op::Divide) && ok; break;
                case '=': ok = c.equals() && ok; break;
                default: ok = c.digit(ch) && ok; break;
                }
            }
        allOk = allOk && ok;
    }
    return allOk;
}

/// Runs `drive` on the next modal window once it is active, while `open` runs its event loop.
void whenModalOpens(const std::function<void(QWidget*)>& drive, const std::function<void()>& open) {
    QTimer poll;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (done || !w) return;
        if (!w->isActiveWindow()) {
            w->activateWindow();
            return;
        }
        done = true;
        poll.stop();
        drive(w);
    });
    poll.start(5);
    open();
    EXPECT_TRUE(done) << "no modal window opened";
}

} // namespace

TEST(Calculator, Sequences) {
    struct Case {
        const char* sequence;
        const char* display;
        double accumulator;
        bool ok;
    };
    const Case cases[] = {
        {"12 + 3 =", "15", 15, true},
        {"12 + 3 = X 2 =", "30", 30, true},           // a new chain starts from the result
        {"12 + 3 X 2 =", "30", 30, true},             // an operator finishes the pending one first
        {"10 - 4 - 1 =", "5", 5, true},
        {"7 / 2 =", "3.5", 3.5, true},
        {"0.1 + 0.2 =", "0.3", 0.1 + 0.2, true},      // 15 significant digits on the display
        {"5 / 0 =", "Error", 0, false},
        {"5 / 0 = 3", "3", 0, false},                 // a digit replaces "Error"
        {"5 / 0 = +", "Error", 0, false},             // "Error" is no operand
        {"=", "", 0, false},                          // an empty display is no number
        {"0 7", "7", 0, true},                        // a display of "0" is replaced
        {"1.2.5", "1.25", 0, true},
        {"4 +/-", "-4", 0, true},
        {"4 +/- +/-", "4", 0, true},
        {"4 +/- X 3 =", "-12", -12, true},
        {"9 + 8 AC", "", 0, true},
        {"9 + 8 C", "0", 9, true},
        {"100 X 1.27 =", "127", 127, true},
    };
    for (const Case& c : cases) {
        Calculator calc;
        EXPECT_EQ(play(calc, c.sequence), c.ok) << c.sequence;
        EXPECT_EQ(calc.display(), QString(c.display)) << c.sequence;
        EXPECT_DOUBLE_EQ(calc.accumulator(), c.accumulator) << c.sequence;
    }
}

TEST(Calculator, TapeAndMemory) {
    Calculator calc;
    ASSERT_TRUE(play(calc, "12 + 3 ="));
    EXPECT_EQ(calc.tape(), (QStringList{"12 =", "12 *** ", "12 +", "3 =", "15 *** "}));
    ASSERT_TRUE(play(calc, "M+ C 4 M+ MR"));
    EXPECT_DOUBLE_EQ(calc.memory(), 19);
    EXPECT_EQ(calc.display(), QString("19"));
    ASSERT_TRUE(play(calc, "C 4 M- MR"));
    EXPECT_DOUBLE_EQ(calc.memory(), 15);
    ASSERT_TRUE(play(calc, "MC MR"));
    EXPECT_EQ(calc.display(), QString("0"));
    EXPECT_EQ(calc.tape().mid(5), (QStringList{"M+", "M+", "MR", "M-", "MR", "MC", "MR"}));

    // A refused step writes nothing.
    Calculator empty;
    EXPECT_FALSE(empty.memoryAdd());
    EXPECT_FALSE(play(empty, "8 / 0 ="));
    EXPECT_EQ(empty.tape(), (QStringList{"8 =", "8 *** ", "8 /", "0 =", "Error *** "}));
    EXPECT_DOUBLE_EQ(empty.memory(), 0);
}

TEST(CalculatorWindow, ButtonsAndKeyboard) {
    TFormSzamologep w;
    EXPECT_EQ(w.windowTitle(), QString("Számológép"));
    for (const char* caption : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "+/-", "AC", "C", "MC", "MR",
                                "M+", "M-", "+", "-", "X", "/", "=", "B", "Bezár"})
        EXPECT_NE(w.button(caption), nullptr) << caption;
    EXPECT_EQ(w.button("B")->toolTip(), QString("\"B\" Eredmény -> inpumezõbe"));

    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (const char* b : {"1", "2", "+", "3", "="}) w.button(b)->click();
    EXPECT_EQ(w.display()->text(), QString("15"));
    ASSERT_EQ(w.tape()->count(), 5);
    EXPECT_EQ(w.tape()->item(4)->text(), QString("15 *** "));

    // Typed: "x" and "*" multiply, a comma is a point, ENTER is "=", letters never reach the display.
    QTest::keyClicks(w.display(), "c");
    EXPECT_EQ(w.display()->text(), QString(""));
    QTest::keyClicks(w.display(), "4q,5x2");
    EXPECT_EQ(w.display()->text(), QString("2"));
    QTest::keyClick(w.display(), Qt::Key_Return);
    EXPECT_EQ(w.display()->text(), QString("9"));
    QTest::keyClicks(w.display(), "*3=");
    EXPECT_EQ(w.display()->text(), QString("27"));
    EXPECT_EQ(w.tape()->item(w.tape()->count() - 1)->text(), QString("27 *** "));
    // Backspace edits the display itself.
    QTest::keyClicks(w.display(), "c81");
    QTest::keyClick(w.display(), Qt::Key_Backspace);
    EXPECT_EQ(w.display()->text(), QString("8"));
    EXPECT_EQ(w.calculator().display(), QString("8"));

    // Division by zero beeps and shows "Error".
    const int beeps = w.beeps();
    QTest::keyClicks(w.display(), "/0");
    QTest::keyClick(w.display(), Qt::Key_Enter);
    EXPECT_EQ(w.display()->text(), QString("Error"));
    EXPECT_DOUBLE_EQ(w.calculator().accumulator(), 0);
    EXPECT_EQ(w.beeps(), beeps + 1);

    // "b" closes the window with the display text.
    QTest::keyClicks(w.display(), "c6b");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QString("6"));
}

TEST(CalculatorWindow, ResultButtonNeedsADisplay) {
    TFormSzamologep w;
    w.show();
    w.button("B")->click();  // nothing typed yet
    EXPECT_TRUE(w.isVisible());
    w.button("7")->click();
    w.button("B")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QString("7"));
}

TEST(AmountEdit, Keys) {
    QWidget window;
    auto* edit = new TAmountEdit(&window);
    window.show();
    edit->setFocus();

    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {"", "12,5", "12.5"},       // a comma enters the decimal separator
        {"", "3.25", "3.25"},
        {"7", "abc!", "0"},         // "c" gives "0"; other letters are ignored
        {"", "-4x", "-4"},
        {"1.5", ".2", "1.52"},      // a second separator is refused
        {"", "5-", "5"},            // a minus only in front
    };
    for (const Case& c : cases) {
        edit->setText(c.before);
        edit->end(false);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), QString(c.after)) << c.before << " + " << c.typed;
    }
    // "c" selects the "0", so the next digit replaces it.
    edit->setText("123");
    QTest::keyClicks(edit, "c9");
    EXPECT_EQ(edit->text(), QString("9"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString(""));

    // A read-only field keeps its text.
    edit->setText("55");
    edit->setReadOnly(true);
    QTest::keyClicks(edit, "c1,");
    EXPECT_EQ(edit->text(), QString("55"));

    edit->setReadOnly(false);
    edit->setDecimals(2);
    edit->setValue(1234.5);
    EXPECT_EQ(edit->text(), QString("1234.50"));
    edit->setText("1 234.5");
    EXPECT_DOUBLE_EQ(edit->value(), 1234.5);
}

TEST(AmountEdit, CalculatorResultGoesIntoTheField) {
    QWidget window;
    auto* edit = new TAmountEdit(&window);
    window.show();
    edit->setFocus();
    edit->setValue(5);
    const QColor before = edit->palette().color(QPalette::Base);

    QColor during;
    whenModalOpens(
        [&](QWidget* w) {
            auto* calc = qobject_cast<TFormSzamologep*>(w);
            ASSERT_NE(calc, nullptr);
            during = edit->palette().color(QPalette::Base);
            QTest::keyClicks(calc->display(), "100X1.27");
            QTest::keyClick(calc->display(), Qt::Key_Return);
            QTest::keyClicks(calc->display(), "B");
        },
        [&] { QTest::keyClicks(edit, "k"); });
    EXPECT_EQ(during, TAmountEdit::calculatorColor());
    EXPECT_DOUBLE_EQ(edit->value(), 127);
    EXPECT_EQ(edit->palette().color(QPalette::Base), before);

    // Closed without the result (ESC), the value stays; a fresh calculator each time.
    whenModalOpens(
        [&](QWidget* w) {
            auto* calc = qobject_cast<TFormSzamologep*>(w);
            ASSERT_NE(calc, nullptr);
            EXPECT_EQ(calc->tape()->count(), 0);
            QTest::keyClicks(calc->display(), "9");
            QTest::keyClick(calc->display(), Qt::Key_Escape);
        },
        [&] { QTest::keyClicks(edit, "K"); });
    EXPECT_DOUBLE_EQ(edit->value(), 127);
    EXPECT_EQ(edit->palette().color(QPalette::Base), before);
}

TEST(OutsidePrograms, F10AndF11OpenTheProgramsOwnWhenTheMachineHasNone) {
    // A machine without calculator and calendar programs: nothing on PATH, none in the program folder.
    QTemporaryDir emptyPath;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toUtf8());
    clock_::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    testsupport::RecordingLauncher launcher;
    BaseDialog dialog;
    dialog.setObjectName("TProbaAblak");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    struct Case {
        Qt::Key key;
        const char* outside;  // the outside program's name in the program folder
        const char* own;      // class of the program's own window
    };
    const Case cases[] = {{Qt::Key_F10, "calc.exe", "TFormSzamologep"}, {Qt::Key_F11, "Naptar.exe", "TFormNaptTop"}};
    const QString folder = QString::fromLocal8Bit(qgetenv("BILVORA_HOME"));
    for (const Case& c : cases) {
        QString opened;
        whenModalOpens(
            [&](QWidget* w) {
                opened = QString::fromLatin1(w->metaObject()->className());
                if (auto* calendar = qobject_cast<TFormNaptTop*>(w)) {
                    EXPECT_EQ(calendar->currentDate(), QDate(2026, 3, 2));
                }
                QTest::keyClick(w, Qt::Key_Escape);
            },
            [&] { QTest::keyClick(&dialog, c.key); });
        EXPECT_EQ(opened, QString(c.own));
        EXPECT_TRUE(launcher.calls.isEmpty()) << c.outside;

        // With the outside program there, it is started instead.
        QFile program(QDir(folder).filePath(c.outside));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, c.key);
        ASSERT_EQ(launcher.calls.size(), 1) << c.outside;
        EXPECT_TRUE(launcher.calls[0].command.program.endsWith(c.outside)) << launcher.calls[0].command.program.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        launcher.calls.clear();
        program.remove();
    }
    clock_::setFixed({});
    qputenv("PATH", oldPath);
}
