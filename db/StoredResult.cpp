#include "StoredResult.h"

#include "DatabaseError.h"

#include <charconv>
#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/mman.h>

namespace {

constexpr int kBinaryCharset = 63;
constexpr std::size_t kTextChunk = 256 * 1024;
constexpr std::size_t kRowChunkBytes = 256 * 1024;
// A result starts with small blocks that double up to the sizes above: most results are a row or
// a few, and a quarter megabyte taken and given back per statement makes the C library grow and
// trim its heap every time (a system call and page faults each).
constexpr std::size_t kFirstTextChunk = 4 * 1024;
constexpr qint64 kFirstChunkRows = 16;

int slotWidth(FieldType t) {
    switch (t) {
    case FieldType::String: return 12;  // text pointer + length
    case FieldType::Integer: return 4;
    case FieldType::Float: return 8;
    case FieldType::Date: return 4;     // Julian day, 0 = no date
    case FieldType::Time: return 4;     // milliseconds of the day, -1 = no time
    case FieldType::DateTime: return 8; // Julian day + milliseconds
    case FieldType::Unknown: return 0;
    }
    return 0;
}

inline void put32(unsigned char* p, qint32 v) { std::memcpy(p, &v, 4); }
inline qint32 get32(const unsigned char* p) {
    qint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

inline int digits(const char* t, std::size_t len, std::size_t pos, std::size_t count, bool* ok) {
    int v = 0;
    if (pos + count > len) {
        *ok = false;
        return 0;
    }
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = t[i];
        if (c < '0' || c > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    return v;
}

[[noreturn]] void conversionError(const char* text, std::size_t len, const char* what) {
    throw EDatabaseError(QStringLiteral("'%1' nem érvényes %2").arg(QString::fromUtf8(text, qsizetype(len)),
                                                                   QString::fromUtf8(what)));
}

/// Maps the pages of a new chunk in one call instead of one page fault per page, which costs
/// far more (on virtual machines above all). Used from the second chunk of a kind on: a result
/// that has filled one chunk is large and will fill most of the next, while a small result
/// leaves most of its only chunk untouched. Best effort: nothing changes where it fails.
void prefault(void* p, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(4096);
    const std::uintptr_t begin = (std::uintptr_t(p) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(p) + size) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)size;
#endif
}

} // namespace

FieldType mapColumnType(int typeCode, unsigned int charsetNr) {
    switch (typeCode) {
    case 0: case 4: case 5: case 246: return FieldType::Float;
    case 1: case 2: case 3: case 8: case 9: return FieldType::Integer;
    case 10: return FieldType::Date;
    case 11: return FieldType::Time;
    case 7: case 12: return FieldType::DateTime;
    case 247: case 248: case 253: case 254: return FieldType::String;
    case 252: return charsetNr == kBinaryCharset ? FieldType::Unknown : FieldType::String;
    default: return FieldType::Unknown;
    }
}

namespace valueconv {

namespace {
// Plain decimal texts (the server's DECIMAL and most FLOAT texts: optional sign, digits, one
// separator, digits; at most 15 digits) are read without the general parser: the digits form an
// exact integer and 10^k is exact, so the one division is correctly rounded, as from_chars is.
bool parsePlainDecimal(const char* text, std::size_t len, double* out) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The server's DECIMAL text: digits, a point, digits (at most 15 in all).
    if (len <= 16 && text[0] != '-' && text[0] != '+') {
        std::uint64_t m = 0;
        std::size_t i = 0;
        while (i < len && unsigned(text[i] - '0') < 10) m = m * 10 + std::uint64_t(text[i++] - '0');
        const std::size_t intDigits = i;
        if (intDigits > 0 && i < len && text[i] == '.') {
            ++i;
            const std::size_t fracStart = i;
            while (i < len && unsigned(text[i] - '0') < 10) m = m * 10 + std::uint64_t(text[i++] - '0');
            if (i == len && i > fracStart && intDigits + (i - fracStart) <= 15) {
                *out = double(m) / kPow10[i - fracStart];
                return true;
            }
        } else if (intDigits > 0 && i == len && intDigits <= 15) {
            *out = double(m);
            return true;
        }
    }
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') i = 1;
    std::uint64_t mantissa = 0;
    int digitCount = 0, intDigits = 0, fracDigits = 0;
    bool separator = false;
    for (; i < len; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            ++digitCount;
            (separator ? fracDigits : intDigits)++;
        } else if (c == '+' || c == '-' || c == 'E' || c == 'e' || separator) {
            return false;
        } else {
            separator = true; // any other character stands for the decimal separator
        }
    }
    if (intDigits == 0 || (separator && fracDigits == 0) || digitCount > 15) return false;
    const double v = double(mantissa) / kPow10[fracDigits];
    *out = negative ? -v : v;
    return true;
}
} // namespace

