#pragma once
// The user's handling style, kept in "KEZSTIL.INI" of the program folder as nine plain lines:
// ENTER key style, translation folder, six window colours and the appearance letter.
#include "PlatformColor.h"

#include <QString>

struct HandlingStyle {
    /// ENTER key style: kEnterMovesToNextField (F9 confirms) or kEnterConfirms.
    static constexpr int kEnterMovesToNextField = 1;
    static constexpr int kEnterConfirms = 2;

    int enterStyle = kEnterConfirms;
    /// Folder of the translation files (".lng"); the program folder by default.
    QString translationFolder;
    TColor normalBackground = platformcolor::clInactiveBorder;
    TColor auxiliaryBackground = platformcolor::clInactiveBorder;
    TColor messageBackground = platformcolor::clInactiveBorder;
    TColor normalText = platformcolor::clWindowText;
    TColor auxiliaryText = platformcolor::clWindowText;
    TColor messageText = platformcolor::clWindowText;
    /// Appearance "I" (custom): switches interface translation on. "N" (plain) otherwise.
    bool customAppearance = false;

    bool operator==(const HandlingStyle&) const = default;
};

namespace handlingstyle {

inline constexpr const char* kFileName = "KEZSTIL.INI";

/// The defaults: ENTER confirms, translation folder = `programFolder`, inactive border colour
/// backgrounds, window text colour texts, plain appearance.
HandlingStyle defaults(const QString& programFolder);

/// Reads "KEZSTIL.INI" (any capitalisation) of the program folder into `style`, starting from the
/// defaults. The lines are read in order and each is optional: reading stops at the end of the
/// file; an empty numeric line keeps its default. A missing file gives the defaults. A line that
/// does not hold what it should (line 1 an integer, lines 3-8 colour numbers) or a file that cannot
/// be read returns false with the reason in Hungarian in `error`: the start-up stops on it.
bool read(const QString& programFolder, HandlingStyle& style, QString* error = nullptr);

/// Writes the whole file: nine lines, colours as signed decimal numbers, the appearance as "I" or
/// "N". False, with `error`, when it cannot be written.
bool write(const QString& programFolder, const HandlingStyle& style, QString* error = nullptr);

/// Name of the translation file of a window in the translation folder: the window's name followed
/// by ".lng" (found in any capitalisation).
QString translationFile(const HandlingStyle& style, const QString& windowName);
/// "Strings.lng" in the translation folder: the translations of the message texts.
QString stringsFile(const HandlingStyle& style);

} // namespace handlingstyle
