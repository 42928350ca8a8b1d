/*
 * Formats currency amounts and builds the report tree in code. currencyInto writes an amount into
 * a fixed buffer supplied by the caller. appendCurrency does the same but falls back to Qt number
 * formatting for amounts too large for that buffer. currencyText and DataSource::displayText wrap
 * these for display. The add helpers create owned children, link each child to its parent and
 * return it so the caller can set further properties.
 */
#include "ReportComponents.h"

#include "Field.h"

#include <cmath>

namespace reports {

// Works in whole cents and emits digits lowest first, always at least three, so amounts under one
// unit get a leading zero. For example, -1234.5 gives 123450 cents, whole 4 and the text "-1
// 234.50". -0.001 rounds to zero cents and prints "0.00" with no sign. NaN and infinity also fail
// the cents < 1e17 test. No terminating NUL is written.
char* currencyInto(double value, char* dst) {
    const double cents = std::round(std::fabs(value) * 100.0);
    if (!(cents < 1e17)) return nullptr;
    // Digits by hand: printf would follow the C locale's decimal separator.
    char digits[20];
    int count = 0;
    for (auto c = static_cast<quint64>(cents); c || count < 3; c /= 10) digits[count++] = char('0' + c % 10);
    if (value < 0 && cents != 0) *dst++ = '-';
    const int whole = count - 2;  // digits before the point
    for (int i = 0; i < whole; ++i) {
        if (i && (whole - i) % 3 == 0) *dst++ = ' ';
        *dst++ = digits[count - 1 - i];
    }
    *dst++ = '.';
    *dst++ = digits[1];
    *dst++ = digits[0];
    return dst;
}

// Amounts that currencyInto rejects are built from QByteArray::number's fixed-point digits,
// grouped the same way.
void appendCurrency(QByteArray& out, double value) {
    char text[kCurrencyRoom];
    if (const char* end = currencyInto(value, text)) {
        out.append(text, end - text);
        return;
    }
    const double cents = std::round(std::fabs(value) * 100.0);
    const QByteArray digits = QByteArray::number(cents, 'f', 0);
    if (value < 0) out += '-';
    const qsizetype whole = digits.size() - 2;
    for (qsizetype i = 0; i < whole; ++i) {
        if (i && (whole - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    out += '.';
    out.append(digits.constData() + whole, 2);
}

QString currencyText(double value) {
    QByteArray text;
    appendCurrency(text, value);
    return QString::fromLatin1(text);
}

// Only integer and float fields listed as currency take the currency format; any other field uses
// its own display text.
QString DataSource::displayText(const Field& field) const {
    if (isCurrency(field.name()) && (field.dataType() == FieldType::Float || field.dataType() == FieldType::Integer))
        return currencyText(field.asFloat());
    return field.displayText();
}

// The child is held by a unique_ptr, so the returned reference stays valid while further children
// are added.
Component& Component::add(Tag tag, const QString& name) {
    auto child = std::make_unique<Component>(tag, name);
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

Component& Component::addLabel(const QString& name, const QString& text, int x, int y, int w, int h) {
    Component& c = add(Tag::Label, name);
    c.caption = text;
    c.left = x, c.top = y, c.width = w, c.height = h;
    return c;
}

Component& Component::addField(const QString& name, const DataSource* source, const QString& field, int x, int y,
                               int w, int h) {
    Component& c = add(Tag::Field, name);
    c.dataSource = source;
    c.dataField = field;
    c.left = x, c.top = y, c.width = w, c.height = h;
    return c;
}

Component& Component::addHintField(const QString& name, const QString& text, int x, int y, int w, int h) {
    Component& c = add(Tag::Field, name);
    c.hint = text;
    c.left = x, c.top = y, c.width = w, c.height = h;
    return c;
}

} // namespace reports
