#pragma once
// Rules of the date field and its month calendar: the text form yyyy.mm.dd, the empty date,
// reading typed text, the day steps of the calendar keys and the 6 x 7 day grid of a month.
#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace daterules {

/// 1900.01.01: the stored form of an empty date.
QDate emptyDate();

/// Divisible by 4 and not by 100, or divisible by 400.
bool isLeapYear(int year);
/// 28..31; February has 29 in leap years.
int daysInMonth(int year, int month);

/// "yyyy.mm.dd" of a valid date (four-digit year).
QString toText(const QDate& date);

/// What leaving a date field makes of its text.
struct TypedText {
    enum Kind { Empty, Invalid, Valid } kind = Empty;
    QDate date; // Valid: the converted date; Empty: emptyDate(); Invalid: none
};
/// Reads the text of a date field: no digit at all is the empty date; otherwise the first 10
/// characters must be year, month and day separated by "." ('_' and blanks are unfilled
/// positions). A year of one or two digits is taken in the century of `today`.
TypedText readText(const QString& text, const QDate& today);

/// The calendar keys' steps; each gives the new date, or the same date when the step would
/// leave the years 1 to 9999.
QDate stepDays(const QDate& date, int days);
/// PageUp: back by the number of days of the previous month (December before January).
QDate monthBack(const QDate& date);
/// PageDown: forward by the number of days of the date's month.
QDate monthForward(const QDate& date);
/// Home (+1) and End (-1): the same day and month in the next or previous year; 29 February
/// lands on 1 March in a year without it.
QDate yearStep(const QDate& date, int years);

/// The calendar page of a date: cells 1..42, seven per row, Sunday first.
struct MonthGrid {
    int firstColumn = 1;  // week day of the 1st: 1 = Sunday .. 7 = Saturday
    int selectedCell = 1; // firstColumn + day - 1
    std::array<QString, 42> cells; // day numbers in firstColumn .. firstColumn + days - 1, else blank
    QString title;        // "yyyy.mm." of the date
};
MonthGrid monthGrid(const QDate& date);

} // namespace daterules
