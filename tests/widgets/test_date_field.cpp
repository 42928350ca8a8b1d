// The date field and its calendar driven offscreen with keys and the mouse: the calendar's keys,
// mouse selection and month arrows, its size and place on the screen, and leaving the field.
#include "TFormNaptTop.h"
#include "TdateEdit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

std::string text(const QDate& d) { return d.toString("yyyy.MM.dd").toStdString(); }

/// The calendar's layout units as the window's font gives them.
struct Units {
    int w, h;
    explicit Units(const QWidget& cal) {
        const QFontMetrics fm(cal.font());
        w = qRound(fm.averageCharWidth() * 1.6);
        h = qRound(fm.height() * 4.0 / 3.0);
    }
    /// Middle of day cell k: row (k + 6) div 7 under the title and heading rows, columns 3 w wide.
    QPoint cell(int k) const {
        const int row = (k + 6) / 7, column = (k - 1) % 7 + 1;
        return {4 + (column - 1) * 3 * w + 3 * w / 2, 1 + (row + 1) * h + h / 2};
    }
};

/// Runs `open` (which shows the calendar modally) and `drive` on the calendar once it is up;
/// a calendar that `drive` left open is cancelled and reported through `stillOpen`.
void withCalendar(const std::function<void()>& open, const std::function<void(TFormNaptTop&)>& drive,
                  bool* stillOpen = nullptr, bool* opened = nullptr) {
    bool seen = false, left = false;
    QTimer::singleShot(0, [&] {
        auto* cal = qobject_cast<TFormNaptTop*>(QApplication::activeModalWidget());
        if (!cal) return;
        seen = true;
        drive(*cal);
        if (cal->isVisible()) {
            left = true;
            cal->reject();
        }
    });
    open();
    QCoreApplication::processEvents();
    if (stillOpen) *stillOpen = left;
    if (opened) *opened = seen;
    else EXPECT_TRUE(seen) << "no calendar opened";
}

/// A window with a date field and a plain field after it, shown and active.
struct Screen {
    QWidget window;
    TdateEdit* date = new TdateEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    int exits = 0;
    Screen() {
        date->setGeometry(0, 0, 120, 24);
        other->setGeometry(0, 30, 120, 24);
        window.setGeometry(50, 50, 120, 60);
        QObject::connect(date, &TdateEdit::exited, [this] { ++exits; });
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        date->setFocus(Qt::TabFocusReason);
    }
    void type(const QString& keys) {
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClicks(date, keys);
    }
};

} // namespace

TEST(Calendar, KeysMoveTheSelection) {
    struct Case {
        QDate from;
        Qt::Key key;
        QDate to;
    } cases[] = {
        {{2010, 3, 31}, Qt::Key_Right, {2010, 4, 1}},
        {{2010, 3, 1}, Qt::Key_Left, {2010, 2, 28}},
        {{2012, 3, 1}, Qt::Key_Left, {2012, 2, 29}},
        {{2010, 3, 5}, Qt::Key_Up, {2010, 2, 26}},
        {{2010, 3, 28}, Qt::Key_Down, {2010, 4, 4}},
        {{2010, 1, 31}, Qt::Key_PageDown, {2010, 3, 3}},
        {{2012, 1, 31}, Qt::Key_PageDown, {2012, 3, 2}},
        {{2010, 12, 15}, Qt::Key_PageDown, {2011, 1, 15}},
        {{2010, 3, 31}, Qt::Key_PageUp, {2010, 3, 3}},
        {{2012, 3, 31}, Qt::Key_PageUp, {2012, 3, 2}},
        {{2010, 1, 15}, Qt::Key_PageUp, {2009, 12, 15}}, // December's 31 days before January
        {{2011, 3, 10}, Qt::Key_Home, {2012, 3, 10}},
        {{2012, 3, 10}, Qt::Key_End, {2011, 3, 10}},
        {{2012, 2, 29}, Qt::Key_Home, {2013, 3, 1}},
        {{2012, 2, 29}, Qt::Key_End, {2011, 3, 1}},
        {{2011, 2, 28}, Qt::Key_Home, {2012, 2, 28}},
        {{2010, 3, 10}, Qt::Key_A, {2010, 3, 10}},
    };
    for (const Case& c : cases) {
        TFormNaptTop cal;
        cal.setCurrentDate(c.from);
        QTest::keyClick(&cal, c.key);
        EXPECT_EQ(text(cal.currentDate()), text(c.to)) << text(c.from) << " key " << c.key;
        const auto& g = cal.grid();
        EXPECT_EQ(g.selectedCell, g.firstColumn + c.to.day() - 1);
        EXPECT_EQ(g.cells[g.selectedCell - 1], QString::number(c.to.day()));
        EXPECT_EQ(g.title, c.to.toString("yyyy.MM."));
        EXPECT_EQ(cal.result(), 0) << "a move does not close the calendar";
    }
}

