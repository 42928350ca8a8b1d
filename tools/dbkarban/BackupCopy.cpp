/*
 * Copies a backup archive and its companion ".inf" file, choosing a plain copy, a split onto
 * floppy pieces or a join of pieces through kindOf. copy resolves "?" names through the file
 * dialog, adds the default extension, refuses a copy onto the same file, asks before overwriting a
 * companion, then dispatches to copyPlain or copyPieces. copyPieces drives TFileSplitter, whose
 * OnNeedDisk callback runs diskStep before each piece. diskStep copies the companion while the
 * first disk is still in the drive, asks for the next disk and may wipe it. source_ and target_
 * hold the final names and appear in the failure messages.
 */
#include "BackupCopy.h"

#include "CodePage.h"
#include "FileReplace.h"
#include "Prompt.h"
#include "TFileSplitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace dbkarban {

namespace {

const QString kFatal = QStringLiteral("Fatális hiba másolás közben");

void fail(const QString& caption, const QString& text) {
    prompt::message(caption, text, prompt::Icon::Error);
}

/// `path` with `ext` added when its file name has no ".".
QString withDefaultExtension(const QString& path, const QString& ext) {
    // Only the file name counts, so a dot in a folder name does not stop the extension:
    // "A:/mentes" becomes "A:/mentes.spl", while "x.tar" stays as it is.
    return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path : path + ext;
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist yet, so a new target falls back to
    // comparing cleaned absolute paths.
    if (!ca.isEmpty() && ca == cb) return true;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

/// Every file and folder in `root` (the floppy's own folder stays). False at the first entry that
/// cannot be removed.
bool wipeFolder(const QString& root, QString& failed) {
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        // A symbolic link to a folder is removed as a link; its target's content is never touched.
        const bool ok = fi.isDir() && !fi.isSymLink() ? QDir(fi.absoluteFilePath()).removeRecursively()
                                                      : QFile::remove(fi.absoluteFilePath());
        if (!ok) {
            failed = fi.absoluteFilePath();
            return false;
        }
    }
    return true;
}

} // namespace

QString companionName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString folderPart = path.left(path.size() - name.size());
    // "db.tar.gz" gives "db.inf" (cut at the first dot); "mentes" gives "mentes.inf".
    return dot < 0 ? path + QStringLiteral(".inf") : folderPart + name.left(dot + 1) + QStringLiteral("inf");
}

QString readCompanion(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return codepage::fromUtf8OrCp1250(f.readAll());
}

QString askCopyName(bool source, const QString& startFolder, const FloppyDrives& drives) {
    prompt::Request r;
    r.kind = source ? prompt::Kind::OpenFile : prompt::Kind::SaveFile;
    r.caption = source ? QStringLiteral("Megnyitás") : QStringLiteral("Mentés másként");
    const QString bars = QString::fromUtf8(source ? kCopyOpenFilter : kCopySaveFilter);
    r.filter = prompt::dialogFilter(bars);
    const QString folder = drives.resolve(startFolder);
    r.folder = folder;
    // For a save, the dialog's starting value is the resolved folder, so it opens there with no
    // file name filled in.
    if (!source) r.value = folder;
    if (!startFolder.isEmpty() && drives.driveOf(startFolder) == QLatin1Char('A'))
        r.selectedFilter = r.filter.section(QStringLiteral(";;"), 0, 0);
    if (source) r.defaultSuffix = QStringLiteral("spl");
    const prompt::Answer a = prompt::current().ask(r);
    return a.button == prompt::Button::Ok ? a.text : QString();
}

BackupCopy::Kind BackupCopy::kindOf(const QString& source, const QString& target) const {
    // The source is checked first, so a copy from one floppy to another is a join.
    if (drives_.isFloppy(source) || TFileSplitter::isSplitArchive(source)) return Kind::Join;
    if (drives_.isFloppy(target) || TFileSplitter::isSplitArchive(target)) return Kind::Split;
    return Kind::Plain;
}

