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
                   const QStringList& extraTables) {
    invsql::WriteLock lock(db, renumberedTables() + extraTables);
    const int number = nextNumber(db, ini, method, methodName);
    if (lockHeldHook()) lockHeldHook()();
    // One statement renumbers the header with its lines and its deduction: the server runs it to
    // its end also when the workstation dies meanwhile, so the invoice stays whole under one
    // number or the other. Without the header nothing is renumbered.
    invsql::exec(db, QStringLiteral("begin not atomic "
                                    "update SZLAFEJ set SZLASZAM = %1 where SZLASZAM = %2; "
                                    "if row_count() = 0 then "
                                    "signal sqlstate '45000' set message_text = 'Nincs %2 számú számla, a számlaszám "
                                    "nem adható ki.'; "
                                    "end if; "
                                    "update SZLATET set SZLASZAM = %1 where SZLASZAM = %2; "
                                    "update Levonas set SZLASZAM = %1 where SZLASZAM = %2; "
                                    "end")
                         .arg(number)
                         .arg(oldNumber));
    lock.release();
    return number;
}

} // namespace numbering
