#pragma once
// Invoice numbers. An invoice being entered carries the temporary number of its workstation; its
// final number is taken from the range of its payment method while the invoice tables are locked
// for writing, and the header, its lines and its deduction record are renumbered in that lock.
#include "DatabaseError.h"
#include "Tini.h"

#include <QString>
#include <QStringList>

#include <functional>

class TUniSQLDatabase;

namespace numbering {

/// The temporary number of an invoice entered on `workstation`: -1000 minus the number.
constexpr int temporaryNumber(int workstation) { return -1000 - workstation; }

/// The range of a payment method has no free number left: its last number (limit - 1) is used.
/// The message names the payment method and the range; the invoice keeps its temporary number.
class ERangeFull : public EDatabaseError {
public:
    explicit ERangeFull(const QString& message) : EDatabaseError(message) {}
};

/// The tables AllocateNumber locks and renumbers: SZLAFEJ, SZLATET and Levonas.
QStringList renumberedTables();

/// The next final number of payment method `method` (0..9) with `ini`'s ranges and starting
/// texts: MAX(SZLASZAM) + 1 over the range, or the method's starting number when the range holds
/// no invoice yet (at least 1). The caller holds the write lock of SZLAFEJ. Throws ERangeFull when
/// the range's last number is used (the next range's first number is never issued), EDatabaseError
/// when the query fails. `methodName` (the FIZMOD text) is used in the message only.
int nextNumber(TUniSQLDatabase& db, const Tini& ini, int method, const QString& methodName);

/// AllocateNumber with the renumbering: locks SZLAFEJ, SZLATET and Levonas (and `extraTables`)
/// for writing in one statement, takes nextNumber, sets SZLASZAM = new number where it is
/// `oldNumber` in the three tables and in `followingTables` (rows that belong to the invoice too,
/// such as its settlements in KIEGY; locked with the others), and unlocks on every path. Returns
/// the new number. Throws as nextNumber does, and EDatabaseError when no header row had
/// `oldNumber`; nothing is renumbered then. `alsoInTransaction` (may be empty) runs with the new
/// number after the renumbering, in the same lock and transaction: what it writes is committed
/// together with the new number, and when it throws nothing is renumbered.
int allocateNumber(TUniSQLDatabase& db, const Tini& ini, int method, int oldNumber, const QString& methodName,
                   const QStringList& extraTables = {}, const QStringList& followingTables = {},
                   const std::function<void(int)>& alsoInTransaction = {});

/// For tests and benchmarks: called by allocateNumber while it holds the lock, after the next
/// number is read and before anything is renumbered. An empty function removes the hook.
void setLockHeldHook(std::function<void()> hook);

} // namespace numbering
