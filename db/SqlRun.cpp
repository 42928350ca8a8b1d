/*
 * Runs one statement through a throwaway query: exec() for commands, firstColumn() for each row's
 * first field as text.
 */
#include "SqlRun.h"

#include "TUniSQLQuery.h"

namespace sqlrun {

void exec(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{sql});
    q.ExecSQL();
}

QStringList firstColumn(TUniSQLDatabase& db, const QString& sql) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringList{sql});
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0)->asString();
    q.close();
    return out;
}

} // namespace sqlrun