double parseFloat(const char* text, std::size_t len) {
    char buf[64];
    if (len == 0) return 0.0;
    if (double v; parsePlainDecimal(text, len, &v)) return v;
    if (len >= sizeof buf) conversionError(text, len, "lebegőpontos szám");
    for (std::size_t i = 0; i < len; ++i) {
        const char c = text[i];
        const bool keep = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'E' || c == 'e';
        buf[i] = keep ? c : '.';
    }
    const char* begin = buf;
    if (*begin == '+') ++begin;  // from_chars takes no plus sign
    double v = 0;
    auto [end, ec] = std::from_chars(begin, buf + len, v);
    if (ec != std::errc() || end != buf + len) conversionError(text, len, "lebegőpontos szám");
    return v;
}

qint32 parseInteger(const char* text, std::size_t len) {
    const char* begin = text;
    const char* stop = text + len;
    if (begin != stop && *begin == '+') ++begin;
    qint32 v = 0;
    auto [end, ec] = std::from_chars(begin, stop, v);
    if (ec != std::errc() || end != stop || begin == stop) conversionError(text, len, "egész szám");
    return v;
}

namespace {
/// The Julian day of YYYY-MM-DD (the stored form of a date), 0 for no date: a part is 0 or not
/// a number, the day does not exist, or with the year rule the year is 1900 or earlier. The
/// day number is the one QDate uses (proleptic Gregorian calendar), computed without it: one
/// per date of every row read.
qint32 parseJulianDay(const char* t, std::size_t len, bool yearRule) {
    if (len < 10) return 0;
    const auto at = [t](int i) { return unsigned(t[i] - '0'); };
    const unsigned y0 = at(0), y1 = at(1), y2 = at(2), y3 = at(3), m0 = at(5), m1 = at(6), d0 = at(8), d1 = at(9);
    // Unsigned: a character below '0' gives a large number too.
    if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9 || m0 > 9 || m1 > 9 || d0 > 9 || d1 > 9) return 0;
    const int y = int(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
    const int m = int(m0 * 10 + m1);
    const int d = int(d0 * 10 + d1);
    if (y == 0 || m == 0 || d == 0 || m > 12) return 0;
    if (yearRule && y <= 1900) return 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return 0;  // an impossible day: no date
    const int a = (14 - m) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    return qint32(d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045);
}
} // namespace

QString fromUtf8(const char* text, std::size_t len) {
    // One UTF-16 unit per byte at most; the string is cut to what was written.
    QString out(qsizetype(len), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = dst;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + len;
    while (p < end) {
#ifdef __SSE2__
        // Sixteen bytes at a time, the ASCII ones up to the first other byte kept. All sixteen
        // units are written: the output never runs ahead of the input, so they fit.
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const unsigned mask = unsigned(_mm_movemask_epi8(v));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(v, zero));
            if (mask != 0) {
                const int ascii = __builtin_ctz(mask);
                p += ascii;
                dst += ascii;
                break;
            }
            p += 16;
            dst += 16;
        }
        if (p >= end) break;
#endif
        const unsigned c = *p;
        if (c < 0x80) {
            *dst++ = char16_t(c);
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *dst++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const unsigned cp = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // Overlong forms, surrogates, the byte order mark and non-characters: Qt's rules.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
                cp >= 0xFFFE)
                return QString::fromUtf8(text, qsizetype(len));
            *dst++ = char16_t(cp);
            p += 3;
        } else {
            return QString::fromUtf8(text, qsizetype(len));
        }
    }
    out.truncate(dst - begin);
    return out;
}

QDate parseDate(const char* t, std::size_t len, bool yearRule) {
    const qint32 jd = parseJulianDay(t, len, yearRule);
    return jd ? QDate::fromJulianDay(jd) : QDate();
}

QTime parseTime(const char* t, std::size_t len) {
    bool ok = true;
    const int h = digits(t, len, 0, 2, &ok);
    const int m = digits(t, len, 3, 2, &ok);
    const int s = digits(t, len, 6, 2, &ok);
    if (!ok || len > 8 + 7) return {};
    return QTime(h, m, s);
}

QString dateLiteral(const QDate& date) {
    if (!date.isValid()) return QStringLiteral("'0000-00-00'");
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y >= 1 && y <= 9999) {
        // Written directly (one per date in every generated statement); the same text as below.
        const char16_t text[12] = {u'\'',
                                   char16_t('0' + y / 1000),
                                   char16_t('0' + y / 100 % 10),
                                   char16_t('0' + y / 10 % 10),
                                   char16_t('0' + y % 10),
                                   u'-',
                                   char16_t('0' + m / 10),
                                   char16_t('0' + m % 10),
                                   u'-',
                                   char16_t('0' + d / 10),
                                   char16_t('0' + d % 10),
                                   u'\''};
        return QString(reinterpret_cast<const QChar*>(text), 12);
    }
    return QStringLiteral("'%1-%2-%3'")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace valueconv

