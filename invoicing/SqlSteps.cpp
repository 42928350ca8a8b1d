#include "SqlSteps.h"

#include "DatabaseError.h"
#include "TUniSQLQuery.h"

#include <QRegularExpression>

namespace invsql {

namespace {

// A query that also reports the row count of a statement run without a result.
class CountingQuery : public TUniSQLQuery {
public:
    qint64 run() {
        requireHandle();
        return execStatement(substitutedText());
    }
};

void prepare(TUniSQLQuery& q, TUniSQLDatabase& db, const QString& sql, const Params& params) {
    q.setDatabase(&db);
    q.setSQL(sql);
    for (const sqltext::Param& p : params) q.SetParam(p.name, p.value);
}

bool plainName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

} // namespace

qint64 exec(TUniSQLDatabase& db, const QString& sql, const Params& params) {
    CountingQuery q;
    prepare(q, db, sql, params);
    return q.run();
}

QStringList column(TUniSQLDatabase& db, const QString& sql, const Params& params) {
    TUniSQLQuery q;
    prepare(q, db, sql, params);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
    q.close();
    return out;
}

QString scalar(TUniSQLDatabase& db, const QString& sql, const Params& params) {
    const QStringList l = column(db, sql, params);
    return l.isEmpty() ? QString() : l.first();
}

QStringList columnsOf(TUniSQLDatabase& db, const QString& table) {
    if (!plainName(table)) throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + table);
    return column(db, QStringLiteral("show columns from ") + table);
}

WriteLock::WriteLock(TUniSQLDatabase& db, const QStringList& tables) : db_(db) {
    QStringList parts;
    for (const QString& t : tables) {
        if (!plainName(t)) throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + t);
        parts << t + QStringLiteral(" write");
    }
    exec(db_, QStringLiteral("lock tables ") + parts.join(QStringLiteral(", ")));
    held_ = true;
}

WriteLock::~WriteLock() {
    if (!held_) return;
    try {
        release();
    } catch (...) {
        // The error that brought us here is the one to report; a connection that cannot unlock
        // is broken, and the server drops its locks with it.
    }
}

void WriteLock::release() {
    if (!held_) return;
    held_ = false;
    exec(db_, QStringLiteral("unlock tables"));
}

} // namespace invsql
