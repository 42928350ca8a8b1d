#pragma once
// The complete result of one statement, held client-side as compact typed rows: one fixed-width
// slot per mapped column (the conversions below are applied once, while the rows arrive), with
// the texts in a separate arena. Any row is reached by index.
#include "FieldTypes.h"
#include "MysqlBinding.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

struct ColumnInfo {
    QString name;
    int typeCode = 0;               // the client API's type code
    unsigned long length = 0;       // declared length in bytes
    unsigned long maxLength = 0;    // longest value in this result, in bytes
    unsigned int charsetNr = 0;
    unsigned int flags = 0;
    unsigned int decimals = 0;
    FieldType fieldType = FieldType::Unknown;  // Unknown: the column has no field and no slot
    int slotOffset = 0;
    int slotWidth = 0;
    int fieldNo = 0;                // 1-based, skipped columns counted
};

/// The field type a column of the given type code becomes (Unknown: not mapped).
/// DECIMAL in both encodings (0 and 246) is a float; TEXT (252) with a character set is a
/// string, binary BLOBs stay unmapped.
FieldType mapColumnType(int typeCode, unsigned int charsetNr);

namespace valueconv {
/// The same text as QString::fromUtf8, faster for the usual texts (ASCII with two- and
/// three-byte characters); anything else is left to QString::fromUtf8.
QString fromUtf8(const char* text, std::size_t length);
} // namespace valueconv

class StoredResult {
public:
    /// Reads the whole result of the statement just sent on `conn`. Returns nullptr when the
    /// statement produced no result set. Throws EDatabaseError with the connection's bare error
    /// message when reading fails, and the conversion error when a column text does not convert;
    /// in both cases the rest of the result is drained so the connection stays usable.
    static std::unique_ptr<StoredResult> read(const MysqlApi& api, MYSQL* conn);

    ~StoredResult();
    StoredResult(const StoredResult&) = delete;
    StoredResult& operator=(const StoredResult&) = delete;

    const std::vector<ColumnInfo>& columns() const { return columns_; }
    qint64 rowCount() const { return rowCount_; }
    /// Width in bytes of one typed row.
    int recordSize() const { return recordSize_; }
    /// The typed row, or nullptr when the index is outside the result.
    const unsigned char* row(qint64 index) const;
    /// Bytes held for rows and texts.
    qint64 bytesHeld() const;

    /// The text of a String column in a typed row (empty also for NULL). Consecutive rows that
    /// hold the same text share it, and the last text given out per column is kept: reading
    /// the same text again (a column of one invoice's lines, say) hands out that string again
    /// instead of making a new one. Not for use from several threads at once.
    QString text(int column, const unsigned char* row) const {
        const ColumnInfo& c = columns_[std::size_t(column)];
        const unsigned char* slot = row + c.slotOffset;
        const char* t;
        quint32 len;
        std::memcpy(&t, slot, sizeof t);
        std::memcpy(&len, slot + 8, 4);
        if (!len) return QString();
        LastText& last = lastTexts_[std::size_t(column)];
        if (last.text != t || last.length != len) {
            last.value = valueconv::fromUtf8(t, len);
            last.text = t;
            last.length = len;
        }
        return last.value;
    }

    /// The value of a mapped column in a typed row: int, double, QDate (invalid: no date),
    /// QTime (invalid: no time), QDateTime or QString (empty also for NULL).
    static QVariant decode(const ColumnInfo& column, const unsigned char* row);

    // The slot of one column (row + slotOffset), read by its type without a QVariant.
    static QString textAt(const unsigned char* slot) {
        const char* text;
        quint32 len;
        std::memcpy(&text, slot, sizeof text);
        std::memcpy(&len, slot + 8, 4);
        return len ? valueconv::fromUtf8(text, len) : QString();
    }
    /// The UTF-8 bytes of a String slot (empty also for NULL).
    static std::string_view utf8At(const unsigned char* slot) {
        const char* text;
        quint32 len;
        std::memcpy(&text, slot, sizeof text);
        std::memcpy(&len, slot + 8, 4);
        return len ? std::string_view(text, len) : std::string_view();
    }
    static qint32 integerAt(const unsigned char* slot) {
        qint32 v;
        std::memcpy(&v, slot, 4);
        return v;
    }
    static double floatAt(const unsigned char* slot) {
        double v;
        std::memcpy(&v, slot, 8);
        return v;
    }
    static QDate dateAt(const unsigned char* slot) {
        const qint32 jd = integerAt(slot);
        return jd ? QDate::fromJulianDay(jd) : QDate();
    }

private:
    StoredResult() = default;
    unsigned char* appendRow();
    const char* storeText(const char* text, unsigned long length);

    std::vector<ColumnInfo> columns_;
    struct LastText {
        const char* text = nullptr;
        quint32 length = 0;
        QString value;
    };
    mutable std::vector<LastText> lastTexts_;  // by column: the text last given out by text()
    int recordSize_ = 0;
    qint64 rowCount_ = 0;
    int chunkShift_ = 0;  // rows per chunk: a power of two, so a row is found without dividing
    qint64 chunkMask_ = 0;
    qint64 firstChunkRows_ = 0; // rows the first chunk holds while it is still growing (0: full size)
    std::vector<std::unique_ptr<unsigned char[]>> rowChunks_;
    std::vector<std::unique_ptr<char[]>> textChunks_;
    std::vector<std::unique_ptr<char[]>> bigTexts_;
    std::size_t textChunkUsed_ = 0;
    std::size_t textChunkSize_ = 0;
    qint64 textBytes_ = 0;
};

namespace valueconv {
/// Float parse of the driver: '+', '-', digits, 'E', 'e' stay, every other character counts as
/// the decimal separator. Throws EDatabaseError when the text is not a number.
double parseFloat(const char* text, std::size_t length);
/// Decimal 32-bit integer; throws EDatabaseError when the text is not one.
qint32 parseInteger(const char* text, std::size_t length);
/// YYYY-MM-DD; no date (invalid) when a part is 0 or, with the year rule, the year is 1900 or
/// earlier.
QDate parseDate(const char* text, std::size_t length, bool yearRule);
/// HH:MM:SS; invalid when out of the day's range.
QTime parseTime(const char* text, std::size_t length);
/// The SQL literal of a date, quotes included: '2005-03-07'. No date gives '0000-00-00'.
QString dateLiteral(const QDate& date);
} // namespace valueconv
