#pragma once
// TFileSplitter: cuts a file into pieces of a given size and joins them again. The first piece
// starts with a 32-byte header (28 bytes of identification text, the version 110 and the number
// of pieces, both 16-bit little-endian); the further pieces carry only data. The first piece is
// named `SplitFileName`, the further ones take that name with the extensions ".001", ".002", ...
// Messages go through the prompt service; disk changes and progress through the callbacks.
#include <QString>

#include <functional>

class TFileSplitter {
public:
    static constexpr int kHeaderSize = 32;
    static constexpr int kVersion = 110;

    /// The whole file: the input of a split, the output of a join.
    QString FileName;
    /// The first piece; empty: `FileName` with the extension ".SPL".
    QString SplitFileName;
    /// Piece size in bytes.
    qint64 Size = 1457664;
    /// Size of the copy buffer in bytes.
    qint64 BufferSize = 1457664;

    qint64 ReduceFirstSizeBy() const { return reduceFirstSizeBy_; }
    /// Accepted only while the first piece keeps more than the header's 32 bytes of room;
    /// false (value unchanged) otherwise.
    bool setReduceFirstSizeBy(qint64 bytes);

    /// Raised before piece `disk` (1-based) of `disks` when set; the owner handles the disk change
    /// itself. It may change `piecePath`, the path the piece is written to or read from (a piece
    /// in another folder). Clearing `carryOn` stops the operation as failed.
    std::function<void(int disk, int disks, QString& piecePath, bool& carryOn)> OnNeedDisk;
    /// Percentage done of the current piece.
    std::function<void(int percent)> OnProgress;

    /// Cuts `FileName` into pieces; true on success.
    bool Split();
    /// Rebuilds `FileName` from the pieces starting at `SplitFileName`; true on success.
    bool Join();

    /// Number of pieces a file of `fileSize` bytes is cut into with the current settings.
    int pieceCount(qint64 fileSize) const;
    /// The name of piece `index` (0 is the first piece) of the first piece `first`.
    static QString pieceName(const QString& first, int index);
    /// `FileName` with the extension ".SPL" when `SplitFileName` is empty.
    QString firstPieceName() const;
    /// Bytes an unprivileged writer may still put into `folder`, asked of the folder's own file
    /// system (statvfs, not the mount table, which in containers and chroots need not describe
    /// the folder); -1 when it cannot be told.
    static qint64 freeSpace(const QString& folder);
    /// A file in split form (a first piece with the header) is named by the extension ".spl", any
    /// case; every other archive is a plain ZIP file. Writers and readers of backups agree on it.
    static bool isSplitArchive(const QString& path);
    /// True when the operation was stopped by the owner (a refused disk change).
    bool cancelled() const { return cancelled_; }

private:
    bool needDisk(int disk, int disks, QString& path, bool joining);
    qint64 reduceFirstSizeBy_ = 0;
    bool cancelled_ = false;
};
