/*
 * Converts between a dataset's stored values and typed or textual views of one column. Reads take
 * the dataset's stored text or slot directly when the field's type matches, then a variant of the
 * exact type, and otherwise convert. Writes go through setValue, which passes values of the
 * field's own type straight on and converts the rest. Text uses dots in dates and decimals and a
 * capital E in exponents; parsing tries small readers for the common date and number forms first,
 * falls back to Qt's parsers, and throws EDatabaseError when no form accepts the text.
 */
#include "Field.h"

#include "Dataset.h"
#include "DatabaseError.h"
#include "StoredResult.h"

#include <charconv>

namespace {

/// "yyyy.MM.dd" of a valid date. Years 1 to 9999 are written directly (four digits, as the
/// general formatting writes them); other years go through the general formatting.
QString dottedDate(const QDate& d) {
    // Years outside 1 to 9999 do not fit four digits, so they go to toString; inside that range
    // each digit is written, so year 987 comes out as "0987".
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 1 || y > 9999) return d.toString(QStringLiteral("yyyy.MM.dd"));
    const char16_t text[10] = {char16_t('0' + y / 1000),
                               char16_t('0' + y / 100 % 10),
                               char16_t('0' + y / 10 % 10),
                               char16_t('0' + y % 10),
                               u'.',
                               char16_t('0' + m / 10),
                               char16_t('0' + m % 10),
                               u'.',
                               char16_t('0' + day / 10),
                               char16_t('0' + day % 10)};
    // char16_t and QChar are both single UTF-16 units, so the array is taken as ten QChars without
    // a terminator.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// "yyyy.MM.dd" or "yyyy-MM-dd", and "yyyy.MM.dd hh:mm:ss", read without Qt's format parser
// (which an import of many dates would otherwise spend most of its time in). False for any other
// form or an impossible date or time: the format parser decides those.
int digits(const QString& t, qsizetype from, qsizetype count) {
    // Gives -1 at the first non-digit, which callers read as "not this form"; callers check the
    // length first, so every index is in range, and at most four digits cannot overflow.
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// A plain decimal number (digits, sign, point, exponent) read without QString::toDouble's
// general parsing; false for anything else, which toDouble decides.
bool readPlainNumber(const QString& t, double* value) {
    const qsizetype n = t.size();
    if (n == 0 || n > 64) return false;
    char buf[64];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) return false;
        buf[i] = char(c);
    }
    const char* first = buf;
    const char* last = buf + n;
    if (*first == '+') ++first;  // from_chars takes no plus sign; toDouble does
    // After one leading '+' is dropped, a second sign fails, and '-' is allowed only as the first
    // character of the original text, so "+-1" and "++1" are refused.
    if (first == last || *first == '+' || (*first == '-' && first != buf)) return false;
    // from_chars ignores the process locale and must consume the whole buffer: "1-2" stops after
    // "1" and is refused.
    const auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last;
}

bool readPlainDate(const QString& t, QDate* date, QTime* time) {
    const qsizetype n = t.size();
    // Only lengths 10 and 19 qualify, which keeps every fixed offset below in range.
    if (n != 10 && n != 19) return false;
    const QChar sep = t.at(4);
    // The same separator must stand at both positions; a mix of '.' and '-' is refused.
    if ((sep != QLatin1Char('.') && sep != QLatin1Char('-')) || t.at(7) != sep) return false;
    const int y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
    if (y < 0 || m < 0 || d < 0) return false;
    *date = QDate(y, m, d);
    // QDate rejects impossible days, such as day 30 of month 2, leaving them to the format
    // parsers.
    if (!date->isValid()) return false;
    *time = QTime(0, 0);
    if (n == 10) return true;
    // A time part is accepted only after a dotted date; a dashed date with a time goes to the
    // format parsers.
    if (sep != QLatin1Char('.') || t.at(10) != QLatin1Char(' ') || t.at(13) != QLatin1Char(':') ||
        t.at(16) != QLatin1Char(':'))
        return false;
    const int hh = digits(t, 11, 2), mm = digits(t, 14, 2), ss = digits(t, 17, 2);
    if (hh < 0 || mm < 0 || ss < 0) return false;
    *time = QTime(hh, mm, ss);
    return time->isValid();
}

} // namespace

Field::Field(Dataset* dataset, const FieldDef& def, int index, int column)
    : dataset_(dataset), name_(def.name), type_(def.type), size_(def.size), fieldNo_(def.fieldNo), index_(index),
      column_(column) {}

