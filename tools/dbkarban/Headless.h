#pragma once
// "Dbkarban BACKUP [host/]database --to FILE.zip" and "Dbkarban RESTORE [host/]database --from
// FILE.zip --yes": the file-level backup and restore without a window, for scheduled runs. The
// login comes from "Dbkarban.ini" of the program folder; a host before "/" replaces its host.
// Progress and errors go to standard error; the exit status is 0 only on success (1 on a
// failure, 2 on wrong arguments). A ".spl" archive is written and read in pieces in its folder.
#include <QString>
#include <QStringList>

namespace dbkarbanheadless {

struct Arguments {
    bool valid = false;
    bool backup = false; // BACKUP, else RESTORE
    QString host;        // empty: the host of the settings
    QString database;
    QString file; // the archive of --to / --from
    bool yes = false;
};
/// Checks the command line (without the program name) whole: anything but the two forms is
/// not valid, so a mistyped option never runs something the user did not ask for.
Arguments parseArguments(const QStringList& args);

/// True when the arguments ask for a run without a window (they hold "--to" or "--from").
bool isHeadless(const QStringList& args);
/// Runs it; `args` without the program name; `programFolder` holds "Dbkarban.ini", "mento.txt"
/// and the work folder.
int run(const QStringList& args, const QString& programFolder);
/// The same with the program folder of programFolder() (BILVORA_HOME or the executable's folder).
int run(const QStringList& args);

} // namespace dbkarbanheadless
