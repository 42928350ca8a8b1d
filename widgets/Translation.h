#pragma once
// Interface translation, on while the appearance is "I" (custom): each window has its ".lng" file
// in the translation folder, and "Strings.lng" there holds the message texts. Both are INI files
// with one section [Translation]; a missing key is added with the current text, so that one run in
// this mode produces complete files to translate.
#include "IniFile.h"

#include <QString>

struct HandlingStyle;

namespace translation {

inline constexpr const char* kSection = "Translation";
inline constexpr const char* kStringsFile = "Strings.lng";

/// True while interface translation is on: the running program's appearance is "I".
bool enabled();
/// The translation folder of `style`: its translation folder, else `programFolder`.
QString folder(const HandlingStyle& style, const QString& programFolder);

/// One translation file.
class LngFile {
public:
    /// Reads the file (any capitalisation of its name); a missing file reads as empty.
    explicit LngFile(const QString& path);

    /// The translation of `key`; when the key is missing it is added with `current` as its value
    /// and `current` is returned.
    QString lookup(const QString& key, const QString& current);
    /// True when a key was added since the file was read or saved.
    bool added() const { return added_; }
    /// Writes the file, creating its folder, only when a key was added. False when it could not be
    /// written.
    bool save();

private:
    IniFile ini_;
    bool added_ = false;
};

/// The translation of a message text: the text itself is the key in "Strings.lng" of the running
/// program's translation folder. A found value is used; a missing one is added with the text as
/// value (written out by saveStrings()). The text comes back unchanged while translation is off,
/// and for texts that cannot stand as a key in the file (empty, or holding "=", or beginning
/// with "[" or ";"). Line breaks are kept in the file as "\n" and "\r".
QString text(const QString& message);
/// The translation of a message box's text: text(), except for the server's own error texts
/// ("MySQL Error ..."), which change with the data and would fill the file with one key each.
QString message(const QString& text);
/// Routes the texts of every message box, question and input box of the prompt service through
/// message(); the program does it once at start.
void routePrompts();
/// Saves "Strings.lng" when texts were added; done once at program end (when the application
/// quits). False when it could not be written.
bool saveStrings();
/// Forgets the loaded "Strings.lng" without saving it (the next text() reads it again).
void resetStrings();

} // namespace translation
