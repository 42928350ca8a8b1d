/*
 * Writes the article list and passes the run on to finishList. A database exception sets only the
 * run's message, so the run goes on with the status a default ListRun has.
 */
#include "TFormCikkLista.h"

#include "ArticleList.h"
#include "DatabaseError.h"
#include "ListScreens.h"

namespace reportscreens {

void openArticleList(TUniSQLDatabase& db, const QString& programFolder) {
    reports::ListRun run;
    try {
        run = reports::writeArticleList(db, programFolder);
    } catch (const EDatabaseError& e) {
        run.message = e.message();
    }
    finishList(run, programFolder);
}

} // namespace reportscreens
