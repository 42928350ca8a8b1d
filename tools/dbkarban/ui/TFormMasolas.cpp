/*
 * Runs one dbkarban::BackupCopy job behind a progress window. copy() first resolves any "?" name
 * through a file dialog, then shows the window and gives the job four callbacks. Overwrite
 * questions go to TFormFelulir, disk requests go to TFormLemezCsere, and piece and disk progress
 * feed the two bars. The job runs on this thread, so each progress update processes pending
 * non-input events to repaint. Afterwards the window is hidden and the target the job wrote is
 * kept for target().
 */
#include "TFormMasolas.h"

#include "TFormFelulir.h"
#include "TFormLemezCsere.h"

#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using dbkarban::BackupCopy;

TFormMasolas::TFormMasolas(const QString& title, const FloppyDrives& drives, const QString& startFolder,
                           QWidget* parent)
    : BaseDialog(parent), drives_(drives), startFolder_(startFolder) {
    setObjectName(QStringLiteral("TFormMasolas"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    names_ = new QLabel(this);
    names_->setObjectName(QStringLiteral("LabelNevek"));
    names_->setWordWrap(true);
    layout->addWidget(names_);
    auto* form = new QFormLayout;
    piece_ = new QProgressBar(this);
    piece_->setObjectName(QStringLiteral("ProgressBarLemez"));
    piece_->setRange(0, 100);
    piece_->setValue(0);
    total_ = new QProgressBar(this);
    total_->setObjectName(QStringLiteral("ProgressBarOsszesen"));
    // Range 0..1 until setDisk supplies the real disk count.
    total_->setRange(0, 1);
    total_->setValue(0);
    total_->setFormat(QStringLiteral("%v / %m"));
    form->addRow(QStringLiteral("Most használt lemez"), piece_);
    form->addRow(QStringLiteral("Összesen"), total_);
    layout->addLayout(form);
    diskLine_ = new QLabel(this);
    diskLine_->setObjectName(QStringLiteral("LabelLemezek"));
    layout->addWidget(diskLine_);
    resize(480, 150);
}

void TFormMasolas::setPiece(int percent) {
    piece_->setValue(qBound(0, percent, 100));
    // User input is excluded, so clicks and keys wait until the copy step returns, while painting
    // still happens.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMasolas::setDisk(int disk, int count) {
    if (count > 0) {
        total_->setRange(0, count);
        // The value is clamped to the maximum: disk 3 with a count of 2 shows "2 / 2".
        total_->setValue(std::min(disk, count));
        total_->setFormat(QStringLiteral("%v / %m"));
    } else {
        // The number of disks is not known before the first one has been read.
        total_->setRange(0, 0);
    }
    diskLine_->setText(
        QString::number(disk) + QStringLiteral(". lemez") +
        (count > 0 ? QStringLiteral(" (összesen ") + QString::number(count) + QLatin1Char(')') : QString()));
    // Each new disk starts its piece bar from zero.
    piece_->setValue(0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BackupCopy::Result TFormMasolas::copy(const QString& source, const QString& target) {
    BackupCopy::Callbacks cb;
    cb.confirmOverwrite = [this](const QString& sourceInf, const QString& targetInf) {
        TFormFelulir w(sourceInf, targetInf, this);
        return w.exec() == QDialog::Accepted;
    };
    cb.needDisk = [this](int disk, int count, bool wipeOffered, bool& wipe) {
        return TFormLemezCsere::ask(disk, count, wipeOffered, wipe, this);
    };
    cb.pieceProgress = [this](int percent) { setPiece(percent); };
    cb.diskProgress = [this](int disk, int count) { setDisk(disk, count); };
    BackupCopy job(drives_, cb);
    // The names first, so that the window shows what it copies.
    const QString from =
        source.trimmed() == QLatin1String("?") ? dbkarban::askCopyName(true, startFolder_, drives_) : source;
    if (from.isEmpty()) return BackupCopy::Result::Cancelled;
    const QString to =
        target.trimmed() == QLatin1String("?") ? dbkarban::askCopyName(false, startFolder_, drives_) : target;
    if (to.isEmpty()) return BackupCopy::Result::Cancelled;
    // The shown target comes from the job, so it is the name it will actually write, not the raw
    // argument.
    names_->setText(QDir::toNativeSeparators(from) + QStringLiteral("  ->  ") +
                    QDir::toNativeSeparators(job.targetName(from, to)));
    show();
    // Lets the window paint before job.copy blocks this thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const BackupCopy::Result result = job.copy(from, to, startFolder_);
    // Kept whatever the result, so target() reflects the job's state even after a failure or
    // cancel.
    target_ = job.target();
    hide();
    return result;
}
