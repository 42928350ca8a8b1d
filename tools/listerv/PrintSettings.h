#pragma once
// The print settings of the previewer ("FtPreview.ini", section [INIT]) and the printer scale
// they give. QtCore only.
#include <QString>
#include <QStringList>

namespace listerv {

/// Which character printer's commands the print file carries.
enum class PrinterType { Epson = 0, Hp = 1 };

struct PrintSettings {
    bool allPages = true;   ///< ALLPAGES
    bool range = false;     ///< RANGE
    int from = 1;           ///< FROM
    int to = 9999;          ///< TO
    int copies = 1;         ///< COPY, 0-10
    int xPercent = 100;     ///< XSZORZO, 0-400
    int yPercent = 100;     ///< YSZORZO, 0-400
    int fontPercent = 100;  ///< FONTSZ, 0-400
    int topPercent = 2;     ///< FELSO, 2-50
    int leftPercent = 2;    ///< BAL, 2-50
    bool graphic = true;    ///< ModGR
    bool character = false; ///< ModTXT
    int port = 0;           ///< PORT: index in portNames()
    PrinterType printerType = PrinterType::Epson; ///< PRTIPUS
    int printer = -1;       ///< PRINTERS: index in the system's printer list; −1 when the file names none

    /// Left and top margin in mm.
    double leftMarginMm() const { return leftPercent * 210.0 / 100.0; }
    double topMarginMm() const { return topPercent * 280.0 / 100.0; }
    double fontFactor() const { return fontPercent / 100.0; }
    /// The chosen port's name ("PRN", "LPT1" … "LPT5").
    QString portName() const;

    /// Reads "FtPreview.ini" of `folder` (found in any capitalisation); missing keys, a missing
    /// file and values out of their control's range read as the defaults / the nearest limit.
    static PrintSettings read(const QString& folder);
    /// Writes every key into "FtPreview.ini" of `folder` (other sections and keys kept). False,
    /// with a Hungarian `error`, when the file cannot be written; the old file then stays.
    bool write(const QString& folder, QString* error = nullptr) const;

    bool operator==(const PrintSettings&) const = default;
};

/// The port list of the character mode.
QStringList portNames();
/// The character printer types, in PRTIPUS order.
QStringList printerTypeNames();

/// The folder the settings are read from for a data file named on the command line: its folder,
/// or the current folder when the name has none (or no data file is named).
QString settingsFolderOfDataFile(const QString& dataFile);

/// The command that sends the character-mode print file to a port, from the program's own
/// settings ("WZORVA.ini" in the program folder, [PRINTER] PORTCOMMAND). "%PORT%" stands for the
/// port name and "%FILE%" for the print file; without "%FILE%" the file is the last argument.
QString portCommandSetting();
/// The default of that setting: the system's print spooler, raw, to the queue named like the port.
QString defaultPortCommand();

} // namespace listerv
