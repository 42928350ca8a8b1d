/*
 * Implements the calculator on a display string and a double accumulator. Digits build up the
 * display text, and parse turns that text into a number only when an operator, "=" or M+/M- needs
 * it. Every operator first runs equals, so a chain is worked out strictly from left to right, with
 * no precedence. MC and MR always write to the tape; M+, M-, "=" and the operators write only when
 * the display parses.
 */
#include "Calculator.h"

namespace {

/// A display that a digit may extend: optional "-", digits, at most one point.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A leading "-" and an empty text both count as partial numbers, so "" and "-" can still be
// extended, while "1.2.3" or "Error" cannot.
bool isPartialNumber(const QString& text) {
    int points = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i == 0) continue;
        if (c == QLatin1Char('.')) {
            if (++points > 1) return false;
            continue;
        }
        if (!isDigit(c)) return false;
    }
    return true;
}

} // namespace

QString Calculator::symbol(Operator op) {
    switch (op) {
    case Operator::Add: return QStringLiteral("+");
    case Operator::Subtract: return QStringLiteral("-");
    case Operator::Multiply: return QStringLiteral("X");
    case Operator::Divide: return QStringLiteral("/");
    case Operator::None: break;
    }
    return {};
}

QString Calculator::format(double value) {
    if (value == 0) return QStringLiteral("0");  // never "-0"
    // 'g' with 15 significant digits drops trailing zeros: 2.50 shows as "2.5" and 1e20 as
    // "1e+20".
    return QString::number(value, 'g', 15);
}

bool Calculator::parse(const QString& text, double* value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && value) *value = v;
    return ok;
}

bool Calculator::digit(QChar c) {
    if (!isDigit(c) && c != QLatin1Char('.')) return false;
    if (!isPartialNumber(display_)) display_.clear();  // "Error"
    // A second point is swallowed: the key counts as used, but the display stays the same.
    if (c == QLatin1Char('.') && display_.contains(QLatin1Char('.'))) return true;
    // A lone "0" is replaced by a digit but extended by a point, so "0" followed by "." gives
    // "0.".
    if (display_ == QLatin1String("0") && c != QLatin1Char('.')) display_.clear();
    display_ += c;
    return true;
}

void Calculator::toggleSign() {
    if (display_.startsWith(QLatin1Char('-'))) display_.remove(0, 1);
    else display_.prepend(QLatin1Char('-'));
}

void Calculator::allClear() {
    accumulator_ = 0;
    pending_ = Operator::Add;
    display_.clear();
}

void Calculator::clearDisplay() { display_ = QStringLiteral("0"); }

void Calculator::memoryClear() {
    memory_ = 0;
    tape_ << QStringLiteral("MC");
}

void Calculator::memoryRecall() {
    display_ = format(memory_);
    tape_ << QStringLiteral("MR");
}

bool Calculator::memoryAdd() {
    double v = 0;
    if (!parse(display_, &v)) return false;
    memory_ += v;
    tape_ << QStringLiteral("M+");
    return true;
}

bool Calculator::memorySubtract() {
    double v = 0;
    if (!parse(display_, &v)) return false;
    memory_ -= v;
    tape_ << QStringLiteral("M-");
    return true;
}

bool Calculator::equals() {
    double v = 0;
    if (!parse(display_, &v)) return false;
    tape_ << display_ + QStringLiteral(" =");
    bool ok = true;
    switch (pending_) {
    case Operator::None: accumulator_ = v; break;
    case Operator::Add: accumulator_ += v; break;
    case Operator::Subtract: accumulator_ -= v; break;
    case Operator::Multiply: accumulator_ *= v; break;
    case Operator::Divide:
        if (v == 0) {
            accumulator_ = 0;
            ok = false;
        } else {
            accumulator_ /= v;
        }
        break;
    }
    pending_ = Operator::None;
    display_ = ok ? format(accumulator_) : QStringLiteral("Error");
    tape_ << display_ + QStringLiteral(" *** ");
    return ok;
}

bool Calculator::pressOperator(Operator op) {
    if (op == Operator::None) return false;
    double v = 0;
    if (!parse(display_, &v)) return false;
    // equals applies the previous pending operator. With 12 and pending "+", typing 3 and pressing
    // X leaves 15 on the display, and that value is then read back as the new accumulator.
    if (!equals()) return false;  // division by zero: "Error" stays on the display
    tape_ << display_ + QLatin1Char(' ') + symbol(op);
    pending_ = op;
    parse(display_, &accumulator_);
    // An operator pressed again before any digit finds an empty display, which does not parse, so
    // it is refused.
    display_.clear();
    return true;
}

void Calculator::setDisplayText(const QString& text) {
    // The "-" survives only when both the old display and the new text start with it, so typing
    // alone cannot add a sign.
    const bool negative = display_.startsWith(QLatin1Char('-')) && text.startsWith(QLatin1Char('-'));
    QString kept;
    for (QChar c : text) {
        if (c == QLatin1Char(',')) c = QLatin1Char('.');
        if (isDigit(c) || c == QLatin1Char('.')) kept += c;
    }
    display_ = negative ? QLatin1Char('-') + kept : kept;
}
