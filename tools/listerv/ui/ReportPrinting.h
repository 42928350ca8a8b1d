#pragma once
// Printing and exporting a rendered report from the previewer, the print settings mode and the
// unattended printing of report mode: the windows and the printer around the logic of
// GraphicPrint, CharPrint and ReportExport.
#include "PageModel.h"
#include "PrintSettings.h"
#include "ReportLayout.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;

namespace listerv {

class TFormNyomtatas;
class TFormPreview;

/// The system's printers, in the order PRINTERS counts them.
QStringList systemPrinters();
/// Selects printer `index` of systemPrinters() on `printer`; an index out of the list changes
/// nothing.
void selectPrinter(QPrinter& printer, int index);

/// Graphic printing on `printer`: one job per copy; the unattended scale when no print dialog
/// was confirmed. −1 with a Hungarian `error` when the printer cannot be used.
int printGraphicOn(const TFtPreview& doc, QPrinter& printer, const PrintSettings& settings, bool unattended,
                   QString* error);

/// The previewer's "&Nyomtatás" and "&Export " for one report.
class ReportPrinting {
public:
    /// `dataFile` is the data file named on the command line (may be empty).
    ReportPrinting(const TFtPreview& doc, const ReportLayout& layout, const QString& dataFile);
    ~ReportPrinting();

    /// Sets the window's print and export actions to this object (which must outlive it).
    void attach(TFormPreview& window);

    /// The printer graphic printing uses (tests point it at a PDF file).
    QPrinter& printer() { return *printer_; }

    /// "&Nyomtatás": the print panel; confirmed, it saves "FtPreview.ini" into the report folder
    /// and prints.
    void print();
    /// Prints with `settings` as the panel's "&Nyomtatás" does after saving them. False when
    /// the printing failed (the user was told why).
    bool printWith(const PrintSettings& settings);
    /// "&Export ": the save dialog, then the export in the format of the chosen name; the result
    /// is told through the prompt service.
    void exportReport();

    /// The panel of print(), made and set up but not shown.
    std::unique_ptr<TFormNyomtatas> makePanel(QWidget* parent = nullptr);

    const QString& reportFolder() const { return reportFolder_; }
    /// The settings read when the report was opened, or saved at the last print.
    const PrintSettings& settings() const { return settings_; }
    /// Margins of the last print (mm), 0 before any: the plain-text export places its text so.
    double lastLeftMargin() const { return lastLeft_; }
    double lastTopMargin() const { return lastTop_; }

private:
    const TFtPreview& doc_;
    const ReportLayout& layout_;
    QString dataFile_;
    QString reportFolder_;
    PrintSettings settings_;
    std::unique_ptr<QPrinter> printer_;
    double lastLeft_ = 0, lastTop_ = 0;
    QWidget* window_ = nullptr;
};

/// "PRINTERSETUP folder": the panel alone, centred; "Tárolás" saves "FtPreview.ini" in the folder.
std::unique_ptr<TFormNyomtatas> makePrinterSetupForm(const QString& folder);
int runPrinterSetup(const QString& folder);

/// Report mode with PRINT: the data file rendered without a window and printed, pages 1 to
/// 99999 clipped to the page count, at the unattended scale, on `printer` (the selected
/// system printer when null). 0 when printed.
int runReportPrint(const ReportLayout& layout, const QString& dataFile, int printerNo, QPrinter* printer = nullptr);

} // namespace listerv
