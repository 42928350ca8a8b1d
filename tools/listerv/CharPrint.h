#pragma once
// Character-mode printing: the pages as a stream of characters for a dot-matrix or laser printer
// driven through a port, and the plain-text export that uses the same head positioning.
// QtCore only.
#include "PageModel.h"
#include "PrintSettings.h"

#include <QByteArray>
#include <QString>

namespace listerv {

/// The first and last page (1-based) the settings choose: all pages, or the range clipped to
/// the page count. `last` < `first` when nothing is to be printed.
struct PageSpan {
    int first = 1;
    int last = 0;
    bool empty() const { return last < first; }
};
PageSpan chosenPages(const PrintSettings& settings, int pageCount);

/// How a page is turned into characters.
struct CharOptions {
    bool printer = true;              ///< printer commands and CP852 text; false: plain Windows-1250 text
    PrinterType type = PrinterType::Epson;
    double leftMargin = 0, topMargin = 0; ///< mm
};

/// One page. The head position is kept in whole millimetres from the page's top left corner; a
/// line break moves 5 mm down, a character is 1.5 mm wide (2.5 mm for texts above 8 points on a
/// printer). Texts, and on a printer lines and the bottom edge of rectangles as "_" runs.
QByteArray characterPage(const TFtPreview& doc, const TPage& page, const CharOptions& options);

/// The print file of the chosen pages: the printer's start-up commands, then the pages separated
/// by a form feed line.
QByteArray characterPrintFile(const TFtPreview& doc, PageSpan pages, const CharOptions& options);

/// Every page as plain Windows-1250 text, each followed by a form feed line.
QByteArray plainTextPages(const TFtPreview& doc, double leftMargin, double topMargin);

/// Character-mode printing: writes "TMP.PRN" into `reportFolder` (complete or not at all) and
/// starts the port command (portCommandSetting()) on it without waiting. False, with a
/// Hungarian `error`, when the file cannot be written or the command is missing or does not start.
bool printCharacterMode(const TFtPreview& doc, const PrintSettings& settings, const QString& reportFolder,
                        const QString& portCommand, QString* error);

} // namespace listerv
