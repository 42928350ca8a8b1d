#include "SqlTransaction.h"

namespace invsql {

Transaction::Transaction(TUniSQLDatabase& db, const QString& lockTable) : db_(db) {
    exec(db_, QStringLiteral("set autocommit = 0"));
    try {
        if (!lockTable.isEmpty()) lock_ = std::make_unique<WriteLock>(db_, QStringList{lockTable});
    } catch (...) {
        restore();
        throw;
    }
}

Transaction::~Transaction() {
    try {
        if (!done_) exec(db_, QStringLiteral("rollback"));
    } catch (...) {
        // A connection that cannot roll back is broken: the server rolls back with it.
    }
    lock_.reset();
    restore();
}

void Transaction::commit() {
    exec(db_, QStringLiteral("commit"));
    done_ = true;
    if (lock_) lock_->release();
}

void Transaction::restore() {
    try {
        exec(db_, QStringLiteral("set autocommit = 1"));
    } catch (...) {
    }
}

} // namespace invsql