StoredResult::~StoredResult() = default;

unsigned char* StoredResult::appendRow() {
    const qint64 chunk = rowCount_ >> chunkShift_;
    const qint64 inChunk = rowCount_ & chunkMask_;
    const qint64 fullRows = qint64(1) << chunkShift_;
    if (chunk == 0 && fullRows > kFirstChunkRows) {
        // The first chunk grows by doubling until it holds a full chunk's rows; rows are found by
        // their index only, so moving them is safe.
        if (rowChunks_.empty() || inChunk >= firstChunkRows_) {
            const qint64 rows = rowChunks_.empty() ? kFirstChunkRows : std::min(firstChunkRows_ * 2, fullRows);
            std::unique_ptr<unsigned char[]> grown(new unsigned char[std::size_t(rows) * std::size_t(recordSize_)]);
            if (!rowChunks_.empty()) std::memcpy(grown.get(), rowChunks_[0].get(), std::size_t(inChunk) * std::size_t(recordSize_));
            if (rowChunks_.empty()) rowChunks_.push_back(std::move(grown));
            else rowChunks_[0] = std::move(grown);
            firstChunkRows_ = rows;
        }
        ++rowCount_;
        return rowChunks_[0].get() + inChunk * recordSize_;
    }
    if (chunk >= qint64(rowChunks_.size())) {
        const std::size_t bytes = (std::size_t(1) << chunkShift_) * std::size_t(recordSize_);
        rowChunks_.emplace_back(new unsigned char[bytes]);
        if (rowChunks_.size() > 1) prefault(rowChunks_.back().get(), bytes);
    }
    ++rowCount_;
    return rowChunks_[std::size_t(chunk)].get() + inChunk * recordSize_;
}

const char* StoredResult::storeText(const char* text, unsigned long length) {
    textBytes_ += qint64(length);
    if (length > kTextChunk / 4) {
        // A long text gets a block of its own, so chunks are not left mostly empty.
        bigTexts_.emplace_back(new char[length]);
        char* dst = bigTexts_.back().get();
        std::memcpy(dst, text, length);
        return dst;
    }
    if (textChunks_.empty() || textChunkUsed_ + length > textChunkSize_) {
        const std::size_t size = std::max<std::size_t>(
            textChunks_.empty() ? kFirstTextChunk : std::min(textChunkSize_ * 2, kTextChunk), length);
        textChunks_.emplace_back(new char[size]);
        if (size == kTextChunk) prefault(textChunks_.back().get(), size);
        textChunkUsed_ = 0;
        textChunkSize_ = size;
    }
    char* dst = textChunks_.back().get() + textChunkUsed_;
    std::memcpy(dst, text, length);
    textChunkUsed_ += length;
    return dst;
}

const unsigned char* StoredResult::row(qint64 index) const {
    if (index < 0 || index >= rowCount_) return nullptr;
    // Rows without a mapped column are counted but take no storage.
    static const unsigned char kEmptyRow = 0;
    if (recordSize_ == 0) return &kEmptyRow;
    return rowChunks_[std::size_t(index >> chunkShift_)].get() + (index & chunkMask_) * recordSize_;
}

qint64 StoredResult::bytesHeld() const {
    if (rowChunks_.size() == 1 && firstChunkRows_ > 0) return firstChunkRows_ * recordSize_ + textBytes_;
    return (qint64(rowChunks_.size()) << chunkShift_) * recordSize_ + textBytes_;
}

