/*
 * Reads a settings file and merges into it the add and update overlay files found beside it, each
 * applied only when its version text is newer than the target's. applyOverlay compares the
 * versions, copies the keys and saves. applyUpdateOverlays finds both overlay files by the
 * target's base name and applies the add file before the update file. openSettingsFile loads and
 * overlays in one step, so callers only ever read the merged result.
 */
#include "IniOverlay.h"

#include "CodePage.h"
#include "FileLookup.h"
#include "ProgramFolder.h"

#include <QFileInfo>

namespace {

const QString kVersionSection = QStringLiteral("INIVERSION");
const QString kVersionKey = QStringLiteral("VER");
// A value no file holds: a lookup returning it means the key is missing.
const QString kMissing = QStringLiteral("@_@_");

} // namespace

bool applyOverlay(IniFile& target, const IniFile& overlay, OverlayMode mode, bool* saveFailed) {
    if (saveFailed) *saveFailed = false;
    const QString overlayVer = overlay.readString(kVersionSection, kVersionKey);
    const QString targetVer = target.readString(kVersionSection, kVersionKey);
    // Plain byte order of the stored text, as the versions were always compared.
    if (!targetVer.isEmpty() && !(codepage::toCp1250(targetVer) < codepage::toCp1250(overlayVer)))
        return false;

    // The version is written together with the keys, so one save() stores both the keys and the
    // version that marks them as applied.
    target.writeString(kVersionSection, kVersionKey, overlayVer);
    for (const QString& section : overlay.readSections()) {
        for (const QString& key : overlay.readSection(section)) {
            // Presence is tested with kMissing as the default because a key that exists with an
            // empty value reads as empty, and in Add mode it must still count as present.
            if (mode == OverlayMode::Add && target.readString(section, key, kMissing) != kMissing) continue;
            target.writeString(section, key, overlay.readString(section, key));
        }
    }
    // The overlay counts as applied even when saving fails; the caller learns of the failure only
    // through saveFailed.
    if (!target.save() && saveFailed) *saveFailed = true;
    return true;
}

bool applyUpdateOverlays(IniFile& target, const QString& overlayFolder, QString* error) {
    const QString base = QFileInfo(target.fileName()).completeBaseName();
    // An IniFile built in memory has an empty file name and so an empty base name, which matches
    // no overlay file.
    if (base.isEmpty()) return true;
    bool allSaved = true;
    // The add file runs first. If it has the same VER as the update file, it raises the target's
    // VER to that value, and the update file is then skipped.
    const struct {
        const char* suffix;
        OverlayMode mode;
    } overlays[] = {{"_add.ini", OverlayMode::Add}, {"_upd.ini", OverlayMode::Update}};
    for (const auto& o : overlays) {
        const QString path = findFile(overlayFolder, base + QLatin1String(o.suffix));
        if (!QFileInfo(path).isFile()) continue;
        const IniFile overlay(path);
        if (overlay.loadFailed()) continue; // unreadable: as good as missing, the target stays as it is
        bool saveFailed = false;
        applyOverlay(target, overlay, o.mode, &saveFailed);
        if (saveFailed) {
            allSaved = false;
            // When both saves fail, error holds only the last reason.
            if (error) *error = target.errorString();
        }
    }
    return allSaved;
}

IniFile openSettingsFile(const QString& path, QString* error) {
    return openSettingsFile(path, programFolder(), error);
}

IniFile openSettingsFile(const QString& path, const QString& overlayFolder, QString* error) {
    IniFile ini(path);
    // The applied or skipped result is dropped here; only a failed save is reported, through
    // error.
    applyUpdateOverlays(ini, overlayFolder, error);
    return ini;
}
