/*
 * Keeps the SQL lines and parameters of TUniSQLQuery and runs them: the lines are joined with CR
 * LF, parameters substituted, then split into statements sent one by one.
 */
#include "TUniSQLQuery.h"

TUniSQLQuery::TUniSQLQuery(QObject* parent) : Tunisqldataset(parent) {}

void TUniSQLQuery::setSQL(const QStringList& lines) {
    sql_.clear();
    // A trailing CR, left when text is split at LF only, is dropped so the CR LF join does not
    // double it.
    for (const QString& l : lines) sql_ << (l.endsWith(QLatin1Char('\r')) ? l.chopped(1) : l);
    fieldDefList().clear();
    setFieldDefsValid(false);
}

void TUniSQLQuery::SetParam(const QString& name, const QString& value) {
    const QString key = name.toUpper();
    for (auto& p : params_) {
        if (p.name == key) {
            p.value = value;
            return;
        }
    }
    params_.append({key, value});
}

QString TUniSQLQuery::substitutedText() const {
    return sqltext::substitute(sql_.join(QStringLiteral("\r\n")), params_);
}

void TUniSQLQuery::ExecSQL() {
    requireHandle();
    const QStringList statements = sqltext::split(substitutedText());
    rowsAffected_ = -1;
    // A failing statement throws before assignment, so the count keeps the last statement that
    // ran, or -1.
    for (const QString& s : statements) rowsAffected_ = execStatement(s);
}