std::unique_ptr<StoredResult> StoredResult::read(const MysqlApi& api, MYSQL* conn) {
    MYSQL_RES* res = api.mysql_use_result(conn);
    if (!res) {
        if (api.mysql_errno(conn) != 0 || api.mysql_field_count(conn) != 0)
            throw EDatabaseError(QString::fromUtf8(api.mysql_error(conn)));
        return nullptr;
    }
    std::unique_ptr<StoredResult> r(new StoredResult);
    const unsigned int n = api.mysql_num_fields(res);
    api.mysql_field_seek(res, 0);
    r->columns_.reserve(n);
    int offset = 0;
    for (unsigned int i = 0; i < n; ++i) {
        const MYSQL_FIELD* f = api.mysql_fetch_field(res);
        ColumnInfo c;
        c.name = QString::fromUtf8(f->name);
        c.typeCode = int(f->type);
        c.length = f->length;
        c.charsetNr = f->charsetnr;
        c.flags = f->flags;
        c.decimals = f->decimals;
        c.fieldType = mapColumnType(c.typeCode, c.charsetNr);
        c.slotWidth = slotWidth(c.fieldType);
        c.slotOffset = offset;
        c.fieldNo = int(i) + 1;
        offset += c.slotWidth;
        r->columns_.push_back(std::move(c));
    }
    r->recordSize_ = offset;
    r->lastTexts_.resize(n);
    // By column: the text stored for the row before, which an equal text shares.
    std::vector<std::pair<const char*, unsigned long>> previous(n, {nullptr, 0});
    const std::size_t rowsFit = offset > 0 ? std::max<std::size_t>(1, kRowChunkBytes / std::size_t(offset)) : 4096;
    while ((std::size_t(2) << r->chunkShift_) <= rowsFit) ++r->chunkShift_;
    r->chunkMask_ = (qint64(1) << r->chunkShift_) - 1;

    bool failed = false;
    QString failure;
    while (MYSQL_ROW raw = api.mysql_fetch_row(res)) {
        if (failed) continue;  // drain the rest after a conversion error
        const unsigned long* lengths = api.mysql_fetch_lengths(res);
        unsigned char* slot = r->recordSize_ > 0 ? r->appendRow() : nullptr;
        if (!slot) {
            ++r->rowCount_;
            continue;
        }
        try {
            for (unsigned int i = 0; i < n; ++i) {
                ColumnInfo& c = r->columns_[i];
                if (c.fieldType == FieldType::Unknown) continue;
                const char* text = raw[i];
                const unsigned long len = text ? lengths[i] : 0;
                if (len > c.maxLength) c.maxLength = len;
                unsigned char* p = slot + c.slotOffset;
                switch (c.fieldType) {
                case FieldType::String: {
                    auto& prev = previous[i];
                    const char* stored = nullptr;
                    if (len == prev.second && len && std::memcmp(text, prev.first, len) == 0) {
                        stored = prev.first;
                    } else if (len) {
                        stored = r->storeText(text, len);
                        prev = {stored, len};
                    }
                    const quint32 l = quint32(len);
                    std::memcpy(p, &stored, sizeof stored);
                    std::memcpy(p + 8, &l, 4);
                    break;
                }
                case FieldType::Integer:
                    put32(p, text ? valueconv::parseInteger(text, len) : 0);
                    break;
                case FieldType::Float: {
                    const double v = text ? valueconv::parseFloat(text, len) : 0.0;
                    std::memcpy(p, &v, 8);
                    break;
                }
                case FieldType::Date:
                    put32(p, text ? valueconv::parseJulianDay(text, len, true) : 0);
                    break;
                case FieldType::Time: {
                    const QTime t = text ? valueconv::parseTime(text, len) : QTime();
                    put32(p, t.isValid() ? t.msecsSinceStartOfDay() : -1);
                    break;
                }
                case FieldType::DateTime: {
                    QDate d;
                    QTime t(0, 0);
                    if (text) {
                        d = valueconv::parseDate(text, len, false);
                        if (c.typeCode == 7 && len >= 19) t = valueconv::parseTime(text + 11, len - 11);
                        if (!t.isValid()) t = QTime(0, 0);
                    }
                    put32(p, d.isValid() ? qint32(d.toJulianDay()) : 0);
                    put32(p + 4, t.msecsSinceStartOfDay());
                    break;
                }
                case FieldType::Unknown: break;
                }
            }
        } catch (const EDatabaseError& e) {
            failed = true;
            failure = e.message();
        }
    }
    const unsigned int err = api.mysql_errno(conn);
    const QString errText = err ? QString::fromUtf8(api.mysql_error(conn)) : QString();
    api.mysql_free_result(res);
    if (err) throw EDatabaseError(errText);
    if (failed) throw EDatabaseError(failure);
    return r;
}

QVariant StoredResult::decode(const ColumnInfo& c, const unsigned char* row) {
    const unsigned char* p = row + c.slotOffset;
    switch (c.fieldType) {
    case FieldType::String: return textAt(p);
    case FieldType::Integer: return integerAt(p);
    case FieldType::Float: return floatAt(p);
    case FieldType::Date: return dateAt(p);
    case FieldType::Time: {
        const qint32 ms = get32(p);
        return ms >= 0 ? QTime::fromMSecsSinceStartOfDay(ms) : QTime();
    }
    case FieldType::DateTime: {
        const qint32 jd = get32(p);
        if (!jd) return QDateTime();
        return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(get32(p + 4)));
    }
    case FieldType::Unknown: break;
    }
    return {};
}
