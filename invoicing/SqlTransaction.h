#pragma once
// A transaction on one connection, rolled back unless committed: autocommit off for the life of
// the object (and, with `lockTable`, that table locked for writing). UNLOCK TABLES would commit,
// so the rollback comes before the lock goes.
#include "SqlSteps.h"

#include <memory>

namespace invsql {

class Transaction {
public:
    /// Turns autocommit off and, with `lockTable`, takes its write lock. Throws EDatabaseError.
    explicit Transaction(TUniSQLDatabase& db, const QString& lockTable = {});
    /// Rolls back what was not committed, releases the lock, turns autocommit on again.
    ~Transaction();
    /// Makes the work stick and releases the lock. Throws EDatabaseError (the destructor then
    /// rolls back).
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void restore();
    TUniSQLDatabase& db_;
    std::unique_ptr<WriteLock> lock_;
    bool done_ = false;
};

} // namespace invsql
