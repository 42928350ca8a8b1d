#pragma once
// The small outside programs the keys F10 and F11 start: "CALC.EXE" and "NAPTAR.EXE" from the
// program folder when present, otherwise the desktop's own calculator or calendar. When there is
// none, the windows open the program's own calculator and calendar (widgets/Accessories).
#include <QString>

namespace outsideprograms {

/// One of the suite's own programs ("Mentvis", "Listerv", "Dbkarban", "Bilvora"): the file of
/// that name beside the running executable first (the programs are built and installed side by
/// side), then in `programFolder` (any capitalisation), then on PATH. Empty when there is none.
QString suiteProgram(const QString& name, const QString& programFolder);
/// The message when `name` cannot be started; `program` is what suiteProgram found (may be empty).
QString cannotStart(const QString& name, const QString& program, const QString& programFolder);

/// The command that stands for `windowsName` here: the file of that name in the program folder
/// (any capitalisation), else the first of the desktop programs found on PATH; empty when none.
QString resolve(const QString& windowsName, const QStringList& desktopPrograms);

/// F10: starts the outside calculator without waiting; false when there is none or it could not
/// be started.
bool startCalculator();
/// F11: starts the outside calendar without waiting; false when there is none or it could not be
/// started.
bool startCalendar();

} // namespace outsideprograms
