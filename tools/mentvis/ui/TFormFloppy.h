#pragma once
#include "BaseDialog.h"

class QListWidget;

/// "Floppy Lemez": the folders and files of the target folder of a split piece that has too
/// little room; files and empty folders can be removed. Ends accepted with "ÚJ lemez".
class TFormFloppy : public BaseDialog {
    Q_OBJECT
public:
    TFormFloppy(const QString& folder, qint64 needed, QWidget* parent = nullptr);

private:
    void refresh();
    void deleteFile();
    void deleteFolder();
    QString folder_;
    QListWidget* list_;
};
