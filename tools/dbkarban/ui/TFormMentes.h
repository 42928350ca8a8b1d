#pragma once
#include "BaseDialog.h"

#include <QStringList>

class QListWidget;
class QPushButton;

/// "MENTÉS": before a backup, the description of the database ("Adatbázis tartalma:", the lines of
/// the program folder's "mento.txt") beside the one of the backup already at the target ("Mentő
/// fájl jelenlegi tartalma:", empty when there is none). "Mehet" accepts and the backup goes on;
/// closing the window rejects and abandons it.
class TFormMentes : public BaseDialog {
    Q_OBJECT
public:
    TFormMentes(const QStringList& databaseLines, const QStringList& backupLines, QWidget* parent = nullptr);

private:
    QListWidget* database_;
    QListWidget* backup_;
    QPushButton* go_;
};
