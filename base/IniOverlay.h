#pragma once
// Update overlays: a newer release ships "<name>_add.ini" and "<name>_upd.ini" beside the program
// to add keys to, or change keys of, the settings file "<name>.<ext>" that each installation and
// company already has. The target's [INIVERSION] VER records the last overlay applied, so an
// overlay is applied once.
#include "IniFile.h"

#include <QString>

enum class OverlayMode {
    Add,    ///< write a key only where the target lacks it
    Update, ///< always write the key
};

/// Applies one overlay to `target` and saves the target. The overlay is skipped when the target's
/// [INIVERSION] VER is not empty and not smaller than the overlay's VER (compared as plain text, so
/// "9" is greater than "10"). Otherwise the target's VER becomes the overlay's, every key of every
/// section of the overlay is written (in Add mode only where the target lacks the key) and the
/// target is saved. Returns true when the overlay was applied; `saveFailed` is set when the target
/// could not be written (the changes then stay in memory only).
bool applyOverlay(IniFile& target, const IniFile& overlay, OverlayMode mode, bool* saveFailed = nullptr);

/// Applies "<B>_add.ini" and then "<B>_upd.ini" from `overlayFolder` (found in any
/// capitalisation; a missing one is skipped) to `target`, where B is the target's file name
/// without folder and extension. Returns false when an applied overlay could not be saved
/// (`error` then says why).
bool applyUpdateOverlays(IniFile& target, const QString& overlayFolder, QString* error = nullptr);

/// Opens a settings file the way the shell does every time: reads `path` (in any
/// capitalisation) and applies its update overlays from the program folder before anything is
/// read from it.
IniFile openSettingsFile(const QString& path, QString* error = nullptr);
/// The same with the overlays taken from `overlayFolder`.
IniFile openSettingsFile(const QString& path, const QString& overlayFolder, QString* error = nullptr);
