#pragma once
// Running a SQL text of the SQL window (or a SQL file) as a batch: split into statements as the
// command-line client splits a script, run one by one, each logged once it succeeded.
#include "SqlText.h"

#include <QString>

class StatementLog;
class TUniSQLDatabase;

struct BatchResult {
    bool ok = true;
    /// Statements run successfully (and logged).
    int executed = 0;
    /// The failing statement: its number (1-based) in the batch and its first line; 0 when none.
    int failedNumber = 0;
    int failedLine = 0;
    /// Hungarian text for the user: the statement's number and line and the server's message.
    QString message;
};

namespace sqlbatch {

/// Splits the text, then runs its statements in order on `db`, each exactly as written (a
/// semicolon inside a routine body stays in it). Stops at the first statement the server refuses
/// or the log cannot take; a text that does not split (a bad DELIMITER line) runs nothing.
BatchResult run(TUniSQLDatabase& db, const QString& text, StatementLog* log = nullptr);

} // namespace sqlbatch
