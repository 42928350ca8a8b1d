#pragma once
// The structure of an open table as SQL text ("Struktura"), the file it is written to, and the
// command that opens that file in a text editor.
#include "Launcher.h"

#include <QString>

class Dataset;

namespace tablestructure {

/// The file's base name: the table name up to its first ".", in upper case, with path
/// separators replaced by "_" (the name never leaves the folder).
QString baseName(const QString& tableName);

/// "CREATE TABLE N", "(", one line per field of the open dataset (name padded or cut to 12
/// characters, a blank, type and size, the type remark, "," on every line but the last), ")".
/// Lines end with CR LF.
QString text(const Dataset& data, const QString& tableName);

/// Writes text() to "N.SQL" in `folder` (replacing the file in one step, UTF-8) and returns its
/// path; an empty string after reporting the failure through the prompt service (caption "Hiba").
QString write(const Dataset& data, const QString& tableName, const QString& folder);

/// The command that opens `file` in a text editor: the NOTEPAD setting when it is not empty (a
/// program, optionally with arguments of its own), otherwise the desktop's text editor ($VISUAL
/// is not used: it is usually a terminal editor and there is no terminal here). `program` is
/// empty when there is no editor at all.
launcher::Command editorCommand(const QString& notepadSetting, const QString& file);

/// Starts editorCommand() through the launcher without waiting. False after reporting through
/// the prompt service (caption "Hiba") when there is no editor or it could not be started.
bool openInEditor(const QString& notepadSetting, const QString& file);

} // namespace tablestructure
