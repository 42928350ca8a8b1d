/*
 * Finds and starts outside programs. suiteProgram looks in three places in order: beside the
 * running executable, then in the program folder through findFile, then on PATH. resolve looks in
 * the program folder first, then takes the first desktop program found on PATH. startCalculator
 * and startCalendar pass what resolve found to launcher::start. cannotStart builds the Hungarian
 * message for a failed start, and names the searched folders when nothing was found.
 */
#include "OutsidePrograms.h"

#include "FileLookup.h"
#include "Launcher.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace outsideprograms {

namespace {

// Both tests are needed because a directory can carry the executable bit, so isExecutable alone
// would accept a folder of that name.
bool isProgram(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

// Without a QCoreApplication, /proc/self/exe is resolved and section(..., 0, -2) drops the file
// name, e.g. /opt/x/bin/Listerv gives /opt/x/bin. When the link cannot be resolved the result is
// empty, and suiteProgram then skips this place.
QString executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

QString suiteProgram(const QString& name, const QString& programFolder) {
    const QString beside = executableFolder();
    if (!beside.isEmpty() && isProgram(QDir(beside).filePath(name))) return QDir(beside).filePath(name);
    const QString own = findFile(programFolder, name);
    if (isProgram(own)) return own;
    return QStandardPaths::findExecutable(name);
}

QString cannotStart(const QString& name, const QString& program, const QString& programFolder) {
    if (!program.isEmpty()) return QStringLiteral("A %1 nem indítható: %2").arg(name, QDir::toNativeSeparators(program));
    return QStringLiteral("A %1 nem indítható: nem található a futó program mappájában (%2), a program mappájában (%3) és "
                          "a PATH mappáiban sem.")
        .arg(name, QDir::toNativeSeparators(executableFolder()), QDir::toNativeSeparators(programFolder));
}

QString resolve(const QString& windowsName, const QStringList& desktopPrograms) {
    const QString own = findFile(programFolder(), windowsName);
    if (QFileInfo(own).isExecutable()) return own;
    // The desktop programs are tried in list order, so the first one on PATH wins even when later
    // ones are installed too.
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
    // An empty path short-circuits the test, so launcher::start is never called without a program.
    return !program.isEmpty() && launcher::start(program);
}

bool startCalendar() {
    const QString program = resolve(QStringLiteral("NAPTAR.EXE"),
                                    {QStringLiteral("gnome-calendar"), QStringLiteral("korganizer"), QStringLiteral("orage")});
    return !program.isEmpty() && launcher::start(program);
}

} // namespace outsideprograms