QString BackupCopy::targetName(const QString& source, const QString& target) const {
    // A joined archive is a ZIP file again: it takes ".zip", not ".spl", so that it is not taken
    // for pieces when it is read.
    return withDefaultExtension(target, kindOf(source, target) == Kind::Split ? QStringLiteral(".spl")
                                                                              : QStringLiteral(".zip"));
}

BackupCopy::Result BackupCopy::copy(const QString& source, const QString& target,
                                    const QString& startFolder) {
    // A "?" (surrounding spaces allowed) is replaced by the dialog's answer; an empty answer means
    // the dialog was cancelled.
    source_ = source.trimmed() == QLatin1String("?") ? askCopyName(true, startFolder, drives_) : source;
    if (source_.isEmpty()) return Result::Cancelled;
    target_ = target.trimmed() == QLatin1String("?") ? askCopyName(false, startFolder, drives_) : target;
    if (target_.isEmpty()) return Result::Cancelled;
    // The kind is decided from the name as entered, before the default extension is added, which
    // is the same input targetName uses.
    const Kind kind = kindOf(source_, target_);
    target_ = targetName(source_, target_);

    const QString from = drives_.resolve(source_);
    const QString to = drives_.resolve(target_);
    if (sameFile(from, to)) {
        fail(QStringLiteral("Hiba 02"), kFatal + QLatin1Char(' ') + source_ + QStringLiteral("->") + target_);
        return Result::Failed;
    }
    const QString fromInf = companionName(from);
    const QString toInf = companionName(to);
    if (QFileInfo::exists(fromInf) && QFileInfo::exists(toInf)) {
        // Without a confirmOverwrite callback an existing companion at the target cancels the
        // copy.
        if (!cb_.confirmOverwrite || !cb_.confirmOverwrite(fromInf, toInf)) return Result::Cancelled;
    }
    return kind == Kind::Plain ? copyPlain(from, to, fromInf, toInf)
                               : copyPieces(kind, from, to, fromInf, toInf);
}

BackupCopy::Result BackupCopy::copyPlain(const QString& from, const QString& to, const QString& fromInf,
                                         const QString& toInf) {
    // A plain copy counts as one disk, and its piece progress jumps from 0 to 100 because the copy
    // gives no steps in between.
    if (cb_.diskProgress) cb_.diskProgress(1, 1);
    if (cb_.pieceProgress) cb_.pieceProgress(0);
    if (!filereplace::copyReplacing(from, to)) {
        fail(QStringLiteral("Hiba 02"), kFatal + QLatin1Char(' ') + source_ + QStringLiteral("->") + target_);
        return Result::Failed;
    }
    if (cb_.pieceProgress) cb_.pieceProgress(100);
    // The archive is copied before its companion; a missing source companion is not an error.
    if (QFileInfo::exists(fromInf) && !filereplace::copyReplacing(fromInf, toInf)) {
        fail(QStringLiteral("Hiba 03"), kFatal);
        return Result::Failed;
    }
    return Result::Done;
}

bool BackupCopy::copyCompanion(const QString& fromInf, const QString& toInf) {
    if (!QFileInfo::exists(fromInf)) return true;
    if (filereplace::copyReplacing(fromInf, toInf)) return true;
    fail(QStringLiteral("Hiba 01"), kFatal);
    return false;
}

