#pragma once
#include "BackupCopy.h"
#include "BaseDialog.h"

class QLabel;
class QProgressBar;

/// The copy dialog: brings a backup from a floppy or the hard disk to its target (and back), with
/// its companion ".inf" file. "Most használt lemez" shows the progress of the current piece,
/// "Összesen" the disks so far. Asks with "Felülirható?" before overwriting a companion and with
/// "QardoZIP" before each piece on a floppy. The work is dbkarban::BackupCopy.
class TFormMasolas : public BaseDialog {
    Q_OBJECT
public:
    /// `title`: e.g. "betöltés " + database + " mentő fájlból". `startFolder`: where the file
    /// dialogs of a "?" source or target start (the third command-line parameter, if any).
    TFormMasolas(const QString& title, const FloppyDrives& drives, const QString& startFolder = {},
                 QWidget* parent = nullptr);

    /// Shows the window, copies `source` to `target` ("?": asked), hides it again. Failures have
    /// been shown when this returns Failed; Cancelled means the user stopped it (nothing shown).
    dbkarban::BackupCopy::Result copy(const QString& source, const QString& target);
    /// The target of the last copy as it was written (a "?" answered, ".zip"/".spl" added).
    QString target() const { return target_; }

private:
    void setPiece(int percent);
    void setDisk(int disk, int count);

    FloppyDrives drives_;
    QString startFolder_;
    QString target_;
    QLabel* names_;
    QProgressBar* piece_;
    QProgressBar* total_;
    QLabel* diskLine_;
};
