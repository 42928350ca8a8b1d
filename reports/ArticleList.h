#pragma once
// The article list "Cikk_lista": every article with its unit, VAT, job number, first unit price
// and rounding, written into the program folder for the previewer.
#include "ListRun.h"
#include "ReportCommand.h"

#include <QMap>

#include <QDate>
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace reports {

/// Writes "Cikk_lista", every article ordered by article number, into `folder`; nothing when
/// there are no articles.
ListRun writeArticleList(TUniSQLDatabase& db, const QString& folder, const QDate& madeOn = QDate::currentDate());

/// "--report cikk" (no options): the article list into `folder`, statuses as the daily summary's.
CommandResult articleListCommand(const QMap<QString, QString>& options, TUniSQLDatabase& db, const QString& folder);

} // namespace reports
