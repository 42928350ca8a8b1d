#pragma once
// Reading the first sheet of a spreadsheet file: an Excel 5.0 or 97-2003 workbook (.xls, through
// FreeXL), an Office Open XML workbook (.xlsx, libzip and Qt's XML stream reader) or a ";"
// separated text file (.csv, UTF-8 or Windows-1250). Every reader holds the whole sheet after
// opening and hands out cell texts by column and row.
#include <QString>

#include <memory>

namespace spreadsheet {

enum class Format {
    Excel5,   ///< BIFF5 (Excel 5.0/95)
    Excel97,  ///< BIFF8 (Excel 97-2003)
    Xlsx,     ///< Office Open XML
    Csv,      ///< ";" separated text
};

/// The text of the cells of the first sheet.
class Reader {
public:
    virtual ~Reader() = default;
    virtual Format format() const = 0;
    /// The number of the last row that holds any cell (1-based), 0 for an empty sheet.
    virtual int rowCount() const = 0;
    /// The text of the cell at `column` (0 = A) and `row` (1 = the first row); empty for a blank
    /// cell or one outside the sheet. A number is written with "." as decimal point, without
    /// exponent or thousands separator, in the fewest digits that read back as the same value
    /// ("12.5", "1000000", "0.1"); a date as "yyyy.MM.dd" (with " hh:mm:ss" when it has a time of
    /// day); a text as it stands (not trimmed).
    virtual QString cellText(int column, int row) const = 0;
};

struct OpenResult {
    enum class Status {
        Ok,
        NotFound,       ///< no such file
        WrongFormat,    ///< not a workbook this program reads (a renamed text file, a damaged or
                        ///< encrypted workbook, another version)
        ReadError,      ///< the file exists but cannot be read (permissions, I/O)
    };
    Status status = Status::Ok;
    std::unique_ptr<Reader> reader;  ///< set when status is Ok
    QString detail;                  ///< why, in Hungarian (for WrongFormat and ReadError)
};

/// Opens `path`: a name ending in ".csv" (any case) as ";" separated text, any other by its
/// content (a ZIP archive as .xlsx, an OLE2 compound file or a BIFF5 stream as .xls), so a
/// workbook renamed to the wrong extension is still read and a text file named ".xls" is
/// WrongFormat.
OpenResult open(const QString& path);

} // namespace spreadsheet
