#pragma once
// Text work on SQL statements: string-literal escaping, parameter substitution and statement
// splitting. Pure functions, no server.
#include <QString>
#include <QStringList>

namespace sqltext {

/// The body of a string literal: backslash doubled, the quote character (and a NUL) escaped
/// with a backslash. With quote '\'' this is the escaping of generated statements.
QString escape(const QString& value, QChar quote = QLatin1Char('\''));

struct Param {
    QString name;   // upper case
    QString value;
};

/// Substitutes the parameters, in list order, into the text. Each ":" + name found (ignoring
/// case, plain text) is replaced by the value: escaped as a string-literal body where the
/// placeholder stands inside quotes of the text, unchanged where it stands bare. Text inserted
/// by a value is never searched again, so a value cannot bring in a placeholder of its own.
QString substitute(const QString& sql, const QList<Param>& params);

/// Splits the text into statements at the semicolons that stand outside quotes (quotes and
/// backslash escapes are followed as the server reads them), each trimmed; empty statements are
/// dropped, also where two semicolons follow each other (";;" would otherwise reach the server
/// as a statement beginning with a semicolon, which it refuses).
QStringList split(const QString& text);

} // namespace sqltext
