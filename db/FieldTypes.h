#pragma once
#include <QString>

/// The field types of the dataset framework. Unknown marks a column type that is not mapped.
enum class FieldType { Unknown, String, Integer, Float, Date, Time, DateTime };

/// A field definition as built from a result's columns.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;          // strings: length in characters; other types: 0
    bool required = false;
    int fieldNo = 0;       // 1-based column number in the result, skipped columns counted
};
