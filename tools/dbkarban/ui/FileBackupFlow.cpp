#include "FileBackupFlow.h"

#include "BackupCopy.h"
#include "FileBackup.h"
#include "FloppyDrives.h"
#include "Prompt.h"
#include "TFoKepernyo.h"
#include "TFormLemezCsere.h"
#include "TFormMasolas.h"
#include "TFormMentes.h"
#include "TPanelFolyamat.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace dbkarban {

namespace {

QString fileIn(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

filebackup::Job jobOf(TFoKepernyo& window) {
    filebackup::Job job;
    job.login = window.currentSettings();
    job.database = job.login.dbName.trimmed();
    job.programFolder = window.programFolder();
    job.logDir = window.logDir().trimmed();
    return job;
}

/// The progress panel over the main window's centre while an operation runs; hidden again when
/// this goes out of scope (also after an error).
class Progress {
public:
    explicit Progress(TFoKepernyo& window) : panel_(new TPanelFolyamat(&window)) {
        panel_->setObjectName(QStringLiteral("PanelFolyamat"));
        const QSize size(qMin(window.width() - 40, 520), panel_->sizeHint().height());
        panel_->resize(size);
        panel_->move((window.width() - size.width()) / 2, (window.height() - size.height()) / 2);
        panel_->show();
        panel_->raise();
    }
    ~Progress() {
        panel_->hide();
        panel_->deleteLater();
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void hide() { panel_->hide(); }

    filebackup::Callbacks callbacks(TFoKepernyo& window, bool floppyTarget) {
        filebackup::Callbacks c;
        TPanelFolyamat* panel = panel_;
        c.step = [panel](const QString& text) { panel->setStep(text); };
        c.file = [panel](const QString& name) { panel->setFileName(name); };
        c.bytes = [panel](qint64 done, qint64 total) {
            panel->setProgress(total > 0 ? int(qBound<qint64>(qint64(0), done * 100 / total, qint64(100))) : -1);
        };
        if (floppyTarget) {
            // The pieces of a backup on a floppy: a new disk before every piece after the first.
            c.needDisk = [&window](int piece, int count, QString&) {
                if (piece <= 1) return true;
                bool wipe = false;
                return TFormLemezCsere::ask(piece, count, false, wipe, &window);
            };
        }
        return c;
    }

private:
    TPanelFolyamat* panel_;
};

void showFailure(const filebackup::Failure& f) {
    prompt::message(f.caption.isEmpty() ? QString::fromUtf8(filebackup::kErrorCaption) : f.caption, f.text);
}

/// With BACKUP or RESTORE on the command line the tool closes itself once the work is done;
/// used from the menu it says that the work is done.
void finish(TFoKepernyo& window, const char* word, const QString& done) {
    if (window.startWord() == QLatin1String(word))
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    else if (!done.isEmpty())
        prompt::message(QStringLiteral("Üzenet"), done);
}

} // namespace

bool runBackup(TFoKepernyo& window) {
    filebackup::Job job = jobOf(window);
    if (job.database.isEmpty()) {
        prompt::message(QString::fromUtf8(filebackup::kErrorCaption), QStringLiteral("Adja meg a mentendő adatbázist (Database:)!"));
        return false;
    }
    prompt::Request r;
    r.kind = prompt::Kind::SaveFile;
    r.caption = QStringLiteral("DB mentés");
    r.folder = window.fileFolder();
    r.value = fileIn(r.folder, filebackup::proposedName(job.database, QDate::currentDate()) + QStringLiteral(".zip"));
    r.filter = prompt::dialogFilter(QStringLiteral("zip fájlok|*.zip;"));
    r.defaultSuffix = QStringLiteral("zip");
    const prompt::Answer a = prompt::current().ask(r);
    if (a.button == prompt::Button::Cancel || a.text.isEmpty()) return false;
    const QString target = a.text;

    // "MENTÉS": the description of the database beside the one of the backup at the target.
    const QString description = fileIn(job.programFolder, QString::fromUtf8(filebackup::kDescriptionEntry));
    if (QFileInfo::exists(description)) {
        QFile f(description);
        const QStringList ours = f.open(QIODevice::ReadOnly) ? filebackup::descriptionLines(f.readAll()) : QStringList();
        QStringList theirs;
        if (QFileInfo::exists(target)) {
            QString error;
            theirs = filebackup::readDescription(target, filebackup::workFolder(job.programFolder, job.database), &error);
        }
        TFormMentes compare(ours, theirs, &window);
        if (compare.exec() != QDialog::Accepted) return false;
    }

    window.disconnectDb();
    FloppyDrives drives;
    {
        Progress progress(window);
        try {
            filebackup::backup(job, description, drives.resolve(target), progress.callbacks(window, drives.isFloppy(target)));
        } catch (const filebackup::Failure& f) {
            progress.hide();
            showFailure(f);
            return false;
        }
    }
    window.connectDb();
    finish(window, "BACKUP", QStringLiteral("Az adatbázis mentése elkészült: ") + QDir::toNativeSeparators(target));
    return true;
}

bool runRestore(TFoKepernyo& window) {
    const filebackup::Job job = jobOf(window);
    if (job.database.isEmpty()) {
        prompt::message(QString::fromUtf8(filebackup::kErrorCaption), QStringLiteral("Adja meg a betöltendő adatbázist (Database:)!"));
        return false;
    }
    window.disconnectDb();

    // The copy dialog brings the backup (from a floppy, joined) next to the program folder; the
    // restore takes it from there. A copy a killed run left is removed first.
    const QString arrived = fileIn(job.programFolder, QStringLiteral("dbkload_") + job.database + QStringLiteral(".zip"));
    const QString companion = companionName(arrived);
    QFile::remove(arrived);
    QFile::remove(companion);
    FloppyDrives drives;
    TFormMasolas copy(QStringLiteral("betöltés ") + job.database + QStringLiteral(" mentő fájlból"), drives,
                      window.fileFolder(), &window);
    if (copy.copy(QStringLiteral("?"), arrived) != BackupCopy::Result::Done || !QFileInfo::exists(arrived)) {
        // No backup arrived: nothing to restore, and nothing more to say.
        finish(window, "RESTORE", {});
        return false;
    }
    bool ok = false;
    {
        Progress progress(window);
        try {
            filebackup::restore(job, arrived, progress.callbacks(window, false));
            ok = true;
        } catch (const filebackup::Failure& f) {
            progress.hide();
            QFile::remove(arrived);
            QFile::remove(companion);
            showFailure(f);
            return false;
        }
    }
    QFile::remove(arrived);
    QFile::remove(companion);
    window.connectDb();
    finish(window, "RESTORE", QStringLiteral("Az adatbázis betöltése befejeződött: ") + job.database);
    return ok;
}

void wireFileBackup(TFoKepernyo& window) {
    window.wireAction(window.actDbMentes, [&window] { runBackup(window); });
    window.wireAction(window.actDbToltes, [&window] { runRestore(window); });
}

} // namespace dbkarban