QVariant Field::value() const { return dataset_->fieldValue(*this); }
bool Field::isNull() const { return !dataset_->fieldHasValue(*this); }

QString Field::floatText(double v) {
    // Negative zero compares equal to 0, so it is also written as "0" rather than with a sign.
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0) return s;
    // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
    QString mantissa = s.left(e);
    QString exponent = s.mid(e + 1);
    bool negative = exponent.startsWith(QLatin1Char('-'));
    if (exponent.startsWith(QLatin1Char('+')) || negative) exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
    return mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QString Field::formatValue(FieldType type, const QVariant& v) {
    // A String field turns any invalid or null variant into text; for other types only an invalid
    // variant gives empty text. A null variant of another type falls through, so a null int
    // formats as "0".
    if (!v.isValid() || v.isNull()) {
        if (type == FieldType::String) return v.toString();
        if (!v.isValid()) return QString();
    }
    switch (type) {
    case FieldType::String: return v.toString();
    case FieldType::Integer: return QString::number(v.toInt());
    case FieldType::Float: return floatText(v.toDouble());
    case FieldType::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? dottedDate(d) : QString();
    }
    case FieldType::Time: {
        const QTime t = v.toTime();
        return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString();
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid() || !dt.date().isValid()) return QString();
        // Midnight is shown as the date alone, so date-only values in DateTime fields read like
        // Date fields.
        if (dt.time() == QTime(0, 0)) return dottedDate(dt.date());
        return dt.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
    }
    case FieldType::Unknown: break;
    }
    return v.toString();
}

QString Field::asString() const {
    if (type_ == FieldType::String)
        if (QString text; dataset_->storedText(*this, &text)) return text;
    QVariant v = value();
    // The stored text as it is, without the general formatting (which gives the same text).
    if (type_ == FieldType::String && v.metaType().id() == QMetaType::QString)
        return std::move(*static_cast<QString*>(v.data()));
    return formatValue(type_, v);
}

qint32 Field::asInteger() const {
    if (type_ == FieldType::Integer)
        if (const unsigned char* slot = dataset_->storedSlot(*this)) return StoredResult::integerAt(slot);
    const QVariant v = value();
    if (type_ == FieldType::Integer && v.metaType().id() == QMetaType::Int)
        return *static_cast<const int*>(v.constData());
    if (type_ == FieldType::String) {
        bool ok = false;
        // Surrounding spaces are ignored; empty text gives 0, while text such as "4x" throws.
        const QString s = v.toString().trimmed();
        const int n = s.toInt(&ok);
        if (!ok && !s.isEmpty()) throw EDatabaseError(QStringLiteral("'%1' nem érvényes egész szám").arg(s));
        return n;
    }
    // Floats are rounded to the nearest integer, 2.5 giving 3.
    if (type_ == FieldType::Float) return qint32(qRound64(v.toDouble()));
    return v.toInt();
}

double Field::asFloat() const {
    if (type_ == FieldType::Float)
        if (const unsigned char* slot = dataset_->storedSlot(*this)) return StoredResult::floatAt(slot);
    const QVariant v = value();
    if (type_ == FieldType::Float && v.metaType().id() == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (type_ == FieldType::String) {
        bool ok = false;
        QString s = v.toString().trimmed();
        // Every comma becomes a point, so "1,5" reads as 1.5; empty text gives 0 and unparseable
        // text throws.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = s.toDouble(&ok);
        if (!ok && !s.isEmpty()) throw EDatabaseError(QStringLiteral("'%1' nem érvényes szám").arg(s));
        return d;
    }
    return v.toDouble();
}

QDate Field::asDate() const {
    if (type_ == FieldType::Date)
        if (const unsigned char* slot = dataset_->storedSlot(*this)) return StoredResult::dateAt(slot);
    const QVariant v = value();
    if (type_ == FieldType::Date && v.metaType().id() == QMetaType::QDate)
        return *static_cast<const QDate*>(v.constData());
    // String fields are parsed only in the dotted form; other text gives an invalid date, not an
    // error.
    if (type_ == FieldType::DateTime) return v.toDateTime().date();
    if (type_ == FieldType::String) return QDate::fromString(v.toString(), QStringLiteral("yyyy.MM.dd"));
    return v.toDate();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    // A Date field widens to midnight; no date gives an invalid date-time.
    if (type_ == FieldType::Date) {
        const QDate d = v.toDate();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    return v.toDateTime();
}

void Field::setValue(const QVariant& v) {
    // A value of the field's own type goes in as it is (one per field of every post).
    switch (type_) {
    case FieldType::String:
        if (v.typeId() == QMetaType::QString) return dataset_->setFieldValue(*this, v);
        break;
    case FieldType::Integer:
        if (v.typeId() == QMetaType::Int) return dataset_->setFieldValue(*this, v);
        break;
    case FieldType::Float:
        if (v.typeId() == QMetaType::Double) return dataset_->setFieldValue(*this, v);
        break;
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate) return dataset_->setFieldValue(*this, v);
        break;
    default: break;
    }
    QVariant typed = v;
    switch (type_) {
    // An invalid variant becomes an empty string for String fields but stays invalid for numbers;
    // Date fields take the date of a QDateTime, DateTime fields widen a QDate to midnight, and
    // other combinations pass unchanged.
    case FieldType::String: typed = v.isValid() ? QVariant(v.toString()) : QVariant(QString()); break;
    case FieldType::Integer: if (v.isValid()) typed = v.toInt(); break;
    case FieldType::Float: if (v.isValid()) typed = v.toDouble(); break;
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDateTime) typed = v.toDateTime().date();
        break;
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate) typed = v.toDate().isValid() ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : QVariant(QDateTime());
        break;
    default: break;
    }
    dataset_->setFieldValue(*this, typed);
}

