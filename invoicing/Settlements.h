#pragma once
// Settlements (KIEGY): the payments received for invoices and the outstanding receivables.
#include <QDate>
#include <QString>

#include <vector>

class TUniSQLDatabase;

namespace settlements {

/// True when the program folder holds "KIEGY.EXE" (name compared without regard to case): the
/// settlements are switched on for that program folder.
bool enabled(const QString& programFolder);

/// Creates KIEGY when it is missing.
void ensureTable(TUniSQLDatabase& db);

struct Outstanding {
    int number = 0;       ///< SZLASZAM
    QString partner;      ///< first 20 characters of PNEV1
    QDate issued;         ///< SZLAKELT
    QDate due;            ///< SZLAHATI
    double gross = 0;     ///< SZBRUTTO
    double settled = 0;   ///< sum of the settlement amounts, 0 without settlements
};

/// Invoices whose settlements sum to less than their gross total, and invoices without any
/// settlement, ordered by due date and number.
std::vector<Outstanding> outstanding(TUniSQLDatabase& db);

} // namespace settlements
