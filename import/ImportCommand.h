#pragma once
// The article import from the command line, for scripts: "Bilvora --import-articles FILE
// [--overwrite]" imports FILE into the company database of "ABNEV.INI" without a window, with the
// import screen's saved rounding and posting rule settings. Exit status 0 when the import was
// written, 1 when the file or a row was refused or the database failed (nothing written), 2 for a
// wrong command line.
#include <QString>
#include <QStringList>

namespace articleimport {

struct CommandResult {
    int status = 0;
    QString message;  ///< for stderr, lines separated by "\n"
};

/// True when "--import-articles" is among the program's arguments (after the program name).
bool isImportCommand(const QStringList& arguments);

/// Runs the import the arguments name against the company database of `programFolder`. The
/// settings file is only read (the command line's file and overwrite switch are not stored).
CommandResult runImportCommand(const QStringList& arguments, const QString& programFolder);

} // namespace articleimport
