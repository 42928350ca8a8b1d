#pragma once
// Showing a written report: the previewer program Listerv is started from the program folder with
// the data file's name and waited for, the application minimised meanwhile.
#include <QString>

namespace reports {

/// Starts Listerv with `dataFile` (the name as the lists give it, "szamla.xml": the previewer
/// matches it without regard to case) in `programFolder`, waits for it to end and returns true.
/// Listerv is looked for beside the running executable, then in the program folder, then on
/// PATH, in any capitalisation. When it is missing or does not start: the "HIBA!" message naming
/// it through the prompt service, and false.
bool runPreviewer(const QString& dataFile, const QString& programFolder);

} // namespace reports
