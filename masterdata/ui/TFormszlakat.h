#pragma once
#include "TFormKodtabla.h"

/// "Számla kategóriák": the invoice categories (SZLAKAT); an invoice stores the position of its category.
class TFormszlakat : public TFormKodtabla {
    Q_OBJECT
public:
    explicit TFormszlakat(QWidget* parent = nullptr);
};
