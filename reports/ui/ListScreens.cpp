/*
 * Routes a finished list run by its status: to the previewer, to a plain message or to an error
 * prompt, each with the run's own message text.
 */
#include "ListScreens.h"

#include "Previewer.h"
#include "Prompt.h"

namespace reportscreens {

void finishList(const reports::ListRun& run, const QString& programFolder) {
    switch (run.status) {
    case reports::ListRun::Status::Written: reports::runPreviewer(run.dataFile, programFolder); break;
    case reports::ListRun::Status::NoRows: prompt::message(QStringLiteral("Üzenet"), run.message); break;
    case reports::ListRun::Status::Failed: prompt::error(QStringLiteral("HIBA!"), run.message); break;
    }
}

} // namespace reportscreens
