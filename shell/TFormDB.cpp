/*
 * Lets windows open their table components with an error box and a false result in place of an
 * exception.
 */
#include "TFormDB.h"

#include "DatabaseError.h"
#include "Prompt.h"

TFormDB::TFormDB(QObject* parent) : QObject(parent) {}

bool TFormDB::openTable(TUniSQLTable& table) {
    try {
        table.open();
        return true;
    } catch (const EDatabaseError&) {
        prompt::error(QStringLiteral("HIBA"), QStringLiteral("Hiba az adattábla megnyitása közben.") + table.Tablename);
        return false;
    }
}
