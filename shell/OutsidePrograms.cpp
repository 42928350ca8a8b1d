#include "OutsidePrograms.h"

#include "FileLookup.h"
#include "Launcher.h"
#include "ProgramFolder.h"
#include "Prompt.h"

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

namespace {
void startOrSay(const QString& windowsName, const QStringList& desktop, const QString& what) {
    const QString program = resolve(windowsName, desktop);
    if (program.isEmpty() || !launcher::start(program)) prompt::message(QStringLiteral("FIGYELEM!"), what);
}
} // namespace

void startCalculator() {
    startOrSay(QStringLiteral("CALC.EXE"),
               {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")},
               QStringLiteral("A számológép program nem található."));
}

void startCalendar() {
    startOrSay(QStringLiteral("NAPTAR.EXE"),
               {QStringLiteral("gnome-calendar"), QStringLiteral("korganizer"), QStringLiteral("orage")},
               QStringLiteral("A naptár program nem található."));
}

} // namespace outsideprograms
