/*
 * Writes a finished report and turns the outcome of a list into a command-line status and message.
 */
#include "ListRun.h"

#include "ReportWriter.h"

namespace reports {

QString noRowsMessage() { return QStringLiteral("Nincs listázandó adat!"); }

ListRun writeListReport(const Report& report, const QString& folder, const QString& dataFile) {
    ListRun run;
    ReportWriter writer(report);
    // If the layout fails, the data is not written; the result keeps the status Failed and the
    // writer's message.
    if (!writer.writeLayout(folder, &run.message) || !writer.writeData(folder, &run.message)) return run;
    run.status = ListRun::Status::Written;
    run.dataFile = dataFile;
    return run;
}

CommandResult commandResult(const ListRun& run) {
    switch (run.status) {
    case ListRun::Status::Written: return {0, {}};
    case ListRun::Status::NoRows: return {1, run.message};
    // Only failures get the "HIBA! " prefix; an empty list passes its message through unchanged.
    case ListRun::Status::Failed: return {1, QStringLiteral("HIBA! ") + run.message};
    }
    return {1, run.message};
}

} // namespace reports
