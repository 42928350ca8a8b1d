#pragma once
// Replacing a file so that a crash at any moment leaves either the old file or the complete new
// one: the new content goes into a temporary file in the target's own folder, which is then
// renamed over the target (a rename within one file system is atomic). Deleting the old file
// first and copying after would lose it when the copy fails or the program dies in between.
#include <QString>

namespace filereplace {

/// Copies `source` to `target`, replacing a file already there. The copy takes the source's
/// permissions. False, with `error`, when the source cannot be read or the copy cannot be written;
/// the old target is then untouched and no temporary file is left.
bool copyReplacing(const QString& source, const QString& target, QString* error = nullptr);

/// Copies `source` to `target` unless `target` exists (then true at once). A copy cut short never
/// stands at `target`, so the next attempt does not take it for done.
bool copyIfMissing(const QString& source, const QString& target, QString* error = nullptr);

/// Renames `from` to `target`, replacing a file already there in one step. Both must be on the
/// same file system. False, with `error`, when the rename failed (both files are then as they were).
bool moveReplacing(const QString& from, const QString& target, QString* error = nullptr);

} // namespace filereplace
