#include "Numbering.h"

#include "SqlSteps.h"
#include "TUniSQLDatabase.h"

namespace numbering {

namespace {

std::function<void()>& lockHeldHook() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

QStringList renumberedTables() {
    return {QStringLiteral("SZLAFEJ"), QStringLiteral("SZLATET"), QStringLiteral("Levonas")};
}

void setLockHeldHook(std::function<void()> hook) { lockHeldHook() = std::move(hook); }

int nextNumber(TUniSQLDatabase& db, const Tini& ini, int method, const QString& methodName) {
    if (method < 0 || method >= Tini::kMethods)
        throw EDatabaseError(QStringLiteral("A(z) \"%1\" fizetési mód (%2) nem kaphat számlaszámot: "
                                            "csak az első tíz fizetési módnak van számlaszám-tartománya.")
                                 .arg(methodName)
                                 .arg(method));
    const NumberRange range = ini.numberRanges[std::size_t(method)];
    const QString max = invsql::scalar(db, QStringLiteral("select max(SZLASZAM) from SZLAFEJ where SZLASZAM > 0 and "
                                                          "SZLASZAM >= %1 and SZLASZAM < %2")
                                               .arg(range.start)
                                               .arg(range.limit));
    const qint64 largest = max.toLongLong();
    qint64 next = largest > 0 ? largest + 1 : range.start;
    if (next < 1) next = 1;
    // The limit is the first number of the next range: never issued for this method.
    if (next >= range.limit)
        throw ERangeFull(QStringLiteral("A(z) \"%1\" fizetési mód számlaszám-tartománya (%2 - %3) betelt, a számla "
                                        "ideiglenes számon marad.")
                             .arg(methodName)
                             .arg(range.start)
                             .arg(range.limit - 1));
    return int(next);
}

int allocateNumber(TUniSQLDatabase& db, const Tini& ini, int method, int oldNumber, const QString& methodName,
                   const QStringList& extraTables, const QStringList& followingTables,
                   const std::function<void(int)>& alsoInTransaction) {
    // The renumbering runs in one transaction inside the table lock: a workstation that dies
    // half-way leaves the invoice whole under its temporary number (the server rolls back), on
    // MariaDB and MySQL alike. UNLOCK TABLES would commit, so a failure rolls back first.
    invsql::exec(db, QStringLiteral("set autocommit = 0"));
    int number = 0;
    try {
        invsql::WriteLock lock(db, renumberedTables() + extraTables + followingTables);
        try {
            number = nextNumber(db, ini, method, methodName);
            if (lockHeldHook()) lockHeldHook()();
            const QString renumber = QStringLiteral("update %1 set SZLASZAM = %2 where SZLASZAM = %3");
            if (invsql::exec(db, renumber.arg(QStringLiteral("SZLAFEJ")).arg(number).arg(oldNumber)) == 0)
                throw EDatabaseError(QStringLiteral("Nincs %1 számú számla, a számlaszám nem adható ki.").arg(oldNumber));
            for (const QString& table : QStringList{QStringLiteral("SZLATET"), QStringLiteral("Levonas")} + followingTables)
                invsql::exec(db, renumber.arg(table).arg(number).arg(oldNumber));
            if (alsoInTransaction) alsoInTransaction(number);
            invsql::exec(db, QStringLiteral("commit"));
        } catch (...) {
            try {
                invsql::exec(db, QStringLiteral("rollback"));
            } catch (...) {
                // A connection that cannot roll back is broken: the server rolls back with it.
            }
            throw;
        }
        lock.release();
    } catch (...) {
        try {
            invsql::exec(db, QStringLiteral("set autocommit = 1"));
        } catch (...) {
        }
        throw;
    }
    invsql::exec(db, QStringLiteral("set autocommit = 1"));
    return number;
}

} // namespace numbering
