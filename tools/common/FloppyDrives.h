#pragma once
// Drives A: and B: of the backups written on floppy disks. On this system a drive is a folder (the
// mount point of the disk). A path is on a floppy when it begins with "A:" or "B:" (either case),
// or lies in the folder of one of the two drives; the letter form is turned into the folder's path
// with resolve() before a file is touched.
#include <QString>

class FloppyDrives {
public:
    /// A: is "/media/floppy", B: "/media/floppy1" (the usual mount points) until set otherwise.
    FloppyDrives();

    /// The folder of drive `letter` ('A' or 'B', either case); an empty folder leaves only the
    /// letter form naming the drive.
    void setFolder(QChar letter, const QString& folder);
    QString folder(QChar letter) const;

    /// 'A' or 'B' when `path` is on one of the drives; a null QChar otherwise.
    QChar driveOf(const QString& path) const;
    bool isFloppy(const QString& path) const { return !driveOf(path).isNull(); }
    /// `path` with a leading "A:"/"B:" replaced by the drive's folder; other paths unchanged.
    QString resolve(const QString& path) const;
    /// The folder of the drive `path` is on; empty when it is on none or the drive has no folder.
    QString rootOf(const QString& path) const;

private:
    QString a_;
    QString b_;
};
