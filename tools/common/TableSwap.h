#pragma once
// Replacing the tables of a live database with tables prepared in a scratch database on the same
// server, as one step: the prepared tables are checked (every table there, every recorded row
// count equal), then one RENAME TABLE moves the live tables into an "old" database and the
// prepared ones in. The server runs a RENAME TABLE of several tables as one statement, so the
// live database never holds a mixture; the old database is dropped only after it. A run killed
// before the RENAME leaves the live database as it was and a scratch database, one killed after
// it an old database: the next run drops both first (dropLeftovers).
#include "TUniSQLDatabase.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace tableswap {

/// A check that failed: nothing of the live database changed.
struct Error {
    QString text;
    QString detail;
};

struct Databases {
    QString live;
    QString scratch; // where the new tables are prepared
    QString old;     // where the replaced tables go until they are dropped
};

struct Options {
    /// Also move the live tables that the new set lacks, so that the database afterwards holds
    /// the new tables only (false: those stay).
    bool replaceWholeDatabase = false;
    /// Progress lines ("Táblák cseréje.." and the like).
    std::function<void(const QString& text)> progressLine;
    /// Every statement that dropped something, once it ran (for a statement log).
    std::function<void(const QString& sql)> dropped;
};

/// Drops the scratch and the old database of a killed run (EDatabaseError on failure).
void dropLeftovers(TUniSQLDatabase& db, const Databases& names, const Options& options = {});
/// Drops leftovers, then creates the scratch database with the live database's character set and
/// collation (EDatabaseError on failure).
void createScratch(TUniSQLDatabase& db, const Databases& names, const Options& options = {});
/// Drops the scratch database; a failure is left to the next run.
void dropScratch(TUniSQLDatabase& db, const Databases& names, const Options& options = {}) noexcept;

/// Checks that every table of `tables` is in the scratch database with the row count of `rows`
/// (tables without a recorded count are not counted), throwing Error otherwise; then swaps them
/// in and drops the old and the scratch database. EDatabaseError when a statement fails (before
/// the RENAME: nothing changed).
void verifyAndSwap(TUniSQLDatabase& db, const Databases& names, const QStringList& tables,
                   const QMap<QString, qint64>& rows, const Options& options = {});

/// "select count(*)" of each table (of `database`, or of the connection's own when empty).
QMap<QString, qint64> rowCounts(TUniSQLDatabase& db, const QStringList& tables, const QString& database = {});
/// The base tables of `database` (views left out).
QStringList baseTables(TUniSQLDatabase& db, const QString& database);

} // namespace tableswap
