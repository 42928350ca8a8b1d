// Excel 5.0/95 (BIFF5) and 97-2003 (BIFF8) workbooks through FreeXL: the first worksheet read
// whole at opening.
#include "SpreadsheetReaders.h"

#include "SystemError.h"

#include <QFile>
#include <QTemporaryFile>

#include <freexl.h>

#include <cerrno>

namespace spreadsheet::detail {

namespace {

using Status = OpenResult::Status;

// Turns a FreeXL result code into the Hungarian reason of an OpenResult; codes without their own
// text keep their number in the message.
QString freexlReason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return syserror::text(ENOENT);
    case FREEXL_INSUFFICIENT_MEMORY: return syserror::text(ENOMEM);
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("Az állomány olvasása nem sikerült (csonka vagy sérült).");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("Az állomány nem Excel munkafüzet.");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("Az állományban nincs Excel munkafüzet.");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("A munkafüzet súlyosan sérült.");
    default: return QStringLiteral("A munkafüzet sérült (FreeXL hibakód: %1).").arg(code);
    }
}

/// Closes the FreeXL handle on every path (FreeXL asks for it after a failed open too).
struct Handle {
    // Filled by freexl_open; the destructor passes it to freexl_close even when it is still null.
    const void* h = nullptr;
    ~Handle() { freexl_close(h); }
};

// Little-endian, the byte order the compound file header declares.
void put16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    put16(b, at, quint16(v & 0xFFFF));
    put16(b, at + 2, quint16(v >> 16));
}

/// Puts a workbook stream that stands alone in a file into a compound file holding it as its
/// "Book" stream, the container FreeXL reads: 512-byte sectors, the stream in 64-byte mini
/// sectors when shorter than 4096 bytes.
bool wrapBiffStream(const QString& path, QTemporaryFile& out, QString* error) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = syserror::of(in);
        return false;
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = syserror::of(in);
        return false;
    }
    // Example for a 1000-byte stream: mini, miniSectors (1000+63)/64 = 16, dataSectors
    // (1024+511)/512 = 2, others 1+1+2 = 4, one FAT sector (128 entries cover 5 sectors), so
    // directory 1, mini FAT 2, data from 3, total 5 and a 3072-byte file.
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    const quint32 size = quint32(data.size());
    const bool mini = size < 4096;
    const quint32 miniSectors = mini ? (size + 63) / 64 : 0;
    const quint32 dataSectors = mini ? (miniSectors * 64 + 511) / 512 : (size + 511) / 512;
    const quint32 others = 1 + (mini ? 1 : 0) + dataSectors;  // directory, mini FAT, data
    quint32 fatSectors = 1;
    while (fatSectors * 128 < others + fatSectors) ++fatSectors;
    if (fatSectors > 109 || data.size() > 0x7FFFFFFF / 2) {  // the header's FAT list holds 109 sectors
        *error = QStringLiteral("A munkafüzet túl nagy.");
        return false;
    }
    const quint32 dirSector = fatSectors, miniFatSector = fatSectors + 1;
    const quint32 firstData = fatSectors + (mini ? 2 : 1);
    const quint32 total = fatSectors + others;
    // The 512-byte header comes before sector 0, so sector n starts at (n+1)*512.
    const auto at = [](quint32 sector) { return qsizetype(sector + 1) * 512; };
    QByteArray file(at(total), '\0');

    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(file, 24, 0x003E);  // minor version
    put16(file, 26, 0x0003);  // major version: 512-byte sectors
    put16(file, 28, 0xFFFE);  // byte order
    put16(file, 30, 9);       // sector size 2^9
    put16(file, 32, 6);       // mini sector size 2^6
    put32(file, 44, fatSectors);
    put32(file, 48, dirSector);
    put32(file, 56, 4096);    // streams below this size are in mini sectors
    put32(file, 60, mini ? miniFatSector : kEnd);
    put32(file, 64, mini ? 1 : 0);
    put32(file, 68, kEnd);    // no further FAT list sectors
    // The FAT takes sectors 0 to fatSectors-1; the other header slots stay free.
    for (quint32 i = 0; i < 109; ++i) put32(file, 76 + 4 * i, i < fatSectors ? i : kFree);

    // Builds the sector chains: FAT sectors are marked as such, the directory and mini FAT are
    // one-sector chains, the data sectors link each to the next with the last ending the chain,
    // and every remaining entry is free.
    for (quint32 i = 0; i < fatSectors * 128; ++i) {
        quint32 next = kFree;
        if (i < fatSectors) next = kFatSector;
        else if (i == dirSector || (mini && i == miniFatSector)) next = kEnd;
        else if (i >= firstData && i < firstData + dataSectors) next = i + 1 < firstData + dataSectors ? i + 1 : kEnd;
        put32(file, at(0) + 4 * qsizetype(i), next);
    }
    // A stream under 4096 bytes needs at most 64 mini sectors, so one mini FAT sector of 128
    // entries is enough; they chain in order.
    if (mini)
        for (quint32 i = 0; i < 128; ++i)
            put32(file, at(miniFatSector) + 4 * i, i < miniSectors ? (i + 1 < miniSectors ? i + 1 : kEnd) : kFree);

    // Four 128-byte directory entries fill the directory sector; the name is UTF-16 with its
    // length counting the closing zero, and there are no left or right siblings.
    const auto entry = [&](int index, const char16_t* name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        const qsizetype e = at(dirSector) + index * 128;
        int len = 0;
        for (; name && name[len]; ++len) put16(file, e + 2 * len, name[len]);
        put16(file, e + 64, quint16(name ? 2 * (len + 1) : 0));
        file[e + 66] = char(type);
        file[e + 67] = char(1);  // black
        put32(file, e + 68, kFree);
        put32(file, e + 72, kFree);
        put32(file, e + 76, child);
        put32(file, e + 116, start);
        put32(file, e + 120, bytes);
    };
    // The root (type 5) has "Book" as its only child and, in the mini case, holds the mini stream
    // in the data sectors; "Book" (type 2) starts at mini sector 0 there, else at the first data
    // sector. Entries 2 and 3 stay unused.
    entry(0, u"Root Entry", 5, 1, mini ? firstData : kEnd, miniSectors * 64);
    entry(1, u"Book", 2, kFree, mini ? 0 : firstData, size);
    entry(2, nullptr, 0, kFree, 0, 0);
    entry(3, nullptr, 0, kFree, 0, 0);
    file.replace(at(firstData), data.size(), data);

    // The temporary file is closed so FreeXL can open it by name; the QTemporaryFile object keeps
    // it on disk until it is destroyed.
    if (!out.open() || out.write(file) != file.size() || !out.flush()) {
        *error = syserror::of(out);
        return false;
    }
    out.close();
    return true;
}

} // namespace

