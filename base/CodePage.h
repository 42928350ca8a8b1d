#pragma once
// Conversion between QString and the single-byte code pages of the files the system writes:
// Windows-1250 (settings, layouts, reports, scripts) and CP852 (posting file, character printing).
#include <QByteArray>
#include <QString>

#include <string_view>

namespace codepage {

/// Windows-1250 bytes of the text; a character the code page lacks becomes '?'.
QByteArray toCp1250(const QString& text);
/// Appends the Windows-1250 bytes of the text to `out` (as toCp1250, without a temporary).
void appendCp1250(QByteArray& out, QStringView text);
/// Writes the Windows-1250 bytes of the text at `dst` (one byte per UTF-16 unit); returns the end.
char* encodeCp1250(QStringView text, char* dst);
/// Writes at `dst` the Windows-1250 bytes of UTF-8 text, the same bytes as
/// toCp1250(QString::fromUtf8(utf8)), at most utf8.size() of them; returns how many. Returns -1
/// (with `dst` in an undefined state) for text this quick path leaves to the QString route:
/// malformed UTF-8 and characters beyond the basic plane.
qsizetype cp1250FromUtf8(std::string_view utf8, char* dst);
/// The text of Windows-1250 bytes; every byte maps to one character and back.
QString fromCp1250(const QByteArray& bytes);
/// A text file of a user's, in either encoding: UTF-8 when the bytes are valid UTF-8, else
/// Windows-1250 (which decodes any bytes).
QString fromUtf8OrCp1250(const QByteArray& bytes);
/// CP852 bytes of the text; a character the code page lacks becomes '?'.
QByteArray toCp852(const QString& text);
/// The text of CP852 bytes.
QString fromCp852(const QByteArray& bytes);

/// The Hungarian CP852 form of the text, as the posting file and the character printers take
/// it: the Windows-1250 bytes of the text with only the Hungarian accented letters moved to
/// their CP852 bytes (Ô and ô are written as Ő and ő); every other byte passes unchanged.
QByteArray toHungarian852(const QString& text);
/// The same on Windows-1250 bytes.
QByteArray hungarian852FromCp1250(const QByteArray& bytes);

} // namespace codepage
