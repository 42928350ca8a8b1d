#include "TFormFizmod.h"

#include "AppContext.h"
#include "CodeTables.h"
#include "DatabaseError.h"
#include "TUniSQLTable.h"

TFormFizmod::TFormFizmod(QWidget* parent)
    : TFormKodtabla(QStringLiteral("TFormFizmod"), QStringLiteral("Fizetési módok"), appContext()->formDB->fizmod,
                    {QStringLiteral("Kód"), QStringLiteral("Megnevezés")}, parent) {
    connect(&table(), &Dataset::dataModified, this, [this] {
        try {
            codetables::reloadPaymentMethodNames(*table().Database(), table().Tablename);
        } catch (const EDatabaseError&) {
            // The list keeps its last names; the next change reads it again.
        }
    });
}
