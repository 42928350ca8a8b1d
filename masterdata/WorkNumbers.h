#pragma once
// Work numbers (table MSZ: KOD char(20), NEV char(60)): the table is created on first use, a
// program folder's "Munkaszamok.ini" fills an empty table once, and the article form offers the
// numbers in a list.
#include <QString>
#include <QStringList>

class TUniSQLDatabase;
class TUniSQLTable;

namespace worknumbers {

/// The file whose lines fill an empty MSZ table ("KOD NEV" a line), in the program folder.
inline constexpr const char* kImportFile = "Munkaszamok.ini";
/// The last entry of the article form's list: an invoice line of the article must name a number.
inline const QString kRequiredEntry = QStringLiteral("? Munkaszám kötelező");

/// Creates MSZ when the database has no such table.
void ensureTable(TUniSQLDatabase& db);
/// Opens the table component on MSZ; when that fails creates the table and opens it again (a
/// second failure throws EDatabaseError).
void openOrCreate(TUniSQLTable& table);

/// When MSZ is empty and the program folder has "Munkaszamok.ini", each line of the file that holds
/// a blank becomes a row: KOD the text before the first blank, NEV the trimmed rest (each cut to
/// its column's width); the file is then deleted. When MSZ has rows already, the file is only
/// deleted. Returns the number of rows added. A refused insert throws EDatabaseError and leaves the
/// file in place.
int importFile(TUniSQLDatabase& db, const QString& programFolder);

/// True when a row with exactly this KOD exists.
bool codeExists(TUniSQLDatabase& db, const QString& kod);

/// The article form's list: an empty entry, "KOD" + two blanks + "NEV" for every row in code
/// order, and kRequiredEntry.
QStringList listItems(TUniSQLDatabase& db);
/// What the article stores of a list text or a typed text: the text before its first blank.
QString codeOfListText(const QString& text);

} // namespace worknumbers
