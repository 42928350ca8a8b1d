#pragma once
#include "FieldTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class Dataset;

/// A field of an open dataset: one column of its result. Values are read from and written to
/// the dataset's active record.
class Field {
public:
    Field(Dataset* dataset, const FieldDef& def, int index, int column);

    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    int size() const { return size_; }
    int fieldNo() const { return fieldNo_; }
    /// Position in the dataset's field list, from 0.
    int index() const { return index_; }
    /// Position of the column in the result (skipped columns counted), from 0.
    int column() const { return column_; }
    Dataset* dataset() const { return dataset_; }

    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString& label) { label_ = label; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    /// The value of the active record: int, double, QDate, QTime, QDateTime or QString.
    QVariant value() const;
    /// True when the field has no value: only an empty (or NULL) string; numbers and dates
    /// always have one (NULL numbers read as 0, NULL dates as no date).
    bool isNull() const;

    /// Display text under the process-wide formats: decimal point ".", dates "yyyy.MM.dd",
    /// times "hh:mm:ss"; no date gives the empty text.
    QString asString() const;
    QString displayText() const { return asString(); }
    qint32 asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

    /// Setting a value needs the dataset in edit or insert state.
    void setValue(const QVariant& value);
    /// Parses the text by the field's type; throws EDatabaseError on text that does not convert.
    void setAsString(const QString& text);
    void setAsInteger(qint32 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDate(const QDate& d) { setValue(d); }
    void clear();

    /// The display text of a value of the given type (the formatting used by asString()).
    static QString formatValue(FieldType type, const QVariant& value);
    /// Float text as the platform writes it: up to 15 significant digits, shortest form,
    /// exponent written like 1E20.
    static QString floatText(double v);

private:
    Dataset* dataset_;
    QString name_;
    QString label_;
    FieldType type_;
    int size_;
    int fieldNo_;
    int index_;
    int column_;
    bool visible_ = true;
};
