#pragma once
// The copy of a database backup between the hard disk and floppy disks, with its companion ".inf"
// file: the work of the copy dialog, without windows. A copy between two places off the floppy
// drives copies the archive as it is; a copy to a floppy (or to a ".spl" name) cuts it into pieces,
// a copy from a floppy (or from a ".spl" name) joins the pieces again. Questions leave through the
// callbacks, messages through the prompt service. A target stands under its name only once it is
// complete: a failed or cancelled copy leaves the old target (or none), never half a file.
#include "FloppyDrives.h"

#include <QString>

#include <functional>

namespace dbkarban {

/// File dialog filters of the copy dialog's "?" names, in the "Name|*.ext" form.
inline constexpr const char* kCopyOpenFilter =
    "Floppy-s mentések|*.spl|Merevlemezes mentések|*.zip|Minden fájl|*.*";
inline constexpr const char* kCopySaveFilter =
    "Floppy Mentések|*.spl|Merevlemezes mentések|*.zip|Minden fájl|*.*";
inline constexpr const char* kWipeOption = "Floppyn lévő minden eddigi adat törlése";

/// The companion ".inf" of a backup: its file name up to and including the first "." followed by
/// "inf"; the name + ".inf" when the file name has no ".".
QString companionName(const QString& path);
/// The text of a companion file (UTF-8, or Windows-1250 when it is not valid UTF-8); empty when
/// it cannot be read.
QString readCompanion(const QString& path);

/// Asks the name of a "?" source (open) or target (save) with the file dialog, starting in
/// `startFolder` (empty: the current folder) with the floppy filter preselected when that folder
/// is on drive A:. Empty when the dialog was cancelled.
QString askCopyName(bool source, const QString& startFolder, const FloppyDrives& drives);

class BackupCopy {
public:
    enum class Result { Done, Cancelled, Failed };
    enum class Kind { Plain, Split, Join };

    // The dialog's own splitter: the first piece leaves room for the companion file.
    static constexpr qint64 kPieceSize = 1457664;
    static constexpr qint64 kBufferSize = 200000;
    static constexpr qint64 kReduceFirstSizeBy = 100000;

    struct Callbacks {
        /// Both companions exist: true to overwrite the target's with the source's.
        std::function<bool(const QString& sourceCompanion, const QString& targetCompanion)> confirmOverwrite;
        /// Before piece `disk` on a floppy; `count` 0 while the number of pieces is not known.
        /// `wipeOffered`: the target is on a floppy and the option may be shown; `wipe` comes in
        /// ticked. False stops the copy (cancelled). Not called when `disk` exceeds a known count.
        std::function<bool(int disk, int count, bool wipeOffered, bool& wipe)> needDisk;
        /// Percentage of the current piece ("Most használt lemez").
        std::function<void(int percent)> pieceProgress;
        /// Piece `disk` of `count` started ("Összesen"); `count` 0 while not known.
        std::function<void(int disk, int count)> diskProgress;
    };

    BackupCopy(const FloppyDrives& drives, Callbacks callbacks)
        : drives_(drives), cb_(std::move(callbacks)) {}

    /// How `source` is brought to `target`: split when the target is on a floppy or has the
    /// ".spl" extension, join when the source is; plain otherwise.
    Kind kindOf(const QString& source, const QString& target) const;
    /// `target` as the copy names it: ".zip" added to a name without "." for a plain copy or a
    /// join, ".spl" for a split.
    QString targetName(const QString& source, const QString& target) const;

    /// Copies `source` to `target` ("?" asks them with the file dialogs, starting in
    /// `startFolder`). Failures are shown (captions "Hiba 01" to "Hiba 03") and give Failed; a
    /// cancelled dialog, a refused overwrite or "Megszakitás" give Cancelled.
    Result copy(const QString& source, const QString& target, const QString& startFolder = {});

    /// The names of the last copy (after "?" and the added extension).
    const QString& source() const { return source_; }
    const QString& target() const { return target_; }

private:
    Result copyPlain(const QString& from, const QString& to, const QString& fromInf, const QString& toInf);
    Result copyPieces(Kind kind, const QString& from, const QString& to, const QString& fromInf,
                      const QString& toInf);
    bool copyCompanion(const QString& fromInf, const QString& toInf);

    FloppyDrives drives_;
    Callbacks cb_;
    QString source_;
    QString target_;
};

} // namespace dbkarban
