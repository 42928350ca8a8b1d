/*
 * Builds the invoice category form as a TFormKodtabla over the szlakat table, with Kód and
 * Megnevezés columns.
 */
#include "TFormszlakat.h"

#include "AppContext.h"

TFormszlakat::TFormszlakat(QWidget* parent)
    : TFormKodtabla(QStringLiteral("TFormszlakat"), QStringLiteral("Számla kategóriák"), appContext()->formDB->szlakat,
                    {QStringLiteral("Kód"), QStringLiteral("Megnevezés")}, parent) {}
