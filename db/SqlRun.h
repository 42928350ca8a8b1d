#pragma once
// One statement run on a connection without keeping a dataset: a command, or the first column
// of a query's rows. Errors are thrown as EDatabaseError, as by the query itself.
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace sqlrun {

void exec(TUniSQLDatabase& db, const QString& sql);
QStringList firstColumn(TUniSQLDatabase& db, const QString& sql);

} // namespace sqlrun
