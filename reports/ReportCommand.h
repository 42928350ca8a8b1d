#pragma once
// The lists from the command line, for scripts: "Bilvora --report NAME --option value ..." writes
// the report's three files into the program folder as its list screen does, without a window and
// without starting the previewer. Exit status 0 written, 1 no rows ("Nincs listázandó adat!") or
// a failure, 2 bad arguments.
#include <QString>
#include <QStringList>

namespace reports {

struct CommandResult {
    int status = 0;
    QString message;  ///< for stderr when status is not 0
};

/// True when "--report" is among the program's arguments (after the program name).
bool isReportCommand(const QStringList& arguments);

/// Runs the report the arguments name against the company database of `programFolder`.
CommandResult runReportCommand(const QStringList& arguments, const QString& programFolder);

} // namespace reports
