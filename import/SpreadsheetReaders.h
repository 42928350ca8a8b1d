#pragma once
// What the three spreadsheet readers share: the sparse store of a sheet's cell texts, the texts
// of numbers and dates, and the readers' entry points behind spreadsheet::open.
#include "Spreadsheet.h"

#include <QString>

#include <vector>

namespace spreadsheet::detail {

/// Cell texts of one sheet by column and row, only the cells that hold a text: a sheet with a
/// cell at XFD1048576 costs one entry, not the rectangle up to it. Filled in any order (readers
/// give row after row), then finished once and looked up by binary search.
class CellStore {
public:
    void reserve(qsizetype cells) { cells_.reserve(size_t(cells)); }
    /// Sets the text of a cell (column 0-based, row 1-based); an empty text leaves it blank.
    void set(int column, int row, const QString& text);
    /// Orders the cells for lookup; a cell given twice keeps its last text.
    void finish();
    QString text(int column, int row) const;
    int rowCount() const { return lastRow_; }

private:
    static quint64 key(int column, int row) { return (quint64(quint32(row)) << 32) | quint32(column); }
    struct Cell {
        quint64 key;
        QString text;
    };
    std::vector<Cell> cells_;
    bool ordered_ = true;
    int lastRow_ = 0;
};

/// A reader over a filled CellStore.
class StoredSheet : public Reader {
public:
    StoredSheet(Format format, CellStore cells) : format_(format), cells_(std::move(cells)) { cells_.finish(); }
    Format format() const override { return format_; }
    int rowCount() const override { return cells_.rowCount(); }
    QString cellText(int column, int row) const override { return cells_.text(column, row); }

private:
    Format format_;
    CellStore cells_;
};

/// The text of a number: "." as decimal point, no exponent or thousands separator, the fewest
/// digits that read back as the same value; "-0" is "0".
QString numberText(double value);

/// Which day a serial day number counts from.
enum class DateSystem {
    Excel1900,  ///< 1 = 1900-01-01, with the non-existent 1900-02-29 as day 60
    Excel1904,  ///< 0 = 1904-01-01
};
/// The text of a date serial as "yyyy.MM.dd", with " hh:mm:ss" when it has a time of day, a
/// time of day alone as "hh:mm:ss"; the number's text when it is no date (negative, past 9999).
QString serialDateText(double serial, DateSystem system);

/// The text of an ISO 8601 date or date and time ("2026-12-17", "2026-12-17T10:30:00",
/// "2026-12-17 10:30:00", "10:30:00") in the same form; empty when it is none.
QString isoDateText(QStringView iso);

/// The readers: Ok with the reader, else WrongFormat or ReadError with the reason.
/// `bareBiff5`: the file is a BIFF5 workbook stream without the compound file around it.
OpenResult openXls(const QString& path, bool bareBiff5);
OpenResult openXlsx(const QString& path);
OpenResult openCsv(const QString& path);

/// A result with the status and its Hungarian detail.
OpenResult failure(OpenResult::Status status, const QString& detail);

} // namespace spreadsheet::detail
