/*
 * Reads the name column of a code table. It also keeps one process-wide list of payment method
 * names: reloadPaymentMethodNames replaces its contents, and paymentMethodNames returns a
 * reference to that same list, so a held reference sees every reload.
 */
#include "CodeTables.h"

#include "TUniSQLQuery.h"

namespace codetables {

namespace {
QStringList& paymentNames() {
    static QStringList names;
    return names;
}
} // namespace

QStringList names(TUniSQLDatabase& db, const QString& table) {
    TUniSQLQuery q;
    q.setDatabase(&db);
    q.setSQL(QStringLiteral("select MEGN from ") + table);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
    return out;
}

const QStringList& paymentMethodNames() { return paymentNames(); }

void reloadPaymentMethodNames(TUniSQLDatabase& db, const QString& table) { paymentNames() = names(db, table); }

} // namespace codetables
