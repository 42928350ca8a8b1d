/*
 * Reads and writes the ETIKET label table, keeps the print list, loads and saves the [ETIKET]
 * sheet settings, and draws labels onto recorded pages. Every read goes through query(), which
 * turns each result row into an Entry with entryOf(). append() and update() pass values through
 * cut() first so they fit the columns. Sheet drawing uses positionOf() and labelPoint(), and both
 * work on bounded settings, so out-of-range values from a hand-edited file never reach the
 * division or the scaling. entriesForInvoices() may call append(), so reading an invoice range can
 * also insert rows.
 */
#include "Labels.h"

#include "DatabaseError.h"
#include "IniOverlay.h"
#include "SqlSteps.h"
#include "TUniSQLQuery.h"

#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>

namespace labels {

namespace {

// The one section name for every key, shared by readSettings and writeSettings so both sides of
// the file agree.
const QString kSection = QStringLiteral("ETIKET");
// The base select shared by readAll, read and the lookup in entriesForInvoices. Its columns are
// the ones entryOf reads, so a column added here needs a matching line there.
const QString kColumns = QStringLiteral("select SORSZAM, PARTNER, NEV, ORSZAG, IRSZ, VAROS, CIM, SZLASZAM from ETIKET");

// A column that is absent from the result or NULL gives an empty string instead of failing. This
// lets entryOf read partial selects such as the invoice query, which has no SORSZAM or ORSZAG.
QString text(const TUniSQLQuery& q, const char* column) {
    const Field* f = q.findField(QString::fromLatin1(column));
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// Numbers that cannot be read become 0. A missing SORSZAM gives serial 0, and a missing or NULL
// SZLASZAM gives invoice 0, which the rest of the file treats as no invoice.
Entry entryOf(const TUniSQLQuery& q) {
    Entry e;
    e.serial = text(q, "SORSZAM").toInt();
    e.partner = text(q, "PARTNER");
    e.name = text(q, "NEV");
    e.country = text(q, "ORSZAG");
    e.postalCode = text(q, "IRSZ");
    e.city = text(q, "VAROS");
    e.street = text(q, "CIM");
    e.invoice = text(q, "SZLASZAM").toLongLong();
    return e;
}

// Parameters are set by name before open. The query is closed before returning, so callers get a
// plain list with nothing left open.
QList<Entry> query(TUniSQLDatabase& db, const QString& sql, const invsql::Params& params = {}) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(sql);
    for (const sqltext::Param& p : params) q.SetParam(p.name, p.value);
    q.open();
    QList<Entry> out;
    for (q.first(); !q.eof(); q.next()) out << entryOf(q);
    q.close();
    return out;
}

/// The widths of the columns: longer text would be refused by a strict server.
Entry cut(Entry e) {
    // For example, a 45-character name keeps its first 40 characters, and an 11-character partner
    // code keeps 8.
    e.partner = e.partner.left(8);
    e.name = e.name.left(40);
    e.country = e.country.left(20);
    e.postalCode = e.postalCode.left(10);
    e.city = e.city.left(40);
    e.street = e.street.left(40);
    return e;
}

// Scales millimetres by paper units per page millimetre, rounded with render::roundEven. For
// example, 105 mm on paper 2100 units wide over a 210 mm page gives 1050.
int mmToUnits(double mm, int paperUnits, double pageMm) { return render::roundEven(mm * paperUnits / pageMm); }

} // namespace

// ---- Sheet settings ----------------------------------------------------------------------------

int SheetSettings::fontPoints() const {
    // A fractional "10.5", an empty text, "0" or "-3" all fall back to 10.
    bool ok = false;
    const int n = fontSize.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 10;
}

SheetSettings SheetSettings::bounded() const {
    SheetSettings s = *this;
    // For example, 6 columns become 4 and 0 rows become 1. Height and the two margins only have a
    // lower bound.
    s.columns = std::clamp(columns, 1, 4);
    s.rows = std::clamp(rows, 1, 20);
    s.height = std::max(height, 10);
    s.width = std::clamp(width, 10, 200);
    s.left = std::max(left, 0);
    s.top = std::max(top, 0);
    return s;
}

// Each key falls back to the default already in s. The whole set is then bounded, so callers never
// see out-of-range values even from a damaged file.
SheetSettings readSettings(const QString& path, const QString& overlayFolder, QString* error) {
    const IniFile ini = openSettingsFile(path, overlayFolder, error);
    SheetSettings s;
    s.columns = ini.readInteger(kSection, QStringLiteral("COSZLOP"), s.columns);
    s.rows = ini.readInteger(kSection, QStringLiteral("CSOR"), s.rows);
    s.height = ini.readInteger(kSection, QStringLiteral("CMAG"), s.height);
    s.width = ini.readInteger(kSection, QStringLiteral("CSZEL"), s.width);
    s.left = ini.readInteger(kSection, QStringLiteral("BALM"), s.left);
    s.top = ini.readInteger(kSection, QStringLiteral("FMAR"), s.top);
    s.fontSize = ini.readString(kSection, QStringLiteral("FONTSIZE"), s.fontSize);
    return s.bounded();
}

// The values are written as given, without bounding. `error` is filled only when the save fails.
bool writeSettings(const QString& path, const SheetSettings& settings, QString* error) {
    IniFile ini(path);
    ini.writeInteger(kSection, QStringLiteral("COSZLOP"), settings.columns);
    ini.writeInteger(kSection, QStringLiteral("CSOR"), settings.rows);
    ini.writeInteger(kSection, QStringLiteral("CMAG"), settings.height);
    ini.writeInteger(kSection, QStringLiteral("CSZEL"), settings.width);
    ini.writeInteger(kSection, QStringLiteral("BALM"), settings.left);
    ini.writeInteger(kSection, QStringLiteral("FMAR"), settings.top);
    ini.writeString(kSection, QStringLiteral("FONTSIZE"), settings.fontSize);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

// For example, " 3 " gives 3, while "-2" and "abc" give 0.
int skipCount(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// ---- The print list ----------------------------------------------------------------------------

int PrintList::add(const Entry& e) {
    // A serial already in the list only refreshes its name, so re-adding an edited entry updates
    // the shown line without moving it.
    const int at = indexOfSerial(e.serial);
    if (at >= 0) {
        names_[at] = e.name;
        return -1;
    }
    // Entries with an empty partner code skip this check, so several hand-typed addresses can be
    // listed. A second entry for a listed partner code is refused even under a new serial.
    if (!e.partner.isEmpty() && partners_.contains(e.partner)) return -1;
    // The three lists always grow, shrink and empty together, so one index addresses the same
    // entry in each.
    serials_ << e.serial;
    partners_ << e.partner;
    names_ << e.name;
    return int(serials_.size()) - 1;
}

void PrintList::remove(int index) {
    // Indices out of range are ignored, not reported.
    if (index < 0 || index >= serials_.size()) return;
    serials_.removeAt(index);
    partners_.removeAt(index);
    names_.removeAt(index);
}

void PrintList::clear() {
    serials_.clear();
    partners_.clear();
    names_.clear();
}

// ---- The table ---------------------------------------------------------------------------------

QList<Entry> readAll(TUniSQLDatabase& db) { return query(db, kColumns + QStringLiteral(" order by SZLASZAM, SORSZAM")); }

std::optional<Entry> read(TUniSQLDatabase& db, int serial) {
    // An absent serial gives an empty result and so nullopt. When several rows match, the first is
    // taken.
    const QList<Entry> found =
        query(db, kColumns + QStringLiteral(" where SORSZAM = :PSORSZAM"), {{QStringLiteral("PSORSZAM"), QString::number(serial)}});
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

Entry append(TUniSQLDatabase& db, Entry e) {
    // Cutting happens before the insert so a value that is too long cannot make the statement
    // fail.
    e = cut(e);
    // The lock is taken before max(SORSZAM) is read and released only after the insert. This keeps
    // the read and the insert together, so no other writer can take the same serial between them.
    invsql::WriteLock lock(db, {QStringLiteral("ETIKET")});
    // The new serial is the highest plus one, for example 41 after 40.
    e.serial = invsql::scalar(db, QStringLiteral("select max(SORSZAM) from ETIKET")).toInt() + 1;
    // Invoice 0 is sent as NULL, and entryOf reads a NULL SZLASZAM back as 0, so the value
    // round-trips.
    const qint64 rows = invsql::exec(
        db,
        QStringLiteral("insert into ETIKET (SORSZAM,PARTNER,NEV,ORSZAG,IRSZ,VAROS,CIM,SZLASZAM) "
                       "values (:PSORSZAM,':PPARTNER',':PNEV',':PORSZAG',':PIRSZ',':PVAROS',':PCIM',:PSZLASZAM)"),
        {{QStringLiteral("PSORSZAM"), QString::number(e.serial)},
         {QStringLiteral("PPARTNER"), e.partner},
         {QStringLiteral("PNEV"), e.name},
         {QStringLiteral("PORSZAG"), e.country},
         {QStringLiteral("PIRSZ"), e.postalCode},
         {QStringLiteral("PVAROS"), e.city},
         {QStringLiteral("PCIM"), e.street},
         {QStringLiteral("PSZLASZAM"), e.invoice != 0 ? QString::number(e.invoice) : QStringLiteral("NULL")}});
    // Exactly one inserted row counts as success; any other count throws with the entry's name.
    if (rows != 1) throw EDatabaseError(QStringLiteral("Az etiket nem került be a listába: ") + e.name);
    // Released only after a confirmed insert.
    lock.release();
    return e;
}

void update(TUniSQLDatabase& db, const Entry& entry) {
    // Only the name and address columns change. Partner, country and invoice keep their stored
    // values.
    const Entry e = cut(entry);
    // No changed row means the serial is no longer in the table, and this is raised as an error
    // rather than ignored.
    if (invsql::exec(db,
                     QStringLiteral("update ETIKET set NEV = ':PNEV', IRSZ = ':PIRSZ', VAROS = ':PVAROS', CIM = ':PCIM' "
                                    "where SORSZAM = :PSORSZAM"),
                     {{QStringLiteral("PNEV"), e.name},
                      {QStringLiteral("PIRSZ"), e.postalCode},
                      {QStringLiteral("PVAROS"), e.city},
                      {QStringLiteral("PCIM"), e.street},
                      {QStringLiteral("PSORSZAM"), QString::number(e.serial)}}) < 1)
        throw EDatabaseError(QStringLiteral("Az etiket már nincs a listában: ") + QString::number(e.serial));
}

void remove(TUniSQLDatabase& db, int serial) {
    if (invsql::exec(db, QStringLiteral("delete from ETIKET where SORSZAM = :PSORSZAM"),
                     {{QStringLiteral("PSORSZAM"), QString::number(serial)}}) < 1)
        throw EDatabaseError(QStringLiteral("Az etiket már nincs a listában: ") + QString::number(serial));
}

// The affected row count is not checked, so emptying an already empty table is not an error.
void removeAll(TUniSQLDatabase& db) { invsql::exec(db, QStringLiteral("delete from ETIKET")); }

// Serial, country and invoice stay at their defaults; append() assigns the serial later.
Entry fromPartner(const QVariantMap& partner) {
    Entry e;
    e.partner = partner.value(QStringLiteral("PKOD")).toString().trimmed();
    e.name = partner.value(QStringLiteral("PNEV1")).toString().trimmed();
    e.postalCode = partner.value(QStringLiteral("IRSZ")).toString().trimmed();
    e.city = partner.value(QStringLiteral("VAROS")).toString().trimmed();
    e.street = partner.value(QStringLiteral("CIM")).toString().trimmed();
    return e;
}

std::optional<InvoiceRange> parseInvoiceRange(const QString& from, const QString& to, QString* message) {
    // The message is stored only when a pointer was given.
    auto fail = [&](const QString& m) {
        if (message) *message = m;
        return std::nullopt;
    };
    // For example, from "100" with to "" gives 100..100. From "100" with to "90" fails, and so
    // does from "abc".
    if (from.trimmed().isEmpty()) return fail(QStringLiteral("Írjon be egy számlaszámot"));
    bool ok = false;
    InvoiceRange r;
    r.from = from.trimmed().toLongLong(&ok);
    if (!ok) return fail(QStringLiteral("Hibás kitöltés"));
    if (to.trimmed().isEmpty()) {
        r.to = r.from;
        return r;
    }
    r.to = to.trimmed().toLongLong(&ok);
    // Equal bounds are accepted and give a single invoice.
    if (!ok || r.to < r.from) return fail(QStringLiteral("Hibás kitöltés"));
    return r;
}

// The inner join on PARTNER drops any invoice whose partner code has no partner row.
QList<Entry> entriesForInvoices(TUniSQLDatabase& db, const InvoiceRange& range) {
    // The invoice's partner and address under the label table's column names.
    const QList<Entry> invoices = query(
        db,
        QStringLiteral("select SZLAFEJ.SZLASZAM, SZLAFEJ.PKOD PARTNER, SZLAFEJ.PNEV1 NEV, SZLAFEJ.IRSZ, SZLAFEJ.VAROS, "
                       "SZLAFEJ.CIM from SZLAFEJ join PARTNER on PARTNER.PKOD = SZLAFEJ.PKOD "
                       "where SZLAFEJ.SZLASZAM >= :PTOL and SZLAFEJ.SZLASZAM <= :PIG order by SZLAFEJ.SZLASZAM"),
        {{QStringLiteral("PTOL"), QString::number(range.from)}, {QStringLiteral("PIG"), QString::number(range.to)}});
    QList<Entry> out;
    for (const Entry& inv : invoices) {
        // The label already holding this SZLASZAM with the lowest serial is reused. Otherwise the
        // invoice's own fields are appended, so running the same range twice adds no duplicates.
        // An invoice read as 0 skips the lookup and is always appended.
        const QList<Entry> made =
            inv.invoice == 0 ? QList<Entry>{}
                             : query(db, kColumns + QStringLiteral(" where SZLASZAM = :PSZLASZAM order by SORSZAM"),
                                     {{QStringLiteral("PSZLASZAM"), QString::number(inv.invoice)}});
        out << (made.isEmpty() ? append(db, inv) : made.first());
    }
    return out;
}

// ---- Sheets ------------------------------------------------------------------------------------

Position positionOf(int index, int skip, const SheetSettings& settings) {
    // Bounded settings keep perSheet() at 1 or more, so the division and modulo below are defined.
    const SheetSettings s = settings.bounded();
    // A negative skip counts as 0.
    const int k = index + std::max(skip, 0);
    // Example with 2 columns and 8 rows (16 per sheet), skip 3 and index 14: k is 17, page 1,
    // within 1, which gives column 2, row 1.
    const int within = k % s.perSheet();
    return {k / s.perSheet(), within % s.columns + 1, within / s.columns + 1};
}

QPoint labelPoint(const SheetSettings& settings, QSize paper, int column, int row, int dx, int dy) {
    // Example with the default settings at column 2, row 3: x is 100 + 5 = 105 mm and y is 60 + 5
    // = 65 mm, before dx and dy are added.
    const double x = double(settings.width) * (column - 1) + settings.left + dx;
    const double y = double(settings.height) * (row - 1) + settings.top + dy;
    return {mmToUnits(x, paper.width(), 210.0), mmToUnits(y, paper.height(), 295.0)};
}

std::vector<render::Page> drawSheets(const QList<int>& serials, int skip, const SheetSettings& settings, QSize paper,
                                     const std::function<std::optional<Entry>(int)>& entry,
                                     const std::function<void(int serial)>& missing) {
    const SheetSettings s = settings.bounded();
    // Points to layout units (0.1 mm), as the recorder draws.
    QFont plain(render::familyOf(render::BaseFont::Helvetica));
    // The point size becomes a pixel size in layout units, held at 1 or more so a very small
    // result still gives a usable font.
    plain.setPixelSize(std::max(1, render::roundEven(s.fontPoints() * render::kUnitsPerInch / 72.0)));
    plain.setKerning(false);
    QFont bold = plain;
    bold.setBold(true);
    QFont underlined = plain;
    underlined.setUnderline(true);

    std::vector<render::Page> pages;
    QPainter painter;
    // The painter is ended on the previous picture before it begins the next, since one QPainter
    // paints one device at a time.
    auto openPage = [&] {
        if (painter.isActive()) painter.end();
        pages.push_back(std::make_shared<QPicture>());
        painter.begin(pages.back().get());
    };
    for (int i = 0; i < serials.size(); ++i) {
        const Position at = positionOf(i, skip, s);
        while (int(pages.size()) <= at.page) openPage();
        const std::optional<Entry> e = entry(serials[i]);
        // A missing entry still takes its position, so the labels after it keep their places.
        if (!e) {
            if (missing) missing(serials[i]);
            continue;
        }
        auto put = [&](int dx, int dy, const QString& t, const QFont& f) {
            const QPoint p = labelPoint(s, paper, at.column, at.row, dx, dy);
            render::recorderText(painter, p.x(), p.y(), t, f);
        };
        put(0, 0, e->name, bold);
        put(10, 10, e->city, underlined);
        put(10, 16, e->street, plain);
        put(16, 22, e->postalCode, plain);
    }
    // Ends the last page so its picture is complete. With no serials, no page is opened and the
    // vector is empty.
    if (painter.isActive()) painter.end();
    return pages;
}

} // namespace labels
