#pragma once
// "Mentvis BACKUP --to FILE.zip" and "Mentvis RESTORE --from FILE.zip --yes": the backup or the
// restore without a window, for scheduled runs. Progress and errors go to standard error; the exit
// status is 0 only on success (1 on a failure, 2 on wrong arguments). A split archive's pieces are
// written to and read from the archive's folder.
#include <QStringList>

namespace mentvis {

/// The command line, checked whole: nothing, "BACKUP" or "RESTORE" (the windows), or one of the
/// two runs without a window. Anything else is Invalid, so that a mistyped option never runs
/// something the user did not ask for.
struct Arguments {
    enum class Mode { Window, Headless, Invalid };
    Mode mode = Mode::Invalid;
    QString word;  // "BACKUP", "RESTORE" or empty
    QString file;  // the archive of --to / --from
    bool yes = false;
};
Arguments parseArguments(const QStringList& args);
/// Says how the program is called, on standard error; the exit status for wrong arguments (2).
int refuseArguments(const QStringList& args);

/// True when the arguments ask for a run without a window (they hold "--to" or "--from").
bool isHeadless(const QStringList& args);
/// Runs it; `args` without the program name.
int runHeadless(const QStringList& args, const QString& programFolder);

} // namespace mentvis
