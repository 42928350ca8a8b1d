#include "Format.h"

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

const QString kTxt = QStringLiteral("{TXT}");
const QString kFmt = QStringLiteral("{FMT}");
const QString kMezo = QStringLiteral("MEZO");
const QString kHide = QStringLiteral("{HIDE}");

// Beyond this the amount has no exact hundredths in a double and no place on an invoice; such
// texts are made by printf instead of from whole cents.
constexpr double kExactLimit = 1e15;

// The text of a whole number without "-0".
QString wholeText(double whole) {
    if (whole == 0) return QStringLiteral("0");
    if (std::fabs(whole) < kExactLimit) return QString::number(static_cast<long long>(whole));
    return QString::asprintf("%.0f", whole);
}

// Groups the digits of `digits` by three from the right with ".".
QString grouped(const QString& digits) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

// The "$" and "Ft" forms of a number: its 12.2 text grouped by thousands, with ",dd" for "$".
// For every amount whose 12.2 text has 12 characters this is the 12.2 text's characters 1-3,
// 4-6 and 7-9 joined by "." (and ",", 11-12 for "$") with the blanks and the sign moved up to
// the digits, right-aligned in 14 ("$") or 11 ("Ft"); wider amounts keep all their digits.
QString groupedAmount(double number, bool withDecimals) {
    const QString t = Text122(number).trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QString digits = t.mid(negative ? 1 : 0, point - (negative ? 1 : 0));
    QString out = grouped(digits);
    if (withDecimals) out += QLatin1Char(',') + t.mid(point + 1, 2);
    // "Ft" cuts the decimals: -0.50 has the integer part 0, which has no sign.
    const bool zero = !withDecimals && digits.count(QLatin1Char('0')) == digits.size();
    if (negative && !zero) out.prepend(QLatin1Char('-'));
    return out.rightJustified(withDecimals ? 14 : 11, QLatin1Char(' '));
}

// The right end of `text` in `width` characters: leading blanks are cut to fit, anything else
// stays, so a number wider than the field comes out wider rather than without its first digits.
QString rightPart(const QString& text, qsizetype width) {
    qsizetype start = std::max<qsizetype>(0, text.size() - width);
    qsizetype firstNonBlank = 0;
    while (firstNonBlank < text.size() && text[firstNonBlank] == QLatin1Char(' ')) ++firstNonBlank;
    return text.mid(std::min(start, firstNonBlank));
}

// "ww:dS". False when w or d is not a number (the mask is then not of this form).
bool columnMask(const QString& value, const QString& mask, QString* out) {
    bool wOk = false, dOk = false;
    const int w = mask.left(2).trimmed().toInt(&wOk);
    const int d = mask.mid(3, 1).toInt(&dOk);
    if (!wOk || !dOk || mask.mid(3, 1).trimmed().isEmpty()) return false;
    QString separator = mask.mid(4, 1).trimmed();
    if (separator.isEmpty()) separator = QStringLiteral(".");

    qsizetype point = value.indexOf(QLatin1Char('.'));
    if (point < 0) point = value.size();
    const QString integerPart = value.left(point);
    if (d == 0) {
        *out = rightPart(integerPart, w);
        return true;
    }
    const int integerWidth = std::min(w - d - 1, 9);
    const QString decimals = value.mid(point + 1, d).leftJustified(d, QLatin1Char('0'));
    *out = rightPart(integerPart, integerWidth) + separator + decimals;
    return true;
}

// "Cstart,len". False when start or len is not a positive number.
bool substringMask(const QString& value, const QString& mask, QString* out) {
    const QString range = mask.mid(1);
    const qsizetype comma = range.indexOf(QLatin1Char(','));
    if (comma < 0) return false;
    bool startOk = false, lengthOk = false;
    const int start = range.left(comma).trimmed().toInt(&startOk);
    const int length = range.mid(comma + 1).trimmed().toInt(&lengthOk);
    if (!startOk || !lengthOk || start <= 0 || length <= 0) return false;
    *out = value.mid(start - 1, length);
    return true;
}

