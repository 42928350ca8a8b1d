#include "ReportComponents.h"

#include "Field.h"

#include <cmath>

namespace reports {

void appendCurrency(QByteArray& out, double value) {
    const double cents = std::round(std::fabs(value) * 100.0);
    // Digits by hand: printf would follow the C locale's decimal separator.
    QByteArray digits = cents < 1e17 ? QByteArray::number(qint64(cents)) : QByteArray::number(cents, 'f', 0);
    if (digits.size() < 3) digits = digits.rightJustified(3, '0');
    if (value < 0 && cents != 0) out += '-';
    const qsizetype whole = digits.size() - 2;  // digits before the point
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

QString DataSource::displayText(const Field& field) const {
    if (isCurrency(field.name()) && (field.dataType() == FieldType::Float || field.dataType() == FieldType::Integer))
        return currencyText(field.asFloat());
    return field.displayText();
}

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
