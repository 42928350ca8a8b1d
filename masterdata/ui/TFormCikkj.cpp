/*
 * Shows the article types from the CIKKJEL table in the code-table grid, with the columns
 * Cikkjelleg and Megnevezés.
 */
#include "TFormCikkj.h"

#include "AppContext.h"

TFormCikkj::TFormCikkj(QWidget* parent)
    : TFormKodtabla(QStringLiteral("TFormCikkj"), QStringLiteral("Cikk jelleg böngésző"), appContext()->formDB->cikkjel,
                    {QStringLiteral("Cikkjelleg"), QStringLiteral("Megnevezés")}, parent) {}
