#pragma once
#include "TFormKodtabla.h"

/// "Fizetési módok": the payment methods (FIZMOD); an invoice stores the position of its method.
/// After every change the method names are read again for the screens that show them
/// (codetables::paymentMethodNames()).
class TFormFizmod : public TFormKodtabla {
    Q_OBJECT
public:
    explicit TFormFizmod(QWidget* parent = nullptr);
};
