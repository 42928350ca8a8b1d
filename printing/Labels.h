#pragma once
// Address labels: the day's label list (table ETIKET), the print list chosen from it, the sheet
// settings "ETIKET.INI" and the label sheets drawn as recorded pages (see RenderDraw.h), which are
// printed or written into a PDF by the label window.
//
// Sheet geometry: the positions of a sheet are counted along a row first (columns 1..columns),
// then down the sheet (rows 1..rows); after the last position of a sheet the next one starts a new
// page at column 1, row 1. The first `skip` positions stay empty (a half-used sheet). A label at
// column c, row r lies at x = width * (c - 1) + left mm, y = height * (r - 1) + top mm, with the
// page measured as 210 mm wide and 295 mm high: a millimetre across is paper width / 210, down
// paper height / 295 (so a sheet laid out for that page lands the same on any paper).
#include "RenderDraw.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class TUniSQLDatabase;

namespace labels {

/// One row of ETIKET.
struct Entry {
    int serial = 0;       ///< SORSZAM
    QString partner;      ///< PARTNER (partner code; empty for a hand-typed address)
    QString name;         ///< NEV
    QString country;      ///< ORSZAG
    QString postalCode;   ///< IRSZ
    QString city;         ///< VAROS
    QString street;       ///< CIM
    qint64 invoice = 0;   ///< SZLASZAM (0 when none)
};

// ---- Sheet settings ----------------------------------------------------------------------------

inline constexpr const char* kSettingsFile = "ETIKET.INI";

/// [ETIKET] of "ETIKET.INI".
struct SheetSettings {
    int columns = 2;   ///< COSZLOP, 1-4
    int rows = 8;      ///< CSOR, 1-20
    int height = 30;   ///< CMAG, label height in mm, at least 10
    int width = 100;   ///< CSZEL, label width in mm, 10-200
    int left = 5;      ///< BALM, left margin in mm
    int top = 5;       ///< FMAR, top margin in mm
    QString fontSize = QStringLiteral("10"); ///< FONTSIZE, font height in points (text)

    int perSheet() const { return columns * rows; }
    /// The font height in points: FONTSIZE as a whole number, 10 when it is not one or not positive.
    int fontPoints() const;
    /// The values brought into their ranges (a hand-edited file may hold anything).
    SheetSettings bounded() const;
    bool operator==(const SheetSettings&) const = default;
};

/// Reads `path` after applying its update overlays ("ETIKET_add.ini", "ETIKET_upd.ini") from
/// `overlayFolder`; missing keys give the defaults. `error` gets an overlay that could not be saved.
SheetSettings readSettings(const QString& path, const QString& overlayFolder, QString* error = nullptr);
/// Writes every key of [ETIKET] into `path` (the file's other sections stay). False with the reason.
bool writeSettings(const QString& path, const SheetSettings& settings, QString* error = nullptr);

/// The "Kihagyni" count: a whole number of at least 0; anything unreadable skips none.
int skipCount(const QString& text);

// ---- The print list ----------------------------------------------------------------------------

/// The entries chosen for printing, in the order chosen: serials, partner codes and names side by
/// side. A partner is printed once: an entry whose partner code is already in the list is not
/// added (entries without a partner code, typed in by hand, are told apart by their serials).
class PrintList {
public:
    /// Adds `e` unless its serial or its partner is already in the list. A serial already in the
    /// list gets `e`'s name. Returns the index of the added line, -1 when nothing was added.
    int add(const Entry& e);
    void remove(int index);
    void clear();
    int indexOfSerial(int serial) const { return int(serials_.indexOf(serial)); }
    int size() const { return int(serials_.size()); }
    bool isEmpty() const { return serials_.isEmpty(); }
    const QList<int>& serials() const { return serials_; }
    const QStringList& partners() const { return partners_; }
    const QStringList& names() const { return names_; }

private:
    QList<int> serials_;
    QStringList partners_;
    QStringList names_;
};

// ---- The table ---------------------------------------------------------------------------------

/// Every entry in the order the window shows them (SZLASZAM, SORSZAM). Throws EDatabaseError.
QList<Entry> readAll(TUniSQLDatabase& db);
/// The entry of `serial`; none when it is not in the table. Throws EDatabaseError.
std::optional<Entry> read(TUniSQLDatabase& db, int serial);
/// Appends `e` under the next serial (highest + 1, 1 for the first), taken under the table's write
/// lock so two workstations never share a serial. Returns the entry as stored. Throws.
Entry append(TUniSQLDatabase& db, Entry e);
/// Writes name, postal code, city and street of `e` into its row. Throws when no row was changed.
void update(TUniSQLDatabase& db, const Entry& e);
/// Deletes the entry of `serial`. Throws when there was no such row.
void remove(TUniSQLDatabase& db, int serial);
/// Empties the day's label list ("delete from ETIKET").
void removeAll(TUniSQLDatabase& db);
/// An entry made from a partner of the partner browser (PKOD, PNEV1, IRSZ, VAROS, CIM).
Entry fromPartner(const QVariantMap& partner);

/// The invoice numbers "Számlaszám:" from and to as typed: an empty first number, a number that is
/// not one, or a second number below the first gives the Hungarian message; an empty second
/// number takes the first.
struct InvoiceRange {
    qint64 from = 0;
    qint64 to = 0;
};
std::optional<InvoiceRange> parseInvoiceRange(const QString& from, const QString& to, QString* message);
/// The entries of the invoices of `range` whose partner is in the partner table, by invoice
/// number: an entry already made from the invoice is reused, else one is appended with the
/// invoice's partner and address. Throws EDatabaseError.
QList<Entry> entriesForInvoices(TUniSQLDatabase& db, const InvoiceRange& range);

// ---- Sheets ------------------------------------------------------------------------------------

/// Where label `index` (from 0) of a print with `skip` positions skipped lies.
struct Position {
    int page = 0;   ///< from 0
    int column = 1; ///< from 1
    int row = 1;    ///< from 1
};
Position positionOf(int index, int skip, const SheetSettings& settings);

/// The top left corner of the label at (column, row) on `paper` (layout units, 0.1 mm); `dx`, `dy`
/// are millimetres inside the label.
QPoint labelPoint(const SheetSettings& settings, QSize paper, int column, int row, int dx = 0, int dy = 0);

/// The A4 page the PDF sheets are written on, in layout units.
inline constexpr QSize kA4{2100, 2970};

/// Draws the labels of `serials` onto pages of `paper`: each serial is read through `entry`; a
/// serial that gives none is reported through `missing` and its position stays empty. The name in
/// bold at the label's corner, the city underlined 10 mm right and down, the street 10 mm right
/// and 16 mm down, the postal code 16 mm right and 22 mm down.
std::vector<render::Page> drawSheets(const QList<int>& serials, int skip, const SheetSettings& settings, QSize paper,
                                     const std::function<std::optional<Entry>(int)>& entry,
                                     const std::function<void(int serial)>& missing = {});

} // namespace labels
