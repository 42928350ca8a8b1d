#pragma once
// What writing one of the lists came to, for the screens (message, previewer) and the command
// line (exit status).
#include "ReportCommand.h"

#include <QString>

namespace reports {

struct ListRun {
    enum class Status { Written, NoRows, Failed };
    Status status = Status::Failed;
    QString message;   ///< "Nincs listázandó adat!" or why the files could not be written
    QString dataFile;  ///< the name the previewer is started with ("Napi_Lista.xml")
};

class Report;

/// Writes the report's layout, then its data into `folder`; `dataFile` is what the previewer
/// will be given.
ListRun writeListReport(const Report& report, const QString& folder, const QString& dataFile);

/// The message of an empty list.
QString noRowsMessage();

/// The command-line result of a list run: 0 written, 1 with the message when there were no rows
/// or the files could not be written.
CommandResult commandResult(const ListRun& run);

} // namespace reports
