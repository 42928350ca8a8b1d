#pragma once
// "&Cikk lista": no dialog; the menu item writes the article list "Cikk_lista" into the program
// folder and shows it in the previewer at once.
#include <QString>

class TUniSQLDatabase;

namespace reportscreens {

/// Writes and previews the article list; "Nincs listázandó adat!" when there are no articles.
void openArticleList(TUniSQLDatabase& db, const QString& programFolder);

} // namespace reportscreens
