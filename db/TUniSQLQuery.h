#pragma once
#include "SqlText.h"
#include "Tunisqldataset.h"

/// A dataset over SQL text with textual parameters; it can also run statements that return no
/// rows. A placeholder is a colon and the parameter name (":PSZLASZAM"); where the value is
/// text, the SQL itself carries the quotes around the placeholder.
class TUniSQLQuery : public Tunisqldataset {
    Q_OBJECT
public:
    explicit TUniSQLQuery(QObject* parent = nullptr);

    /// The statement text as designed or set; never changed by substitution.
    const QStringList& SQL() const { return sql_; }
    /// Replaces the text (copying the lines) and clears the field definitions.
    void setSQL(const QStringList& lines);
    void setSQL(const QString& text) { setSQL(text.split(QLatin1Char('\n'))); }

    /// Sets a parameter (the name is upper-cased). A name not set before is appended, a name
    /// already set gets the new value in place. Values stay set for the life of the query.
    void SetParam(const QString& name, const QString& value);
    void SetParam(const QString& name, qint64 value) { SetParam(name, QString::number(value)); }
    const QList<sqltext::Param>& params() const { return params_; }

    /// The SQL text with the parameters substituted, as it is sent.
    QString substitutedText() const;

    /// Substitutes the parameters, splits the text at the semicolons outside quotes and runs
    /// the statements in order.
    void ExecSQL() override;
    /// The rows the last statement of the last ExecSQL inserted, deleted or found to update
    /// (-1 when unknown or before any ExecSQL).
    qint64 RowsAffected() const { return rowsAffected_; }

protected:
    QString statementText() override { return substitutedText(); }

private:
    QStringList sql_;
    QList<sqltext::Param> params_;
    qint64 rowsAffected_ = -1;
};
