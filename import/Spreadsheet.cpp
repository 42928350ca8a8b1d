#include "Spreadsheet.h"
#include "SpreadsheetReaders.h"

#include "SystemError.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace spreadsheet {

namespace detail {

void CellStore::set(int column, int row, const QString& text) {
    if (text.isEmpty()) return;
    const quint64 k = key(column, row);
    if (!cells_.empty() && k <= cells_.back().key) ordered_ = false;
    cells_.push_back({k, text});
    if (row > lastRow_) lastRow_ = row;
}

void CellStore::finish() {
    if (ordered_) return;
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
    // Of the cells with one key the last given stands.
    auto out = cells_.begin();
    for (auto it = cells_.begin(); it != cells_.end(); ++it) {
        if (std::next(it) != cells_.end() && std::next(it)->key == it->key) continue;
        if (out != it) *out = std::move(*it);
        ++out;
    }
    cells_.erase(out, cells_.end());
    ordered_ = true;
}

QString CellStore::text(int column, int row) const {
    if (column < 0 || row < 1) return {};
    const quint64 k = key(column, row);
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), k, [](const Cell& c, quint64 v) { return c.key < v; });
    return it != cells_.end() && it->key == k ? it->text : QString();
}

OpenResult failure(OpenResult::Status status, const QString& detail) {
    OpenResult r;
    r.status = status;
    r.detail = detail;
    return r;
}

QString numberText(double value) {
    if (value == 0) return QStringLiteral("0");  // also -0
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

namespace {

/// `value` as `width` digits at `out`.
char16_t* putDigits(char16_t* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = char16_t(u'0' + value % 10);
    return out + width;
}

QString dateText(const QDate& date) {
    QString text(10, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    p = putDigits(p, date.year(), 4);
    *p++ = u'.';
    p = putDigits(p, date.month(), 2);
    *p++ = u'.';
    putDigits(p, date.day(), 2);
    return text;
}

QString timeText(int hours, int minutes, int seconds) {
    QString text(8, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(text.data());
    p = putDigits(p, hours, 2);
    *p++ = u':';
    p = putDigits(p, minutes, 2);
    *p++ = u':';
    putDigits(p, seconds, 2);
    return text;
}

/// The digits of `text` from `pos`, exactly `count` of them; -1 when any is not a digit.
int digits(QStringView text, qsizetype pos, int count) {
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

/// "hh:mm" or "hh:mm:ss" at `pos` (a fraction of a second and a zone after it are left out);
/// false when there is none.
bool parseTime(QStringView text, qsizetype pos, int* h, int* m, int* s) {
    *h = digits(text, pos, 2);
    *m = digits(text, pos + 3, 2);
    *s = 0;
    if (*h < 0 || *m < 0 || text.at(pos + 2) != u':') return false;
    if (text.size() > pos + 5 && text.at(pos + 5) == u':' && (*s = digits(text, pos + 6, 2)) < 0) return false;
    return *h < 24 && *m < 60 && *s < 60;
}

} // namespace

QString serialDateText(double serial, DateSystem system) {
    // 2958465 is 9999-12-31 in the 1900 system; later serials are no date in either.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return numberText(serial);
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    const qint64 day = totalSeconds / 86400;
    const int secondOfDay = int(totalSeconds % 86400);
    const auto time = [&] { return timeText(secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60); };
    QString date;
    if (system == DateSystem::Excel1904) {
        const QDate d = QDate(1904, 1, 1).addDays(day);
        if (d.year() > 9999) return numberText(serial);
        date = dateText(d);
    } else if (day == 0) {
        return time();  // a time of day without a date
    } else if (day == 60) {
        date = QStringLiteral("1900.02.29");  // the day the 1900 system counts although it never was
    } else {
        // Day 1 is 1900-01-01; from day 61 on the non-existent 29th of February is counted too.
        date = dateText(QDate(1899, 12, day < 60 ? 31 : 30).addDays(day));
    }
    return secondOfDay == 0 ? date : date + u' ' + time();
}

QString isoDateText(QStringView iso) {
    int h = 0, m = 0, s = 0;
    if (iso.size() >= 5 && iso.at(2) == u':') return parseTime(iso, 0, &h, &m, &s) ? timeText(h, m, s) : QString();
    const int year = digits(iso, 0, 4), month = digits(iso, 5, 2), day = digits(iso, 8, 2);
    if (year < 0 || month < 0 || day < 0 || iso.at(4) != u'-' || iso.at(7) != u'-') return {};
    const QDate date(year, month, day);
    if (!date.isValid()) return {};
    if (iso.size() == 10) return dateText(date);
    if ((iso.at(10) != u'T' && iso.at(10) != u' ') || !parseTime(iso, 11, &h, &m, &s)) return {};
    return h == 0 && m == 0 && s == 0 ? dateText(date) : dateText(date) + u' ' + timeText(h, m, s);
}

} // namespace detail

OpenResult open(const QString& path) {
    using detail::failure;
    using Status = OpenResult::Status;
    const QFileInfo info(path);
    if (!info.exists()) return failure(Status::NotFound, syserror::text(ENOENT));
    if (info.isDir()) return failure(Status::ReadError, syserror::text(EISDIR));
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) return detail::openCsv(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(Status::ReadError, syserror::of(file));
    const QByteArray head = file.read(8);
    if (file.error() != QFileDevice::NoError) return failure(Status::ReadError, syserror::of(file));
    file.close();

    if (head.startsWith("PK\x03\x04")) return detail::openXlsx(path);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return detail::openXls(path, false);
    // A workbook stream on its own starts with its BOF record (0x0809), whose version is 0x0500 in
    // BIFF5.
    if (head.size() == 8 && head.startsWith("\x09\x08") && uchar(head[4]) == 0x00 && uchar(head[5]) == 0x05)
        return detail::openXls(path, true);
    return failure(Status::WrongFormat, QStringLiteral("Az állomány nem Excel munkafüzet."));
}

} // namespace spreadsheet
