#pragma once
// The currency list: "Penzek.ini" in the program folder, one currency code a line (Windows-1250,
// CR LF). The file is named "Penzek.ini" and "penzek.ini" alike and found in any capitalisation.
#include <QString>
#include <QStringList>

namespace currencies {

inline constexpr const char* kFile = "Penzek.ini";

/// True when `code` names the forint: "HUF", "Ft" or "FT", blanks around it and case ignored.
/// PENZNEM is CHAR(3) and comes back from the server without trailing blanks, so "Ft" and "Ft "
/// are one code. Every whole-forint rule (totals, exchange rate, print, posting) asks this.
bool isForint(const QString& code);

/// The path of the file in the program folder (existing, or the one to create).
QString filePath(const QString& programFolder);
/// The lines of the file without their line ends; empty (and `exists` false) when it is missing.
QStringList read(const QString& programFolder, bool* exists = nullptr);
/// Writes the lines, each followed by CR LF, replacing the file. False, with `error`, when it
/// cannot be written.
bool write(const QString& programFolder, const QStringList& lines, QString* error = nullptr);

} // namespace currencies
