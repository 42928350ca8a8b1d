#pragma once
#include "MentvisJob.h"

#include <QWidget>

/// "Mentés - Töltés": the tool's window with "Mentés" and "Töltés". Started with BACKUP or
/// RESTORE, its first activation presses the matching button itself; after the backup or restore
/// window the tool ends, starting the invoicing program again when it was started with an argument.
class TFormMentvis : public QWidget {
    Q_OBJECT
public:
    TFormMentvis(mentvis::Session& session, const QString& argument, QWidget* parent = nullptr);
    void runBackup();
    void runRestore();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run(bool backup);
    mentvis::Session& session_;
    QString argument_;
    bool activated_ = false;
};
