#pragma once
// "Mentvis BACKUP --to FILE.zip" and "Mentvis RESTORE --from FILE.zip --yes": the backup or the
// restore without a window, for scheduled runs. Progress and errors go to standard error; the exit
// status is 0 only on success (1 on a failure, 2 on wrong arguments). A split archive's pieces are
// written to and read from the archive's folder.
#include <QStringList>

namespace mentvis {

/// True when the arguments ask for a run without a window (they hold "--to" or "--from").
bool isHeadless(const QStringList& args);
/// Runs it; `args` without the program name.
int runHeadless(const QStringList& args, const QString& programFolder);

} // namespace mentvis
