/*
 * Reads and creates the settlements table KIEGY. Whether settlements are switched on depends on a
 * file in the program folder. The outstanding list joins each invoice header that has a positive
 * number with the sum of its settlement rows, and keeps only the invoices that are not yet fully
 * paid.
 */
#include "Settlements.h"

#include "FileLookup.h"
#include "TUniSQLQuery.h"

#include <QFileInfo>

namespace settlements {

bool enabled(const QString& programFolder) {
    // The path that findFile returns is tested with isFile, so a missing path and a directory both
    // switch the settlements off.
    return QFileInfo(findFile(programFolder, QStringLiteral("KIEGY.EXE"))).isFile();
}

void ensureTable(TUniSQLDatabase& db) {
    // One statement: a killed start leaves either no table or the whole one.
    TUniSQLQuery q;
    q.setDatabase(&db);
    // The table and its index are created in one statement, and IF NOT EXISTS makes repeated calls
    // harmless.
    q.setSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS KIEGY (\n"
                            "  SZLASZAM INTEGER,\n"
                            "  DATUM DATE,\n"
                            "  OSSZEG NUMERIC(14,2),\n"
                            "  FIZMOD CHAR(2),\n"
                            "  NAPLO CHAR(2),\n"
                            "  KIEGYBIZ CHAR(10),\n"
                            "  SORSZAM INTEGER NOT NULL AUTO_INCREMENT,\n"
                            "  PRIMARY KEY (SORSZAM),\n"
                            "  KEY KIEGY_SZLASZAM (SZLASZAM)\n"
                            ") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci"));
    q.ExecSQL();
}

std::vector<Outstanding> outstanding(TUniSQLDatabase& db) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    // Headers under a temporary (negative) number are being entered and owe nothing yet.
    q.setSQL(QStringLiteral("select F.SZLASZAM, F.PNEV1, F.SZLAKELT, F.SZLAHATI, F.SZBRUTTO,\n"
                            "  coalesce(K.KIEGYENLITVE, 0) KIEGYENLITVE\n"
                            "from SZLAFEJ F\n"
                            "left join (select SZLASZAM, sum(OSSZEG) KIEGYENLITVE from KIEGY group by SZLASZAM) K\n"
                            "  on K.SZLASZAM = F.SZLASZAM\n"
                            "where F.SZLASZAM > 0 and (K.SZLASZAM is null or K.KIEGYENLITVE < F.SZBRUTTO)\n"
                            "order by F.SZLAHATI, F.SZLASZAM"));
    q.open();
    std::vector<Outstanding> list;
    // recordCount only sizes the reservation. The loop below adds one entry per row it reads,
    // whatever that count was.
    list.reserve(std::size_t(q.recordCount()));
    Field* number = q.field(0);
    Field* name = q.field(1);
    Field* issued = q.field(2);
    Field* due = q.field(3);
    Field* gross = q.field(4);
    Field* settled = q.field(5);
    // Example: an invoice with SZBRUTTO 10000 and settlements of 4000 and 6000 sums to 10000 and
    // is left out. With only the 4000 it is listed with settled 4000. With no settlement the left
    // join gives null, so it is listed with settled 0.
    for (q.first(); !q.eof(); q.next())
        list.push_back({number->asInteger(), name->asString().left(20), issued->asDate(), due->asDate(),
                        gross->asFloat(), settled->asFloat()});
    q.close();
    return list;
}

} // namespace settlements
