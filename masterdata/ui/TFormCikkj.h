#pragma once
#include "TFormKodtabla.h"

/// "Cikk jelleg böngésző": the article types (CIKKJEL): code and name; an article stores the position of its type.
class TFormCikkj : public TFormKodtabla {
    Q_OBJECT
public:
    explicit TFormCikkj(QWidget* parent = nullptr);
};
