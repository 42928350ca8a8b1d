#pragma once
// Text work on SQL statements: string-literal escaping, parameter substitution and statement
// splitting. Pure functions, no server.
#include <QString>
#include <QStringList>

namespace sqltext {

/// The body of a string literal: backslash doubled, the quote character (and a NUL) escaped
/// with a backslash. With quote '\'' this is the escaping of generated statements.
QString escape(const QString& value, QChar quote = QLatin1Char('\''));
/// The same escaped body appended to `out`.
void appendEscaped(QString& out, const QString& value, QChar quote = QLatin1Char('\''));

struct Param {
    QString name;   // upper case
    QString value;
};

/// Substitutes the parameters, in list order, into the text. Each ":" + name found (ignoring
/// case, plain text) is replaced by the value: escaped as a string-literal body where the
/// placeholder stands inside quotes of the text, as one name (backticks doubled) inside
/// backticks, unchanged where it stands bare. A placeholder inside a comment stays as written.
/// Text inserted by a value is never searched again, so a value cannot bring in a placeholder
/// of its own. Throws EDatabaseError for a NUL in a bare value or a name (the client library
/// would cut the statement there).
QString substitute(const QString& sql, const QList<Param>& params);

/// Splits the text into statements at the semicolons that stand outside quotes and comments
/// (quotes, backslash escapes and comments are followed as the server reads them), each
/// trimmed, in one pass. Empty statements are dropped, also those holding only comments and
/// where two semicolons follow each other (";;" would otherwise reach the server as a
/// statement beginning with a semicolon, which it refuses).
QStringList split(const QString& text);

/// One statement of a script and the line (1-based) where its text begins.
struct ScriptStatement {
    QString text;
    int line = 0;
};

/// Splits a script as the command-line client reads it: like split(), but a line that begins a
/// statement with the word DELIMITER (any case) and a blank sets the statement end for the lines
/// that follow (the first word of the rest of the line, quotes around it removed); the line itself
/// is not a statement. With a delimiter other than ";" a semicolon is part of the statement (stored
/// routine and trigger bodies). Text after the last delimiter is the last statement. Returns false,
/// with a Hungarian `error` naming the line, for a DELIMITER line without a word or with a
/// backslash in it (the client refuses both).
bool splitScript(const QString& text, QList<ScriptStatement>* statements, QString* error = nullptr);

} // namespace sqltext
