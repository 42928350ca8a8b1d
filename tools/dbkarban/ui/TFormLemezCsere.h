#pragma once
#include "BaseDialog.h"

class QCheckBox;
class QLabel;

/// "QardoZIP" (no window buttons): "Kérem a <n>.Lemezt", the number of disks when it is known,
/// and the option "Floppyn lévő minden eddigi adat törlése" (ticked), shown only when the target
/// is on a floppy. Accepted with "Rendben", rejected with "Megszakitás".
class TFormLemezCsere : public BaseDialog {
    Q_OBJECT
public:
    /// `count` 0: not known.
    TFormLemezCsere(int disk, int count, bool wipeOffered, QWidget* parent = nullptr);
    /// The option ticked (and shown).
    bool wipe() const;

    /// The window as the copy's disk question: false when the copy is to stop; `wipe` set from the
    /// option.
    static bool ask(int disk, int count, bool wipeOffered, bool& wipe, QWidget* parent);

private:
    QCheckBox* wipe_;
    bool wipeOffered_;
};
