#pragma once
#include "BaseDialog.h"

class QListWidget;

/// The language choice "Nyelv választás" of the layout designer's envelope opening: the
/// languages of the settings, "&Rendben" (F9) takes the one chosen.
class TFormNyelvval : public BaseDialog {
    Q_OBJECT
public:
    TFormNyelvval(const QStringList& languages, QWidget* parent = nullptr);
    QString language() const;
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
};
