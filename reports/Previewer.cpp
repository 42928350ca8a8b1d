#include "Previewer.h"

#include "Launcher.h"
#include "OutsidePrograms.h"
#include "Prompt.h"

namespace reports {

bool runPreviewer(const QString& dataFile, const QString& programFolder) {
    const QString name = QStringLiteral("Listerv");
    const QString program = outsideprograms::suiteProgram(name, programFolder);
    // The launcher minimises the application for the wait and restores it afterwards.
    if (program.isEmpty() || launcher::runAndWait(program, {dataFile}, programFolder) == -1) {
        prompt::error(QStringLiteral("HIBA!"), outsideprograms::cannotStart(name, program, programFolder));
        return false;
    }
    return true;
}

} // namespace reports
