#pragma once
// "Resize.ini" of the program folder: the scale factors of the windows and of the layouts, in
// whole percentages; and the one-time import of "fontkor.ini".
#include <QString>

struct ResizeSettings {
    // [RESIZE]
    int FontSzorzo = 100;  ///< font scale of windows
    int GrSzorzo = 100;    ///< size scale of windows
    int GrxSzorzo = 100;   ///< horizontal scale (GrSzorzo when missing)
    int GrySzorzo = 100;   ///< vertical scale (GrSzorzo when missing)
    bool Maximize = false; ///< "I": each window's scale is computed from the screen size instead
    bool Mindent = true;   ///< anything but "N": buttons are resized too
    // [LAYOUT]
    int DspFontSzorzo = 100;   ///< font scale of layouts on screen
    int PrintFontSzorzo = 100; ///< font scale of layouts when printed
    int fontOszto = 2;         ///< font divisor of layouts
    int fontNovelo = 0;        ///< font increment of layouts (read only when fontOszto is 1)

    bool operator==(const ResizeSettings&) const = default;
};

namespace resizesettings {

inline constexpr const char* kFileName = "Resize.ini";
inline constexpr const char* kFontImportFile = "fontkor.ini";

/// Reads "Resize.ini" of the program folder (update overlays applied first) into `settings`.
/// When "fontkor.ini" exists there, its first two lines (display and print font factors, decimal
/// numbers with "." such as "1.25") are first stored into [LAYOUT] DspFontSzorzo and
/// PrintFontSzorzo as percentages and the file is deleted (only once the values are saved).
/// FontSzorzo, GrSzorzo, DspFontSzorzo and PrintFontSzorzo are written back; the other keys are
/// only read. Returns false, with the reason in Hungarian in `error`, when "fontkor.ini" cannot be
/// read or parsed (the start-up stops on it); a failed write-back is reported in `saveError` only.
bool read(const QString& programFolder, ResizeSettings& settings, QString* error = nullptr,
          QString* saveError = nullptr);

/// Writes FontSzorzo, GrSzorzo, DspFontSzorzo and PrintFontSzorzo (the four values of the resize
/// dialog) into "Resize.ini". False, with `error`, when it cannot be written.
bool write(const QString& programFolder, const ResizeSettings& settings, QString* error = nullptr);

} // namespace resizesettings
