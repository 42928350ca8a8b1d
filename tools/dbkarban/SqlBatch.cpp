/*
 * Splits the script with sqltext::splitScript, runs each statement through a one-statement dataset
 * runner and then, if a log is given, writes that statement to it. The first server error or log
 * failure ends the batch, with the counts and the failing position filled in.
 */
#include "SqlBatch.h"

#include "DatabaseError.h"
#include "StatementLog.h"
#include "Tunisqldataset.h"

namespace sqlbatch {

namespace {
/// Runs one statement through the dataset layer as it is: no splitting, no parameters.
class OneStatement : public Tunisqldataset {
public:
    // The runner only borrows `db`, so the database must outlive it.
    explicit OneStatement(TUniSQLDatabase& db) { setDatabase(&db); }
    void run(const QString& text) { execStatement(text); }
};
} // namespace

BatchResult run(TUniSQLDatabase& db, const QString& text, StatementLog* log) {
    BatchResult r;
    QList<sqltext::ScriptStatement> statements;
    QString error;
    if (!sqltext::splitScript(text, &statements, &error)) {
        r.ok = false;
        r.message = error;
        return r;
    }
    OneStatement runner(db);
    for (int i = 0; i < statements.size(); ++i) {
        const sqltext::ScriptStatement& s = statements[i];
        auto fail = [&](const QString& why) {
            r.ok = false;
            r.failedNumber = i + 1;
            r.failedLine = s.line;
            r.message = QStringLiteral("A(z) %1. utasítás (%2. sor) nem hajtható végre:\n%3").arg(i + 1).arg(s.line).arg(why);
            return r;
        };
        try {
            runner.run(s.text);
        } catch (const EDatabaseError& e) {
            return fail(e.message());
        }
        // A statement that ran but could not be logged also stops the batch and is not counted as
        // executed.
        if (log && !log->write(s.text, &error))
            return fail(QStringLiteral("az utasítás lefutott, de a naplója nem készült el: ") + error);
        ++r.executed;
    }
    return r;
}

} // namespace sqlbatch
