/*
 * Loads and stores the scale factors of "Resize.ini" through IniFile. read opens the file with
 * openSettingsFile and, when "fontkor.ini" exists, folds it into [LAYOUT]. It then reads every key
 * with its default and writes four of them back through writeBack. It saves only when IniFile
 * reports a change, and it deletes the import file only after that save. write sends the same four
 * keys through writeBack and saves in the same way.
 */
#include "ResizeSettings.h"

#include "FileLookup.h"
#include "IniOverlay.h"
#include "PlainLines.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace resizesettings {

namespace {

const QString kResize = QStringLiteral("RESIZE");
const QString kLayout = QStringLiteral("LAYOUT");

QString resizePath(const QString& programFolder) {
    return findFile(programFolder, QString::fromLatin1(kFileName));
}

/// The two font factors of "fontkor.ini" as percentages; false with `error` when unparsable.
bool readFontImport(const QString& path, int* display, int* print, QString* error) {
    QStringList lines;
    if (!plainlines::read(path, &lines, error)) return false;
    int* const targets[] = {display, print};
    for (int i = 0; i < 2; ++i) {
        const QString line = i < lines.size() ? lines[i] : QString();
        bool ok = false;
        const double factor = line.trimmed().toDouble(&ok);
        // Non-finite values and magnitudes above 1e6 are refused, which keeps factor*100 well
        // inside int range before lround. For example, "1.25" gives 125.
        if (!ok || !std::isfinite(factor) || std::abs(factor) > 1e6) {
            if (error)
                *error = QStringLiteral("Hibás adat a(z) \"%1\" fájl %2. sorában: \"%3\"")
                             .arg(QString::fromLatin1(kFontImportFile))
                             .arg(i + 1)
                             .arg(line);
            return false;
        }
        *targets[i] = int(std::lround(factor * 100.0));
    }
    return true;
}

void writeBack(IniFile& ini, const ResizeSettings& s) {
    ini.writeInteger(kResize, QStringLiteral("FontSzorzo"), s.FontSzorzo);
    ini.writeInteger(kResize, QStringLiteral("GrSzorzo"), s.GrSzorzo);
    ini.writeInteger(kLayout, QStringLiteral("DspFontSzorzo"), s.DspFontSzorzo);
    ini.writeInteger(kLayout, QStringLiteral("PrintFontSzorzo"), s.PrintFontSzorzo);
}

} // namespace

bool read(const QString& programFolder, ResizeSettings& s, QString* error, QString* saveError) {
    s = ResizeSettings();
    IniFile ini = openSettingsFile(resizePath(programFolder), programFolder, saveError);

    const QString importPath = findFile(programFolder, QString::fromLatin1(kFontImportFile));
    const bool import = QFileInfo(importPath).isFile();
    if (import) {
        int display = 0, print = 0;
        if (!readFontImport(importPath, &display, &print, error)) return false;
        // The imported values go into the ini before the reads below, so they replace what
        // [LAYOUT] held; "0.9" becomes DspFontSzorzo 90.
        ini.writeInteger(kLayout, QStringLiteral("DspFontSzorzo"), display);
        ini.writeInteger(kLayout, QStringLiteral("PrintFontSzorzo"), print);
    }

    s.FontSzorzo = ini.readInteger(kResize, QStringLiteral("FontSzorzo"), 100);
    s.GrSzorzo = ini.readInteger(kResize, QStringLiteral("GrSzorzo"), 100);
    // GrxSzorzo and GrySzorzo fall back to the GrSzorzo just read, not to 100.
    s.GrxSzorzo = ini.readInteger(kResize, QStringLiteral("GrxSzorzo"), s.GrSzorzo);
    s.GrySzorzo = ini.readInteger(kResize, QStringLiteral("GrySzorzo"), s.GrSzorzo);
    // Maximize is true only for exactly "I", while Mindent is false only for exactly "N". Any
    // other text, such as "i" or "", gives the defaults.
    s.Maximize = ini.readString(kResize, QStringLiteral("Maximize"), QStringLiteral("N")) == QLatin1String("I");
    s.Mindent = ini.readString(kResize, QStringLiteral("Mindent"), QStringLiteral("I")) != QLatin1String("N");
    s.DspFontSzorzo = ini.readInteger(kLayout, QStringLiteral("DspFontSzorzo"), 100);
    s.PrintFontSzorzo = ini.readInteger(kLayout, QStringLiteral("PrintFontSzorzo"), 100);
    s.fontOszto = ini.readInteger(kLayout, QStringLiteral("fontOszto"), 2);
    // With fontOszto other than 1, a stored fontNovelo is ignored and 0 is used.
    s.fontNovelo = s.fontOszto == 1 ? ini.readInteger(kLayout, QStringLiteral("fontNovelo"), 0) : 0;

    // Writing back the values just read adds any missing key with its default, and isModified then
    // tells whether a save is needed.
    writeBack(ini, s);
    if (ini.isModified() && !ini.save()) {
        if (saveError) *saveError = ini.errorString();
        return true; // the values stand for this run; the import is tried again next time
    }
    // This line is reached only when no save was needed or the save succeeded, so the import file
    // stays whenever its values could not be stored.
    if (import) QFile::remove(importPath);
    return true;
}

bool write(const QString& programFolder, const ResizeSettings& s, QString* error) {
    IniFile ini = openSettingsFile(resizePath(programFolder), programFolder, error);
    writeBack(ini, s);
    // Nothing is saved when all four values already match the file.
    if (!ini.isModified()) return true;
    if (!ini.save()) {
        if (error) *error = ini.errorString();
        return false;
    }
    return true;
}

} // namespace resizesettings
