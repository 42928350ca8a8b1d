#pragma once
#include <QFrame>

class QLabel;
class QProgressBar;

/// The progress panel of the backup and the restore: the step text ("Adatbázis mentés,
/// Tömörités..."), the file being worked on and a progress bar. Shown while the work runs, hidden
/// at its end or after an error; it can stand in a window or on its own.
class TPanelFolyamat : public QFrame {
    Q_OBJECT
public:
    explicit TPanelFolyamat(QWidget* parent = nullptr);

    /// A new step: its text, the file name and the bar cleared.
    void setStep(const QString& text);
    void setFileName(const QString& name);
    /// 0..100; -1 while the total is not known (a moving bar).
    void setProgress(int percent);

    QString step() const;
    QString fileName() const;

private:
    void refresh();
    QLabel* step_;
    QLabel* file_;
    QProgressBar* bar_;
};
