/*
 * Shows the target folder of a split-archive piece and the space it needs, and lists the folder's
 * subfolders and files. The user can delete a file after a confirmation, or remove an empty
 * folder. Each list item stores its absolute path and an is-folder flag, and the two delete
 * handlers read these to choose which action applies. After each attempt, successful or not,
 * refresh rebuilds the list from the disk.
 */
#include "TFormFloppy.h"

#include "Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormFloppy::TFormFloppy(const QString& folder, qint64 needed, QWidget* parent) : BaseDialog(parent), folder_(folder) {
    setObjectName(QStringLiteral("TFormFloppy"));
    setWindowTitle(QStringLiteral("Floppy Lemez"));
    auto* layout = new QVBoxLayout(this);
    // needed is in bytes and is shown in KB rounded up: 1500 bytes gives (1500+1023)/1024 = 2 KB.
    auto* info = new QLabel(QDir::toNativeSeparators(folder) + QStringLiteral("  (") + QString::number((needed + 1023) / 1024) +
                                QStringLiteral(" KB kell)"),
                            this);
    info->setObjectName(QStringLiteral("LabelMappa"));
    layout->addWidget(info);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FileListBox1"));
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    auto* del = new QPushButton(QStringLiteral("&Törlés"), this);
    del->setObjectName(QStringLiteral("BtnTorles"));
    auto* rmdir = new QPushButton(QStringLiteral("&Könyvtár törlése"), this);
    rmdir->setObjectName(QStringLiteral("BtnKonyvtarTorles"));
    auto* next = new QPushButton(QStringLiteral("ÚJ lemez"), this);
    next->setObjectName(QStringLiteral("BtnUjLemez"));
    auto* quit = new QPushButton(QStringLiteral("&Kilépés"), this);
    quit->setObjectName(QStringLiteral("BtnKilepes"));
    for (QPushButton* b : {del, rmdir, next, quit}) row->addWidget(b);
    layout->addLayout(row);
    connect(del, &QPushButton::clicked, this, &TFormFloppy::deleteFile);
    connect(rmdir, &QPushButton::clicked, this, &TFormFloppy::deleteFolder);
    // Accepting is how the caller learns that it may try the piece again; "Kilépés" rejects
    // instead.
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    setOkButton(next);
    refresh();
    resize(460, 360);
}

void TFormFloppy::refresh() {
    list_->clear();
    const QFileInfoList entries =
        QDir(folder_).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& fi : entries) {
        auto* item = new QListWidgetItem(fi.isDir() ? QStringLiteral("[") + fi.fileName() + QStringLiteral("]") : fi.fileName(), list_);
        // UserRole holds the absolute path and UserRole + 1 the is-folder flag. deleteFile and
        // deleteFolder rely on both.
        item->setData(Qt::UserRole, fi.absoluteFilePath());
        item->setData(Qt::UserRole + 1, fi.isDir());
    }
}

void TFormFloppy::deleteFile() {
    QListWidgetItem* item = list_->currentItem();
    // Does nothing if nothing is selected or if a folder is selected; folders are handled only by
    // deleteFolder.
    if (!item || item->data(Qt::UserRole + 1).toBool()) return;
    const QString path = item->data(Qt::UserRole).toString();
    if (!prompt::question(QStringLiteral("FIGYELEM"), QDir::toNativeSeparators(path) + QStringLiteral("\ndelete file"))) return;
    if (!QFile::remove(path)) prompt::error(QStringLiteral("HIBA!"), QDir::toNativeSeparators(path) + QStringLiteral(" nem törölhető."));
    // Runs even when the removal failed, so the list always matches what is on the disk.
    refresh();
}

void TFormFloppy::deleteFolder() {
    QListWidgetItem* item = list_->currentItem();
    // Applies only to a selected folder; a selected file is ignored here.
    if (!item || !item->data(Qt::UserRole + 1).toBool()) return;
    const QString path = item->data(Qt::UserRole).toString();
    // Only an empty folder: a backup kept in it is never removed by the way.
    if (!QDir().rmdir(path))
        prompt::error(QStringLiteral("HIBA!"), QDir::toNativeSeparators(path) + QStringLiteral(" nem üres, nem törölhető."));
    refresh();
}
