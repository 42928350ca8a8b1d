#pragma once
// The article list "Cikk_lista": every article with its unit, VAT, job number, first unit price
// and rounding, written into the program folder for the previewer.
#include "ListRun.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace reports {

/// Writes "Cikk_lista", every article ordered by article number, into `folder`; nothing when
/// there are no articles.
ListRun writeArticleList(TUniSQLDatabase& db, const QString& folder, const QDate& madeOn = QDate::currentDate());

/// "--report cikk" (`args` after "cikk", none allowed): the article list, same exit statuses.
int articleListCommand(TUniSQLDatabase& db, const QString& folder, const QStringList& args);

} // namespace reports
