#include "ReportComponents.h"

#include "Field.h"

#include <cmath>

namespace reports {

QString currencyText(double value) {
    const double rounded = std::round(value * 100.0) / 100.0;
    QString digits = QString::number(std::fabs(rounded), 'f', 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    for (qsizetype i = point - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(' '));
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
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
