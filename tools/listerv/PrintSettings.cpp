/*
 * Loads and saves the previewer's print settings in the [INIT] section of FtPreview.ini, which
 * findFile locates in the given folder. read clamps each integer to its control's range, so a
 * damaged file still gives usable values. write puts every field back and reports a failed save
 * with a Hungarian message. Port names come from a fixed list, and the character-mode port command
 * comes from the program's own WZORVA.ini.
 */
#include "PrintSettings.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "SystemError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace listerv {

namespace {

const QString kFile = QStringLiteral("FtPreview.ini");
const QString kInit = QStringLiteral("INIT");

QString iniPath(const QString& folder) { return findFile(folder, kFile); }

} // namespace

QStringList portNames() {
    return {QStringLiteral("PRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
            QStringLiteral("LPT4"), QStringLiteral("LPT5")};
}

QStringList printerTypeNames() { return {QStringLiteral("EPSON"), QStringLiteral("HP")}; }

QString PrintSettings::portName() const {
    const QStringList ports = portNames();
    // The clamp keeps the name valid even if port was set out of range after read: port 9 gives
    // "LPT5".
    return ports.value(std::clamp(port, 0, int(ports.size()) - 1));
}

PrintSettings PrintSettings::read(const QString& folder) {
    const IniFile ini(iniPath(folder));
    PrintSettings s;
    // Reads an integer key with its default and clamps it to [lo, hi]: a stored 500 for XSZORZO
    // reads as 400.
    auto number = [&](const char* key, int def, int lo, int hi) {
        return std::clamp(ini.readInteger(kInit, QLatin1String(key), def), lo, hi);
    };
    s.allPages = ini.readBool(kInit, QStringLiteral("ALLPAGES"), true);
    s.range = ini.readBool(kInit, QStringLiteral("RANGE"), false);
    s.from = number("FROM", 1, 1, 99999);
    s.to = number("TO", 9999, 1, 99999);
    s.copies = number("COPY", 1, 0, 10);
    s.xPercent = number("XSZORZO", 100, 0, 400);
    s.yPercent = number("YSZORZO", 100, 0, 400);
    s.fontPercent = number("FONTSZ", 100, 0, 400);
    s.topPercent = number("FELSO", 2, 2, 50);
    s.leftPercent = number("BAL", 2, 2, 50);
    s.graphic = ini.readBool(kInit, QStringLiteral("ModGR"), true);
    s.character = ini.readBool(kInit, QStringLiteral("ModTXT"), false);
    s.port = number("PORT", 0, 0, int(portNames().size()) - 1);
    // A stored value of 1 or more selects HP, and anything below 1 selects Epson.
    s.printerType = number("PRTIPUS", 0, 0, 1) == 1 ? PrinterType::Hp : PrinterType::Epson;
    // Only negative values are raised to −1; there is no upper bound here.
    s.printer = std::max(-1, ini.readInteger(kInit, QStringLiteral("PRINTERS"), -1));
    return s;
}

bool PrintSettings::write(const QString& folder, QString* error) const {
    IniFile ini(iniPath(folder));
    ini.writeBool(kInit, QStringLiteral("ALLPAGES"), allPages);
    ini.writeBool(kInit, QStringLiteral("RANGE"), range);
    ini.writeInteger(kInit, QStringLiteral("FROM"), from);
    ini.writeInteger(kInit, QStringLiteral("TO"), to);
    ini.writeInteger(kInit, QStringLiteral("COPY"), copies);
    ini.writeInteger(kInit, QStringLiteral("XSZORZO"), xPercent);
    ini.writeInteger(kInit, QStringLiteral("YSZORZO"), yPercent);
    ini.writeInteger(kInit, QStringLiteral("FONTSZ"), fontPercent);
    ini.writeInteger(kInit, QStringLiteral("FELSO"), topPercent);
    ini.writeInteger(kInit, QStringLiteral("BAL"), leftPercent);
    ini.writeBool(kInit, QStringLiteral("ModGR"), graphic);
    ini.writeBool(kInit, QStringLiteral("ModTXT"), character);
    ini.writeInteger(kInit, QStringLiteral("PORT"), port);
    ini.writeInteger(kInit, QStringLiteral("PRTIPUS"), int(printerType));
    // −1 is stored as 0, so after a save and a new read an unnamed printer comes back as index 0.
    ini.writeInteger(kInit, QStringLiteral("PRINTERS"), std::max(0, printer));
    if (ini.save()) return true;
    if (error)
        *error = QStringLiteral("A nyomtatási beállítások nem menthetők (%1):\n%2")
                     .arg(QDir::toNativeSeparators(ini.fileName()), syserror::hungarian(ini.errorString()));
    return false;
}

QString settingsFolderOfDataFile(const QString& dataFile) {
    if (dataFile.isEmpty()) return QDir::currentPath();
    const QString path = QDir::fromNativeSeparators(dataFile);
    // A name with no separator lies in the current folder. A file directly under the root keeps
    // "/" as its folder rather than an empty string.
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    if (slash < 0) return QDir::currentPath();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString defaultPortCommand() { return QStringLiteral("lp -o raw -d %PORT%"); }

QString portCommandSetting() {
    // The file is looked up in the program folder, not in the data file's settings folder, so one
    // command serves every data folder.
    const IniFile ini(findFile(programFolder(), QStringLiteral("WZORVA.ini")));
    return ini.readString(QStringLiteral("PRINTER"), QStringLiteral("PORTCOMMAND"), defaultPortCommand());
}

} // namespace listerv