// "(pattern)": each "X" takes the next character of the value.
QString patternMask(const QString& value, const QString& mask) {
    const qsizetype close = mask.indexOf(QLatin1Char(')'), 1);
    const QString pattern = close < 0 ? mask.mid(1) : mask.mid(1, close - 1);
    QString out;
    qsizetype next = 0;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('X')) {
            if (next < value.size()) out += value[next];
            ++next;
        } else {
            out += c;
        }
    }
    return out;
}

// A template after its "{TXT}".
QString expandTemplate(const QString& value, const QString& body, const PlaceholderLookup& lookup) {
    if (value == kHide) return {};
    const qsizetype fmt = body.indexOf(kFmt);
    const QString text = fmt < 0 ? body : body.left(fmt);
    const QString field = fmt < 0 ? value : Format(value, body.mid(fmt + kFmt.size()), lookup);

    // One pass, so that a looked-up text holding braces is printed as it is.
    QString out;
    out.reserve(text.size() + field.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            const QString name = close > i + 1 ? text.mid(i + 1, close - i - 1) : QString();
            if (!name.isEmpty() && !name.contains(QLatin1Char('{'))) {
                if (name == kMezo) out += field;
                else out += lookup ? lookup(name) : QStringLiteral(" ");
                i = close + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace

double RoundHalfEven(double value) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return std::nearbyint(value);
}

QString Text122(double amount) {
    if (!(std::fabs(amount) < kExactLimit)) return QString::asprintf("%12.2f", amount);
    const long long cents = static_cast<long long>(std::nearbyint(amount * 100));
    if (cents == 0) return QStringLiteral("        0.00");
    const long long whole = (cents < 0 ? -cents : cents) / 100;
    const long long hundredths = (cents < 0 ? -cents : cents) % 100;
    return QString::asprintf("%s%lld.%02lld", cents < 0 ? "-" : "", whole, hundredths)
        .rightJustified(12, QLatin1Char(' '));
}

bool ParseNumber(const QString& text, double* number) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // Digits, one point, an optional leading sign: QString::toDouble alone would also take
    // exponents, "inf" and "nan".
    bool digit = false, point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digit = true;
        else if (c == QLatin1Char('.') && !point) point = true;
        else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')))) return false;
    }
    if (!digit) return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok || !std::isfinite(n)) return false;
    *number = n;
    return true;
}

QString Format(const QString& value, const QString& mask, const PlaceholderLookup& lookup) {
    qsizetype lead = 0;
    while (lead < mask.size() && mask[lead].isSpace()) ++lead;
    if (QStringView(mask).mid(lead).startsWith(kTxt))
        return expandTemplate(value, mask.mid(lead + kTxt.size()), lookup);

    if (value.trimmed().isEmpty()) {
        if (mask == QLatin1String("$0") || mask == QLatin1String("Ft0")) return QStringLiteral("          0,00");
        if (mask == QLatin1String("***Ft***")) return {};
        return value;
    }

    if (mask == QLatin1String("dd/mm/yyyy"))
        return value.mid(8, 2) + QLatin1Char('/') + value.mid(5, 2) + QLatin1Char('/') + value.left(4);
    if (mask == QLatin1String("mm/dd/yyyy"))
        return value.mid(5, 2) + QLatin1Char('/') + value.mid(8, 2) + QLatin1Char('/') + value.left(4);
    if (mask.isEmpty()) return value;
    if (value.startsWith(QLatin1String("---")) || value.startsWith(QLatin1String("==="))) return value;

    double number = 0;
    if (mask == QLatin1String("***Ft***")) {
        if (!ParseNumber(value, &number)) return value;
        return QLatin1String("***") + wholeText(RoundHalfEven(number)) + QLatin1String("***");
    }
    if (mask == QLatin1String("$")) {
        if (!ParseNumber(value, &number)) return value;
        return groupedAmount(number, true);
    }
    QString out;
    if (mask.size() >= 3 && mask[2] == QLatin1Char(':') && columnMask(value, mask, &out)) return out;
    if (mask[0] == QLatin1Char('C') || mask[0] == QLatin1Char('c'))
        return substringMask(value, mask, &out) ? out : value;
    if (mask[0] == QLatin1Char('(')) return patternMask(value, mask);
    if (mask == QLatin1String("Ft")) {
        if (!ParseNumber(value, &number)) return value;
        return groupedAmount(number, false);
    }
    return value;
}

} // namespace printing
