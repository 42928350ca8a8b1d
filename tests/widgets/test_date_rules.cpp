// Rules of the date field: month lengths and leap years, reading typed text, the calendar page.
#include "DateRules.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace daterules;

// Years divisible by 100 but not by 400 (1900, 2100) get a 28-day February, while 2000 gets 29.
// Each year's isLeapYear is also compared with QDate's own rule.
TEST(DateRules, DaysOfMonthWithLeapYears) {
    struct Case {
        int year, month, days;
    } cases[] = {
        {2010, 1, 31}, {2010, 2, 28}, {2012, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
        {2010, 4, 30}, {2010, 6, 30}, {2010, 9, 30}, {2010, 11, 30}, {2010, 12, 31}, {2010, 8, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << "." << c.month;
        EXPECT_EQ(isLeapYear(c.year), QDate::isLeapYear(c.year)) << c.year;
    }
}

TEST(DateRules, ReadingTypedText) {
    // The reading date is fixed so that a two-digit year resolves the same way on every run: "10"
    // becomes 2010, in the century of 2026.
    const QDate today(2026, 5, 14);
    using K = TypedText;
    struct Case {
        QString text;
        K::Kind kind;
        QDate date;
    } cases[] = {
        {"2010.03.05", K::Valid, {2010, 3, 5}},
        {"2012.02.29", K::Valid, {2012, 2, 29}},
        {"1900.01.01", K::Valid, {1900, 1, 1}},
        {"2010.3_.5_", K::Valid, {2010, 3, 5}}, // digits typed over the first positions only
        {"10__.03.05", K::Valid, {2010, 3, 5}}, // a two-digit year is in today's century
        {"____.__.__", K::Empty, {1900, 1, 1}},
        {"", K::Empty, {1900, 1, 1}},
        {"2010.13.45", K::Invalid, {}},
        {"2010.02.29", K::Invalid, {}},
        {"2100.02.29", K::Invalid, {}},
        {"2010.04.31", K::Invalid, {}},
        {"2010.03.__", K::Invalid, {}},
        {"0000.01.01", K::Invalid, {}},
    };
    for (const Case& c : cases) {
        const TypedText t = readText(c.text, today);
        EXPECT_EQ(t.kind, c.kind) << c.text.toStdString();
        // Invalid cases carry a default QDate, so the date is compared only for Valid and Empty
        // results; an Empty text reads as 1900.01.01.
        if (c.kind != K::Invalid) {
            EXPECT_EQ(t.date, c.date) << c.text.toStdString();
        }
    }
}

// Cells run from 1 to 42, six rows of seven, with Sunday in column 1. 1 March 2010 falls in cell
// 2, so the 17th is cell 2 + 17 - 1 = 18 and the 31st, lastCell, is 32.
TEST(DateRules, CalendarPage) {
    struct Case {
        QDate date;
        int firstColumn, selectedCell, lastCell;
        QString title;
    } cases[] = {
        {{2010, 3, 17}, 2, 18, 32, "2010.03."}, // 1 March 2010 was a Monday
        {{2015, 2, 1}, 1, 1, 28, "2015.02."},   // a Sunday start and a four-row February
        {{2012, 2, 29}, 4, 32, 32, "2012.02."},
        {{2010, 5, 31}, 7, 37, 37, "2010.05."}, // a Saturday start reaching the sixth row
    };
    for (const Case& c : cases) {
        const MonthGrid g = monthGrid(c.date);
        EXPECT_EQ(g.firstColumn, c.firstColumn) << toText(c.date).toStdString();
        EXPECT_EQ(g.selectedCell, c.selectedCell) << toText(c.date).toStdString();
        EXPECT_EQ(g.title, c.title);
        for (int cell = 1; cell <= 42; ++cell) {
            const bool inMonth = cell >= c.firstColumn && cell <= c.lastCell;
            // A cell inside the month shows its day: cell 18 with firstColumn 2 shows 17. Cells
            // before the first day and after the last stay empty.
            EXPECT_EQ(g.cells[cell - 1], inMonth ? QString::number(cell - c.firstColumn + 1) : QString())
                << toText(c.date).toStdString() << " cell " << cell;
        }
    }
}
