#pragma once
// A table or a query result as an XML file, and such a file appended to a table. The file is
// ISO-8859-1 as it declares: characters beyond it are character references, and "<", ">", "&"
// in values (quotes in the table name too) are entity references. Logic only; messages go
// through the prompt service.
#include <QByteArray>
#include <QString>

class Dataset;
class TUniSQLTable;

namespace xmltransfer {

/// The name a query result is exported under.
inline constexpr const char* kQueryName = "Query";

/// Writes every row of the open dataset (a table, or a query result with the name kQueryName)
/// to `file`, from the first row, and returns to the row that was active. The file takes its
/// name only when complete. Shows count + " record exportálva" (caption "Üzenet"). Returns the
/// rows written, -1 after reporting a file that cannot be written.
int exportXml(Dataset& data, const QString& tableName, const QString& file);

/// Appends a row to the open table for every RECORD of `file`: the elements inside it set the
/// fields of their names, each block of rows in one transaction (TableAppender); a row the
/// server refuses or with a value that does not convert is reported and left out. The whole
/// file is checked before anything is written: a TABLE whose ID is not the table's name ("Hibás
/// TABLE ID az XML fájlban!") or a file the parser rejects ("XML fatal error " / "XML error " and
/// the parser's message, caption "Hiba") imports nothing; an element that names no field of the
/// table is reported once ("XML warning ") and skipped. Shows count + ".db record betöltve"
/// (caption "Üzenet") and reopens the table. Returns the rows added, -1 when nothing was imported.
int importXml(TUniSQLTable& table, const QString& file);

/// The text as it stands in the file: escaped, and ISO-8859-1 bytes with character references
/// beyond it (also for a carriage return, which a reader would otherwise drop). In an attribute
/// value quotes, tabs and line feeds are references as well.
void appendEscaped(QByteArray& out, const QString& text, bool attribute = false);

} // namespace xmltransfer
