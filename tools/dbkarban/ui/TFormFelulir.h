#pragma once
#include "BaseDialog.h"

class QPlainTextEdit;

/// "Felülirható?": the source's companion ".inf" on the left, the target's on the right. Accepted
/// with "&Rendben, Felülirható" (the copy overwrites), rejected with "&Mégsem, nem irható felül".
class TFormFelulir : public BaseDialog {
    Q_OBJECT
public:
    TFormFelulir(const QString& sourceCompanion, const QString& targetCompanion, QWidget* parent = nullptr);
};