void Field::setAsString(const QString& text) {
    // String text is stored untrimmed; every other type parses the trimmed text.
    if (type_ == FieldType::String) return setValue(text);
    const QString t = text.trimmed();
    switch (type_) {
    case FieldType::String: break;
    case FieldType::Integer: {
        // Empty text clears a numeric field.
        if (t.isEmpty()) return clear();
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok) throw EDatabaseError(QStringLiteral("'%1' nem érvényes egész szám").arg(text));
        setValue(n);
        return;
    }
    case FieldType::Float: {
        if (t.isEmpty()) return clear();
        QString s = t;
        s.remove(QLatin1Char(' '));
        const qsizetype comma = s.indexOf(QLatin1Char(','));
        if (comma >= 0) s[comma] = QLatin1Char('.');
        double d = 0;
        bool ok = readPlainNumber(s, &d);
        if (!ok) d = s.toDouble(&ok);
        if (!ok) throw EDatabaseError(QStringLiteral("'%1' nem érvényes szám").arg(text));
        setValue(d);
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // Empty text stores "no date" of the field's type rather than clearing it.
        if (t.isEmpty()) return setValue(type_ == FieldType::Date ? QVariant(QDate()) : QVariant(QDateTime()));
        QDate plainDate;
        QTime plainTime;
        if (readPlainDate(t, &plainDate, &plainTime))
            return setValue(type_ == FieldType::Date ? QVariant(plainDate) : QVariant(QDateTime(plainDate, plainTime)));
        // Then the full dotted date and time; failing that, the first ten characters as a dotted
        // or dashed date, so text with a time lacking seconds keeps only its date at midnight;
        // last, the whole text with one-digit month and day.
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy.MM.dd hh:mm:ss"));
        if (!dt.isValid()) {
            const QString dateText = t.left(10);
            QDate d = QDate::fromString(dateText, QStringLiteral("yyyy.MM.dd"));
            if (!d.isValid()) d = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy.M.d"));
            if (!d.isValid()) throw EDatabaseError(QStringLiteral("'%1' nem érvényes dátum").arg(text));
            dt = QDateTime(d, QTime(0, 0));
        }
        setValue(type_ == FieldType::Date ? QVariant(dt.date()) : QVariant(dt));
        return;
    }
    case FieldType::Time: {
        if (t.isEmpty()) return setValue(QTime());
        QTime tm = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
        // A time without seconds is accepted through the second format.
        if (!tm.isValid()) tm = QTime::fromString(t, QStringLiteral("h:mm"));
        if (!tm.isValid()) throw EDatabaseError(QStringLiteral("'%1' nem érvényes időpont").arg(text));
        setValue(tm);
        return;
    }
    case FieldType::Unknown: break;
    }
    // Unknown types store the original, untrimmed text.
    setValue(text);
}

// The invalid variant goes straight to the dataset; setValue would turn it into an empty string
// for String fields.
void Field::clear() { dataset_->setFieldValue(*this, QVariant()); }