OpenResult openXls(const QString& path, bool bareBiff5) {
    QString file = path;
    // Declared before the handle, so FreeXL closes the file before the temporary file is removed.
    QTemporaryFile wrapped;
    if (bareBiff5) {
        QString error;
        if (!wrapBiffStream(path, wrapped, &error)) return failure(Status::WrongFormat, error);
        file = wrapped.fileName();
    }

    Handle xls;
    const int rc = freexl_open(QFile::encodeName(file).constData(), &xls.h);
    // open() has already seen the file exist, so FreeXL not finding it counts as a read error; any
    // other failure counts as a wrong format.
    if (rc != FREEXL_OK) return failure(rc == FREEXL_FILE_NOT_FOUND ? Status::ReadError : Status::WrongFormat, freexlReason(rc));

    unsigned int biff = 0, password = 0, sheets = 0;
    freexl_get_info(xls.h, FREEXL_BIFF_VERSION, &biff);
    freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &password);
    freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    Format format;
    if (biff == FREEXL_BIFF_VER_5)
        format = Format::Excel5;
    else if (biff == FREEXL_BIFF_VER_8)
        format = Format::Excel97;
    else
        return failure(Status::WrongFormat, QStringLiteral("A munkafüzet nem Excel 5.0/95 vagy 97-2003 formátumú."));
    if (password == FREEXL_BIFF_OBFUSCATED) return failure(Status::WrongFormat, QStringLiteral("A munkafüzet jelszóval védett."));

    CellStore cells;
    // A workbook without worksheets still opens, as an empty sheet with row count 0.
    if (sheets > 0) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        int st = freexl_select_active_worksheet(xls.h, 0);
        if (st == FREEXL_OK) st = freexl_worksheet_dimensions(xls.h, &rows, &columns);
        if (st != FREEXL_OK) return failure(Status::WrongFormat, freexlReason(st));
        // Every cell of the dimensions is asked; a blank gives an empty text that set() drops.
        // FreeXL counts rows from 0 and the store from 1, hence r + 1.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                st = freexl_get_cell_value(xls.h, r, c, &v);
                if (st != FREEXL_OK) return failure(Status::WrongFormat, freexlReason(st));
                QString text;
                switch (v.type) {
                case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: text = QString::fromUtf8(v.value.text_value); break;
                // Dates come from FreeXL as ISO text and are turned into the "yyyy.MM.dd" form; an
                // ISO text that cannot be read stays as it is.
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const QString iso = QString::fromUtf8(v.value.text_value);
                    text = isoDateText(iso);
                    if (text.isEmpty()) text = iso;
                    break;
                }
                // Other cell types stay blank.
                default: break;
                }
                cells.set(c, int(r) + 1, text);
            }
        }
    }
    // The StoredSheet orders the store for lookup when it is built.
    return OpenResult{Status::Ok, std::make_unique<StoredSheet>(format, std::move(cells)), {}};
}

} // namespace spreadsheet::detail
