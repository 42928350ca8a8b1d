/*
 * Cuts a file into numbered piece files and joins them back, writing each piece and the joined
 * output through QSaveFile so that a file appears under its name only when complete. Split works
 * out the piece count first, stores it in the first piece's 32-byte header, then fills the pieces
 * in order, calling needDisk before each so the owner can change disks or redirect the path. Join
 * takes only the count from that header and copies each piece to its end. Any failure is shown
 * through prompt and returns false.
 */
#include "TFileSplitter.h"

#include "Prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

#include <sys/statvfs.h>

namespace {

// Identification text of the header: exactly 28 bytes, no terminator. Readers do not compare it.
constexpr char kIdent[] = "Bilvora TFileSplitter pieces";
static_assert(sizeof(kIdent) - 1 == 28);

// Replaces the text after the last dot of the file name with ext, or appends ext when there is no
// dot: "dir/a.tar.gz" with ".SPL" gives "dir/a.tar.SPL". A dot at position 0, as in ".cfg", is not
// taken as an extension. The folder is put back only when the path contains '/', so a bare name
// stays bare and gains no "./".
QString withExtension(const QString& path, const QString& ext) {
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString dir = fi.path();
    return (path.contains(QLatin1Char('/')) ? dir + QLatin1Char('/') : QString()) + base + ext;
}

bool onFloppy(const QString& path) {
    const QString p = path.left(2).toLower();
    return p == QLatin1String("a:") || p == QLatin1String("b:");
}

} // namespace

// Checked against the current Size: with Size 1457664 the reduction must stay below 1457632, so
// the first piece still has room for at least one data byte.
bool TFileSplitter::setReduceFirstSizeBy(qint64 bytes) {
    if (bytes < 0 || Size - bytes <= kHeaderSize) return false;
    reduceFirstSizeBy_ = bytes;
    return true;
}

QString TFileSplitter::firstPieceName() const {
    return SplitFileName.isEmpty() ? withExtension(FileName, QStringLiteral(".SPL")) : SplitFileName;
}

// Index 0 is the first piece itself. Other pieces get a zero-padded index of at least three
// digits, so 7 gives ".007" and 1000 gives ".1000".
QString TFileSplitter::pieceName(const QString& first, int index) {
    if (index == 0) return first;
    return withExtension(first, QStringLiteral(".%1").arg(index, 3, 10, QLatin1Char('0')));
}

bool TFileSplitter::isSplitArchive(const QString& path) { return path.endsWith(QStringLiteral(".spl"), Qt::CaseInsensitive); }

int TFileSplitter::pieceCount(qint64 fileSize) const {
    // The first piece holds Size - ReduceFirstSizeBy - 32 bytes of the file, every further one
    // Size bytes. (Counting (size + 32) / Size rounded up and adding one only when the reduction
    // plus the remainder exceeds Size misses the piece the reduction pushes out when the
    // remainder is 0.)
    const qint64 first = Size - reduceFirstSizeBy_ - kHeaderSize;
    // With Size 1000 and no reduction, first is 968. A 968-byte file, or an empty one, is one
    // piece. A 2000-byte file gives 1 + (1032 + 999) / 1000 = 3 pieces, holding 968, 1000 and 32
    // data bytes.
    if (fileSize <= first) return 1;
    return int(1 + (fileSize - first + Size - 1) / Size);
}

qint64 TFileSplitter::freeSpace(const QString& folder) {
    struct statvfs st {};
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return -1;
    // Blocks available to unprivileged users times the fragment size, or the block size when the
    // file system reports a fragment size of 0.
    return qint64(st.f_bavail) * qint64(st.f_frsize ? st.f_frsize : st.f_bsize);
}

bool TFileSplitter::needDisk(int disk, int disks, QString& path, bool joining) {
    // When a callback is set, it alone decides, and a refusal marks the run as cancelled so the
    // caller can tell it from an I/O failure. Without a callback, a message is shown only for the
    // second and later pieces on a: or b:, and the run always goes on.
    if (OnNeedDisk) {
        bool carryOn = true;
        OnNeedDisk(disk, disks, path, carryOn);
        if (!carryOn) cancelled_ = true;
        return carryOn;
    }
    if (disk > 1 && onFloppy(path))
        prompt::message(QStringLiteral("Üzenet"), joining ? QStringLiteral("Kérem a következő betöltendő floppy lemezt!")
                                                         : QStringLiteral("Kérek egy újabb üres floppy lemezt!"));
    return true;
}

