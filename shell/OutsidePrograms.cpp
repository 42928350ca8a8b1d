#include "OutsidePrograms.h"

#include "FileLookup.h"
#include "Launcher.h"
#include "ProgramFolder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace outsideprograms {

QString resolve(const QString& windowsName, const QStringList& desktopPrograms) {
    const QString own = findFile(programFolder(), windowsName);
    if (QFileInfo(own).isExecutable()) return own;
    for (const QString& p : desktopPrograms) {
        const QString found = QStandardPaths::findExecutable(p);
        if (!found.isEmpty()) return found;
    }
    return {};
}

bool startCalculator() {
    const QString program = resolve(QStringLiteral("CALC.EXE"),
                                    {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                                     QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
    return !program.isEmpty() && launcher::start(program);
}

bool startCalendar() {
    const QString program = resolve(QStringLiteral("NAPTAR.EXE"),
                                    {QStringLiteral("gnome-calendar"), QStringLiteral("korganizer"), QStringLiteral("orage")});
    return !program.isEmpty() && launcher::start(program);
}

} // namespace outsideprograms
