#pragma once
// The backup window "Adatbázis mentés" and the restore window "Adatbázis visszaállítás": one class
// with the two sets of labels; the work is done by mentvis::Backup and mentvis::Restore.
#include "BaseDialog.h"
#include "MentvisJob.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class TFormMentesToltes : public BaseDialog {
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };
    TFormMentesToltes(Mode mode, mentvis::Session& session, const QString& proposedName, const QString& description,
                      QWidget* parent = nullptr);

    /// The steps of opening the window: the work folder, the connection, the data directory, the
    /// process list, the archive chosen in the file dialog. False when the window is not to be
    /// shown (a failure was reported, or the dialog was cancelled).
    bool prepare();
    /// The chosen archive.
    const QString& archive() const { return archive_; }

private:
    void confirm();
    void refreshProcesses();
    void setStep(int index, bool done);
    mentvis::Callbacks callbacks();

    Mode mode_;
    mentvis::Session& session_;
    QString proposedName_;
    QString archive_;
    QLineEdit* dataDir_;
    QListWidget* processes_;
    QLineEdit* description_;
    QListWidget* archiveContent_;
    QListWidget* currentContent_ = nullptr;
    QList<QLabel*> steps_;
    QLabel* progressLine_;
    QProgressBar* progressBar_;
    QLabel* zipLine_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
