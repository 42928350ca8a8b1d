#pragma once
// Settings files of plain lines ("KEZSTIL.INI", "fontkor.ini"): Windows-1250 text, CR LF line ends.
#include <QString>
#include <QStringList>

namespace plainlines {

/// The lines of the file without their line ends (CR LF, LF or CR); a line end at the very end
/// adds no empty line. False, with a Hungarian `error`, when the file cannot be read.
bool read(const QString& path, QStringList* lines, QString* error = nullptr);

/// Writes the lines, each followed by CR LF, replacing the whole file. False, with a Hungarian
/// `error`, when it cannot be written.
bool write(const QString& path, const QStringList& lines, QString* error = nullptr);

} // namespace plainlines
