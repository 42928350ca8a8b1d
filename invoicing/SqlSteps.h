#pragma once
// Small statement helpers of the invoicing logic: a statement run with its count of rows, a
// single value read, and the table lock that is released on every path.
#include "SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace invsql {

using Params = QList<sqltext::Param>;

/// Runs one statement (parameters substituted as TUniSQLQuery does) and returns the rows it
/// inserted, deleted or found to update. Throws EDatabaseError.
qint64 exec(TUniSQLDatabase& db, const QString& sql, const Params& params = {});
/// The first column of the first row as text; empty when there is no row.
QString scalar(TUniSQLDatabase& db, const QString& sql, const Params& params = {});
/// The first column of every row.
QStringList column(TUniSQLDatabase& db, const QString& sql, const Params& params = {});
/// The column names of `table` in their order.
QStringList columnsOf(TUniSQLDatabase& db, const QString& table);

/// Write locks of `tables` taken in one LOCK TABLES statement; "unlock tables;" when the object
/// goes, also while an exception passes. Table names must be plain names.
class WriteLock {
public:
    WriteLock(TUniSQLDatabase& db, const QStringList& tables);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    /// Unlocks now; throws EDatabaseError when the server refuses.
    void release();

private:
    TUniSQLDatabase& db_;
    bool held_ = false;
};

} // namespace invsql