bool TFileSplitter::Split() {
    cancelled_ = false;
    QFile in(FileName);
    if (!in.open(QIODevice::ReadOnly)) {
        prompt::message(QStringLiteral("FileSplitter Hibaüzenet"),
                        QStringLiteral("Input fájl '") + FileName + QStringLiteral("' nem található."), prompt::Icon::Error);
        return false;
    }
    const qint64 total = in.size();
    const int count = pieceCount(total);
    // The piece count is stored in two header bytes, so more than 65535 pieces cannot be
    // described.
    if (count > 0xFFFF || Size <= 0) {
        prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/1)"), prompt::Icon::Error);
        return false;
    }
    const QString first = firstPieceName();
    std::vector<char> buffer(size_t(std::max<qint64>(1, BufferSize)));
    for (int i = 0; i < count; ++i) {
        QString path = pieceName(first, i);
        if (!needDisk(i + 1, count, path, false)) return false;
        QFile::remove(path);
        // A piece stands under its name only once it is whole.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/1)"), prompt::Icon::Error);
            return false;
        }
        qint64 room = Size;
        if (i == 0) {
            // Bytes 0 to 27 hold the identification text, 28 to 29 the version and 30 to 31 the
            // piece count, each number low byte first: 300 pieces are stored as 0x2C, 0x01.
            char header[kHeaderSize];
            std::copy(kIdent, kIdent + 28, header);
            header[28] = char(kVersion & 0xFF);
            header[29] = char(kVersion >> 8);
            header[30] = char(count & 0xFF);
            header[31] = char(count >> 8);
            if (out.write(header, kHeaderSize) != kHeaderSize) {
                out.cancelWriting();
                prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/1)"), prompt::Icon::Error);
                return false;
            }
            room = Size - reduceFirstSizeBy_ - kHeaderSize;
        }
        // The last piece takes only what remains of the input, so it is usually shorter than room.
        // For an empty input the first piece holds just the header.
        const qint64 pieceData = std::min(room, total - in.pos());
        qint64 done = 0;
        if (OnProgress) OnProgress(0);
        while (done < pieceData) {
            const qint64 want = std::min<qint64>(qint64(buffer.size()), pieceData - done);
            const qint64 got = in.read(buffer.data(), want);
            // pieceData never exceeds what the input still holds, so a short or empty read is
            // treated as an error, not as end of file.
            if (got <= 0 || out.write(buffer.data(), got) != got) {
                out.cancelWriting();
                prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/2)"), prompt::Icon::Error);
                return false;
            }
            done += got;
            if (OnProgress) OnProgress(int(done * 100 / pieceData));
        }
        if (!out.commit()) {
            prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/2)"), prompt::Icon::Error);
            return false;
        }
        if (OnProgress) OnProgress(100);
    }
    return true;
}

bool TFileSplitter::Join() {
    cancelled_ = false;
    const QString first = firstPieceName();
    QFile head(first);
    if (!head.exists() || !head.open(QIODevice::ReadOnly)) {
        prompt::message(QStringLiteral("Hibaüzenet"), QStringLiteral("Input file '") + first + QStringLiteral("' does not exist."),
                        prompt::Icon::Error);
        return false;
    }
    // Only the count bytes of the header are used; the identification text and the version are not
    // checked.
    const QByteArray header = head.read(kHeaderSize);
    if (header.size() != kHeaderSize) return false;
    const int count = (uchar(header[30])) | (uchar(header[31]) << 8);
    if (count < 1) return false;

    const QString output = FileName.isEmpty() ? withExtension(first, QStringLiteral(".XXX")) : FileName;
    QFile::remove(output);
    // The output stands under its name only once every piece is in it.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/3)"), prompt::Icon::Error);
        return false;
    }
    std::vector<char> buffer(size_t(std::max<qint64>(1, BufferSize)));
    for (int i = 0; i < count; ++i) {
        QFile piece;
        if (i > 0) {
            QString path = pieceName(first, i);
            if (!needDisk(i + 1, count, path, true)) return false;
            piece.setFileName(path);
            if (!piece.open(QIODevice::ReadOnly)) {
                prompt::message(QStringLiteral("Hibaüzenet"),
                                QStringLiteral("Input file '") + path + QStringLiteral("' does not exist."), prompt::Icon::Error);
                out.cancelWriting();
                return false;
            }
        }
        // The first piece is read on from after its header, and later pieces are copied whole up
        // to their end, so piece sizes come from the files and not from Size.
        QFile& src = i == 0 ? head : piece;
        // Kept at least 1 so the percentage below never divides by zero for an empty piece. That
        // percentage is also capped at 100.
        const qint64 pieceData = std::max<qint64>(1, src.size() - src.pos());
        qint64 done = 0;
        if (OnProgress) OnProgress(0);
        for (;;) {
            const qint64 got = src.read(buffer.data(), qint64(buffer.size()));
            // A read error discards the output without a message, unlike the write failures below.
            if (got < 0) {
                out.cancelWriting();
                return false;
            }
            if (got == 0) break;
            if (out.write(buffer.data(), got) != got) {
                out.cancelWriting();
                prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/3)"), prompt::Icon::Error);
                return false;
            }
            done += got;
            if (OnProgress) OnProgress(int(std::min<qint64>(100, done * 100 / pieceData)));
        }
    }
    if (!out.commit()) {
        prompt::message(QStringLiteral("Üzenet"), QStringLiteral("Fatális irási hiba. (101/3)"), prompt::Icon::Error);
        return false;
    }
    return true;
}