TEST(Calendar, KeysActWhenReleasedAfterTheirOwnPress) {
    struct Case {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Enter, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
    for (const Case& c : cases) {
        TFormNaptTop cal;
        cal.setCurrentDate({2010, 3, 10});
        cal.setResult(-1);
        QTest::keyPress(&cal, c.key);
        EXPECT_EQ(cal.result(), -1) << "acted on the press of " << c.key;
        QTest::keyRelease(&cal, c.key);
        EXPECT_EQ(cal.result(), c.result) << c.key;
    }
    // The release of the Down key that opened the calendar from the field moves nothing.
    TFormNaptTop cal;
    cal.setCurrentDate({2010, 3, 10});
    QTest::keyRelease(&cal, Qt::Key_Down);
    EXPECT_EQ(text(cal.currentDate()), "2010.03.10");
}

TEST(Calendar, SizeFrameAndSelectedCell) {
    TFormNaptTop cal;
    cal.setCurrentDate({2010, 3, 17});
    const Units u(cal);
    EXPECT_EQ(cal.size(), QSize(21 * u.w + 8, 8 * u.h + 2));
    EXPECT_TRUE(cal.windowFlags() & Qt::FramelessWindowHint);
    // The forward-month area begins 150 pixels from the left: the window must reach past it.
    EXPECT_GT(cal.width(), 150 + 16);
    EXPECT_EQ(cal.palette().color(QPalette::Window), QColor(192, 192, 192));

    // The selected day (cell 18) sits in a sunken frame: dark top left edge, light bottom right.
    const QImage img = cal.grab().toImage();
    const QPoint mid = u.cell(18);
    const QRect sel(mid.x() - 3 * u.w / 2, mid.y() - u.h / 2, 3 * u.w, u.h);
    EXPECT_EQ(img.pixel(sel.topLeft()), cal.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(img.pixel(sel.bottomRight()), cal.palette().color(QPalette::Light).rgb());
    const QRect plain = sel.translated(3 * u.w, 0); // cell 19
    EXPECT_EQ(img.pixel(plain.topLeft()), QColor(192, 192, 192).rgb());
}

TEST(Calendar, MouseSelectsAndStepsMonths) {
    enum Kind { Click, Drag, Release };
    struct Case {
        const char* what;
        Kind kind;
        QPoint a, b; // press (or release) point; drag end
        bool cells;  // a and b are cell numbers in x
        QDate to;
        bool accepted;
    } cases[] = {
        {"click on the 20th", Click, {21, 0}, {}, true, {2010, 3, 20}, true},
        {"drag from the 20th to the 24th", Drag, {21, 0}, {25, 0}, true, {2010, 3, 24}, true},
        {"drag onto a blank cell stays on the 1st", Drag, {2, 0}, {1, 0}, true, {2010, 3, 1}, true},
        {"click on a blank cell", Click, {1, 0}, {}, true, {2010, 3, 10}, false},
        {"release at the back arrow", Release, {10, 10}, {}, false, {2010, 2, 10}, false},
        {"release below the back arrow area", Release, {10, 26}, {}, false, {2010, 3, 10}, false},
        {"release at the forward arrow", Release, {160, 10}, {}, false, {2010, 4, 10}, false},
        {"release between the arrows", Release, {100, 10}, {}, false, {2010, 3, 10}, false},
    };
    for (const Case& c : cases) {
        TFormNaptTop cal;
        cal.setCurrentDate({2010, 3, 10});
        cal.show();
        const Units u(cal);
        const QPoint a = c.cells ? u.cell(c.a.x()) : c.a;
        switch (c.kind) {
        case Click: QTest::mouseClick(&cal, Qt::LeftButton, {}, a); break;
        case Drag:
            QTest::mousePress(&cal, Qt::LeftButton, {}, a);
            QTest::mouseMove(&cal, u.cell(c.b.x()));
            QTest::mouseRelease(&cal, Qt::LeftButton, {}, u.cell(c.b.x()));
            break;
        case Release: QTest::mouseRelease(&cal, Qt::LeftButton, {}, a); break;
        }
        EXPECT_EQ(text(cal.currentDate()), text(c.to)) << c.what;
        EXPECT_EQ(cal.result() == QDialog::Accepted, c.accepted) << c.what;
    }
}

TEST(DateField, CalendarFromTheFieldSetsTheValueOnlyWhenAccepted) {
    struct Case {
        const char* what;
        bool byButton;
        std::function<void(TFormNaptTop&)> drive;
        QString text;
    } cases[] = {
        {"Escape", false, [](TFormNaptTop& c) { QTest::keyClick(&c, Qt::Key_Escape); }, "2010.03.10"},
        {"Right, Enter", false,
         [](TFormNaptTop& c) {
             QTest::keyClick(&c, Qt::Key_Right);
             QTest::keyClick(&c, Qt::Key_Return);
         },
         "2010.03.11"},
        {"PageDown, Escape", false,
         [](TFormNaptTop& c) {
             QTest::keyClick(&c, Qt::Key_PageDown);
             QTest::keyClick(&c, Qt::Key_Escape);
         },
         "2010.03.10"},
        {"button, click on the 20th", true,
         [](TFormNaptTop& c) { QTest::mouseClick(&c, Qt::LeftButton, {}, Units(c).cell(21)); }, "2010.03.20"},
    };
    for (const Case& c : cases) {
        Screen s;
        s.date->setValue({2010, 3, 10});
        QDate shownOn;
        bool stillOpen = true;
        withCalendar(
            [&] {
                if (c.byButton) QTest::mouseClick(s.date->button(), Qt::LeftButton);
                else QTest::keyClick(s.date, Qt::Key_Down);
            },
            [&](TFormNaptTop& cal) {
                shownOn = cal.currentDate();
                c.drive(cal);
            },
            &stillOpen);
        s.window.activateWindow(); // the offscreen platform does not hand the activation back
        EXPECT_TRUE(QTest::qWaitForWindowActive(&s.window));
        EXPECT_EQ(text(shownOn), "2010.03.10") << c.what;
        EXPECT_FALSE(stillOpen) << c.what;
        EXPECT_EQ(s.date->text(), c.text) << c.what;
        EXPECT_EQ(s.date->value().toString("yyyy.MM.dd"), c.text) << c.what;
        EXPECT_TRUE(s.date->hasFocus()) << c.what;
    }
}

TEST(DateField, ButtonIsASquareAtTheRightEndAndNoTabStop) {
    Screen s;
    const QRect b = s.date->button()->geometry();
    EXPECT_EQ(b, QRect(120 - 24, 0, 24, 24));
    EXPECT_EQ(s.date->button()->focusPolicy(), Qt::NoFocus);
}

TEST(DateField, CalendarIsPlacedBelowOrAboveTheField) {
    const QRect scr = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* what;
        bool right, bottom; // the field at the right edge / bottom of the screen
    } cases[] = {
        {"below the field, at its left edge", false, false},
        {"flush with the right screen edge minus one pixel", true, false},
        {"above the field", false, true},
        {"above the field and flush right (bottom right corner)", true, true},
    };
    for (const Case& c : cases) {
        Screen s;
        const QSize field = s.date->size();
        const int x = c.right ? scr.right() + 1 - field.width() : 40;
        const int y = c.bottom ? scr.bottom() + 1 - field.height() : 40;
        s.window.setGeometry(QRect(QPoint(x, y), s.window.size())); // the field is at the window's top left
        QCoreApplication::processEvents();
        const QPoint top = s.date->mapToGlobal(QPoint(0, 0));
        ASSERT_EQ(top, QPoint(x, y)) << c.what;

        QRect placed;
        withCalendar([&] { s.date->openCalendar(); }, [&](TFormNaptTop& cal) { placed = cal.geometry(); });
        const int wantX = c.right ? scr.width() - placed.width() - 1 : x;
        const int wantY = c.bottom ? y - placed.height() : y + field.height() + 1;
        EXPECT_EQ(placed.topLeft(), QPoint(wantX, wantY)) << c.what;
    }
}

TEST(DateField, LeavingTheField) {
    struct Case {
        const char* what;
        QString keys;
        QString text;  // after leaving
        QDate value;
        bool left;     // the focus moved on and the screen's leave handling ran
    } cases[] = {
        {"a date", "20100305", "2010.03.05", {2010, 3, 5}, true},
        {"29 February of a leap year", "20120229", "2012.02.29", {2012, 2, 29}, true},
        {"blank", "", "..", {1900, 1, 1}, true},
        {"no such month or day", "20101345", "2010.13.45", {2011, 1, 1}, false},
        {"29 February of another year", "20100229", "2010.02.29", {2011, 1, 1}, false},
        {"day not typed", "201003", "2010.03.", {2011, 1, 1}, false},
    };
    for (const Case& c : cases) {
        Screen s;
        s.date->setValue({2011, 1, 1});
        s.type(c.keys);
        QTest::keyClick(s.date, Qt::Key_Tab);
        EXPECT_EQ(s.date->text(), c.text) << c.what;
        EXPECT_EQ(text(s.date->value()), text(c.value)) << c.what;
        EXPECT_EQ(s.other->hasFocus(), c.left) << c.what;
        EXPECT_EQ(s.date->hasFocus(), !c.left) << c.what;
        EXPECT_EQ(s.exits, c.left ? 1 : 0) << c.what;
        EXPECT_EQ(s.date->isEmptyDate(), c.value == QDate(1900, 1, 1)) << c.what;
    }
}

TEST(DateField, EmptyDate) {
    Screen s;
    // A date the database reads as no date shows a blank field holding 1900.01.01.
    s.date->setValue(QDate());
    EXPECT_EQ(s.date->displayText(), "____.__.__");
    EXPECT_TRUE(s.date->isEmptyDate());
    EXPECT_EQ(s.date->value(), QDate(1900, 1, 1));
    // Setting 1900.01.01 itself shows it.
    s.date->setValue({1900, 1, 1});
    EXPECT_EQ(s.date->text(), "1900.01.01");
    EXPECT_TRUE(s.date->isEmptyDate());
    // The calendar of an empty field opens on 1900.01.01.
    s.date->setValue(QDate());
    QDate shownOn;
    withCalendar([&] { s.date->openCalendar(); }, [&](TFormNaptTop& cal) { shownOn = cal.currentDate(); });
    EXPECT_EQ(text(shownOn), "1900.01.01");
}

TEST(DateField, ValueFollowsTheTypedDateBeforeTheFieldIsLeft) {
    // A dialog confirmed with F9 reads the value while the focus is still in the field.
    Screen s;
    s.date->setValue({2011, 1, 1});
    s.type("20100305");
    EXPECT_EQ(text(s.date->value()), "2010.03.05");
    s.type("2010");
    EXPECT_EQ(text(s.date->value()), "2011.01.01") << "an unfinished date keeps the held value";
    EXPECT_FALSE(s.date->commitText());
    EXPECT_TRUE(s.date->hasFocus());
    s.type("");
    EXPECT_TRUE(s.date->isEmptyDate());
}
