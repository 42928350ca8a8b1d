/*
 * Works out the date field's rules with QDate and a table of month lengths. readText turns typed
 * text into a date; the step functions move a date, keeping it unchanged when the result would
 * leave the years 1 to 9999; monthGrid lays a month onto 42 cells with Sunday first.
 */
#include "DateRules.h"

namespace daterules {

QDate emptyDate() { return QDate(1900, 1, 1); }

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return (month == 2 && isLeapYear(year)) ? 29 : days[month - 1];
}

QString toText(const QDate& date) {
    return QStringLiteral("%1.%2.%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

namespace {
/// The digits of one part of the date with unfilled positions dropped; empty when the part
/// holds anything else or no digit.
QString digitsOf(QString part) {
    part.remove(QLatin1Char('_'));
    part = part.trimmed();
    if (part.isEmpty()) return {};
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    return part;
}

bool inRange(const QDate& d) { return d.isValid() && d.year() >= 1 && d.year() <= 9999; }
} // namespace

TypedText readText(const QString& text, const QDate& today) {
    bool anyDigit = false;
    for (QChar c : text) anyDigit = anyDigit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (!anyDigit) return {TypedText::Empty, emptyDate()};

    // Only the first 10 characters count, split on "."; text with two parts, such as "2024.05", is
    // invalid.
    const QStringList parts = text.left(10).split(QLatin1Char('.'));
    if (parts.size() != 3) return {TypedText::Invalid, {}};
    const QString y = digitsOf(parts[0]), m = digitsOf(parts[1]), d = digitsOf(parts[2]);
    if (y.isEmpty() || m.isEmpty() || d.isEmpty() || y.size() > 4 || m.size() > 2 || d.size() > 2)
        return {TypedText::Invalid, {}};
    int year = y.toInt();
    // A one- or two-digit year goes into today's century: 24 with today's year 2031 becomes 2000 +
    // 24 = 2024.
    if (y.size() <= 2) year += today.year() / 100 * 100;
    if (year < 1 || !QDate::isValid(year, m.toInt(), d.toInt())) return {TypedText::Invalid, {}};
    return {TypedText::Valid, QDate(year, m.toInt(), d.toInt())};
}

QDate stepDays(const QDate& date, int days) {
    const QDate to = date.addDays(days);
    return inRange(to) ? to : date;
}

QDate monthBack(const QDate& date) {
    const int prevMonth = date.month() == 1 ? 12 : date.month() - 1;
    const int prevYear = date.month() == 1 ? date.year() - 1 : date.year();
    // The step is the length of the previous month: from 31 March in a leap year, 29 days back
    // lands on 2 March, not in February.
    return stepDays(date, -daysInMonth(prevYear, prevMonth));
}

QDate monthForward(const QDate& date) { return stepDays(date, daysInMonth(date.year(), date.month())); }

QDate yearStep(const QDate& date, int years) {
    const int year = date.year() + years;
    if (year < 1 || year > 9999) return date;
    if (date.month() == 2 && date.day() == 29 && !isLeapYear(year)) return QDate(year, 3, 1);
    return QDate(year, date.month(), date.day());
}

MonthGrid monthGrid(const QDate& date) {
    MonthGrid g;
    // QDate counts Monday as 1 and Sunday as 7; the calendar starts its weeks on Sunday.
    g.firstColumn = QDate(date.year(), date.month(), 1).dayOfWeek() % 7 + 1;
    g.selectedCell = g.firstColumn + date.day() - 1;
    const int days = daysInMonth(date.year(), date.month());
    // The array is 0-based while firstColumn counts from 1, so day d goes to index firstColumn + d
    // - 2.
    for (int day = 1; day <= days; ++day) g.cells[g.firstColumn + day - 2] = QString::number(day);
    // With a point added to "yyyy.mm.dd", the first eight characters are "yyyy.mm.".
    g.title = (toText(date) + QLatin1Char('.')).left(8);
    return g;
}

} // namespace daterules
