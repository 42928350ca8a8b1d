#include "ListRun.h"

#include "ReportWriter.h"

#include <cstdio>

namespace reports {

QString noRowsMessage() { return QStringLiteral("Nincs listázandó adat!"); }

ListRun writeListReport(const Report& report, const QString& folder, const QString& dataFile) {
    ListRun run;
    ReportWriter writer(report);
    if (!writer.writeLayout(folder, &run.message) || !writer.writeData(folder, &run.message)) return run;
    run.status = ListRun::Status::Written;
    run.dataFile = dataFile;
    return run;
}

int commandStatus(const ListRun& run) {
    if (run.status == ListRun::Status::Written) return 0;
    std::fprintf(stderr, "%s\n", run.message.toLocal8Bit().constData());
    return run.status == ListRun::Status::NoRows ? 1 : 3;
}

} // namespace reports
