#pragma once
// The CSV component: writes an open dataset to a CSV file and appends the rows of such a file to
// a table. Text in the file is in the Windows-1250 code page. Logic only; messages go through
// the prompt service.
#include "TableAppender.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dataset;
class TUniSQLTable;

class TCSVEXPIMP {
public:
    /// The file written and read.
    QString CSVnev = QStringLiteral("Export.CSV");
    /// Written after every value and field name; ends a value on reading.
    QString Elvalaszt = QStringLiteral(";");
    /// A header line with the field names: written on export, skipped on import.
    bool Elsonemkell = false;
    /// Show the final message of an export or import.
    bool OKMsg = true;
    /// Called with every statement the import ran to fill null values, after the server ran it
    /// (for a statement log).
    std::function<void(const QString&)> OnCommand;

    /// Rows of an import sent in one transaction.
    static constexpr int kBlockRows = TableAppender::kBlockRows;

    /// Writes every row of the open dataset, from the first, and returns to the row that was
    /// active. The file is written under a temporary name and takes its name only when complete;
    /// a file that cannot be written is reported and left as it was. Returns the number of rows
    /// written, -1 on failure.
    int Export(Dataset& data);

    /// Appends a row to the open table for every line of the file (after the header line when
    /// Elsonemkell is set), each block of kBlockRows lines in one transaction (TableAppender),
    /// then fills the table's null values. Rows with a value that
    /// does not convert, and rows the server refuses, are reported and left out. Returns the
    /// number of rows added, -1 when the file is missing or unreadable.
    int Import(TUniSQLTable& table);

    /// The line of one dataset row as written to the file (without the line end).
    QString rowLine(const Dataset& data) const;
    /// The same line appended to `line` (the export reuses one buffer for every row).
    void appendRowLine(QString& line, const Dataset& data) const;
    /// The values of one line, in order, split as the import reads them.
    QStringList splitLine(const QString& line) const;
    /// The statements that set the table's null values to an empty value, one per column that
    /// may hold a null (the open table's NOT NULL columns have none).
    static QStringList nullFillStatements(const TUniSQLTable& table);
};