BackupCopy::Result BackupCopy::copyPieces(Kind kind, const QString& from, const QString& to,
                                          const QString& fromInf, const QString& toInf) {
    const bool split = kind == Kind::Split;
    // The pieces lie on the floppy of the target (split) or of the source (join); pieces in a
    // folder of the hard disk need no disk change.
    const bool piecesOnFloppy = drives_.isFloppy(split ? to : from);
    const QString targetRoot = drives_.rootOf(to);
    // Never offered on the floppy that holds the source: it would wipe what is being read.
    const bool wipeOffered = !targetRoot.isEmpty() && QDir::cleanPath(targetRoot) != QStringLiteral("/") &&
                             drives_.rootOf(from) != targetRoot;
    bool companionDone = false;
    bool cancelled = false; // the user's "Megszakitás", as against a failure already reported

    // Before piece `disk`: the companion onto the first disk before it leaves the drive, the disk
    // window, the wipe.
    auto diskStep = [&](int disk, int count) {
        // With a known count, a disk beyond it needs no preparation.
        if (count > 0 && disk > count) return true;
        // The companion goes onto the first disk before the second is asked for, while the first
        // is still in the drive.
        if (disk == 2 && !companionDone) {
            if (!copyCompanion(fromInf, toInf)) return false;
            companionDone = true;
        }
        if (cb_.diskProgress) cb_.diskProgress(disk, count);
        if (!piecesOnFloppy) return true;
        // The wipe option comes in ticked; needDisk may clear it.
        bool wipe = true;
        if (!cb_.needDisk || !cb_.needDisk(disk, count, wipeOffered, wipe)) {
            cancelled = true;
            return false;
        }
        if (wipe && wipeOffered) {
            QString failed;
            if (!wipeFolder(targetRoot, failed)) {
                fail(QStringLiteral("Hiba 01"), QStringLiteral("A floppy lemez tartalma nem törölhető: ") +
                                                    QDir::toNativeSeparators(failed));
                return false;
            }
        }
        return true;
    };

    TFileSplitter splitter;
    splitter.Size = kPieceSize;
    splitter.BufferSize = kBufferSize;
    splitter.setReduceFirstSizeBy(kReduceFirstSizeBy);
    if (cb_.pieceProgress) splitter.OnProgress = cb_.pieceProgress;

    if (split) {
        QStringList written;
        splitter.FileName = from;
        splitter.SplitFileName = to;
        splitter.OnNeedDisk = [&](int disk, int count, QString& path, bool& carryOn) {
            carryOn = diskStep(disk, count);
            // Only pieces the user agreed to are recorded, so a cleanup after failure removes just
            // those paths.
            if (carryOn) written << path;
        };
        if (!splitter.Split()) {
            // An incomplete set of pieces is no backup: what of it is still reachable goes.
            for (const QString& p : written)
                QFile::remove(p);
            return cancelled ? Result::Cancelled : Result::Failed;
        }
        if (!companionDone && !copyCompanion(fromInf, toInf)) return Result::Failed;
        return Result::Done;
    }

    // Join: the first disk goes in before the header can tell the number of pieces.
    if (!diskStep(1, 0)) return cancelled ? Result::Cancelled : Result::Failed;
    QFile head(from);
    if (head.open(QIODevice::ReadOnly)) {
        const QByteArray h = head.read(TFileSplitter::kHeaderSize);
        if (h.size() == TFileSplitter::kHeaderSize && cb_.diskProgress)
            cb_.diskProgress(1, uchar(h[30]) | (uchar(h[31]) << 8));
    }
    head.close();
    // Joined beside the target under a name of its own and renamed once whole: the old target
    // stays until then.
    const QFileInfo ti(to);
    // For "/home/x/mentes.zip" this gives "/home/x/.mentes.zip.joining", next to the target so
    // that the final rename stays within one folder.
    const QString joining =
        ti.absolutePath() + QStringLiteral("/.") + ti.fileName() + QStringLiteral(".joining");
    // Any leftover of an earlier, interrupted join is removed first.
    QFile::remove(joining);
    splitter.FileName = joining;
    splitter.SplitFileName = from;
    splitter.OnNeedDisk = [&](int disk, int count, QString&, bool& carryOn) {
        carryOn = diskStep(disk, count);
    };
    const bool joined = splitter.Join();
    if (!joined || !filereplace::moveReplacing(joining, to)) {
        QFile::remove(joining);
        // Only the rename failure is reported here; a failed join shows no message in this
        // function.
        if (joined)
            fail(QStringLiteral("Hiba 01"),
                 kFatal + QLatin1Char(' ') + source_ + QStringLiteral("->") + target_);
        return cancelled ? Result::Cancelled : Result::Failed;
    }
    // The companion is copied only after the archive stands complete under its name.
    if (!companionDone && !copyCompanion(fromInf, toInf)) return Result::Failed;
    return Result::Done;
}

} // namespace dbkarban
