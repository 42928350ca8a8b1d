/*
 * Connects the previewer's print and export buttons, the printer setup form and unattended
 * printing to the print and export logic. ReportPrinting owns a QPrinter chosen from the saved
 * printer index. It also keeps the settings and margins of the last print, which exportReport
 * passes to the export. The print panel and setup form both confirm through a callback that saves
 * the settings and reports any failure through the prompt service. Print settings are read from
 * the data file's settings folder but saved into the report folder.
 */
#include "ReportPrinting.h"

#include "CharPrint.h"
#include "ExportCommand.h"
#include "GraphicPrint.h"
#include "Prompt.h"
#include "ReportExport.h"
#include "ReportRenderer.h"
#include "TFormNyomtatas.h"
#include "TFormPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>

namespace listerv {

QStringList systemPrinters() { return QPrinterInfo::availablePrinterNames(); }

void selectPrinter(QPrinter& printer, int index) {
    const QStringList printers = systemPrinters();
    // A negative or too large index is ignored, so the printer keeps whatever name it had.
    if (index >= 0 && index < printers.size()) printer.setPrinterName(printers[index]);
}

int printGraphicOn(const TFtPreview& doc, QPrinter& printer, const PrintSettings& settings, bool unattended,
                   QString* error) {
    // Only a native-format printer needs a name; a printer set to PDF output passes this check
    // without one.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty()) {
        if (error) *error = QStringLiteral("Nincs nyomtató beállítva ezen a gépen.");
        return -1;
    }
    const int jobs = printGraphic(doc, printer, settings, unattended, error);
    // The printer name is appended only to failures reported by printGraphic, not to the
    // no-printer message above.
    if (jobs < 0 && error && !printer.printerName().isEmpty())
        *error += QStringLiteral("\nNyomtató: %1").arg(printer.printerName());
    return jobs;
}

ReportPrinting::ReportPrinting(const TFtPreview& doc, const ReportLayout& layout, const QString& dataFile)
    : doc_(doc), layout_(layout), dataFile_(dataFile), reportFolder_(reportFolderOf(dataFile)),
      settings_(PrintSettings::read(settingsFolderOfDataFile(dataFile))), printer_(std::make_unique<QPrinter>()) {
    selectPrinter(*printer_, settings_.printer);
}

ReportPrinting::~ReportPrinting() = default;

void ReportPrinting::attach(TFormPreview& window) {
    window_ = &window;
    window.setPrintAction([this] { print(); });
    window.setExportAction([this] { exportReport(); });
}

std::unique_ptr<TFormNyomtatas> ReportPrinting::makePanel(QWidget* parent) {
    auto panel = std::make_unique<TFormNyomtatas>(TFormNyomtatas::Mode::Print, settings_, doc_.pageCount(),
                                                  systemPrinters(), parent);
    // A printer chosen in the panel is set on printer_ at once, before confirmation, so cancelling
    // keeps it on printer_ while settings_ stays unchanged.
    panel->onPrinterChosen = [this](int i) { selectPrinter(*printer_, i); };
    panel->onConfirm = [this](const PrintSettings& s) {
        QString error;
        // A failed save is reported but printing still goes ahead; the returned result decides
        // whether the panel closes.
        if (!s.write(reportFolder_, &error)) prompt::error(QStringLiteral("HIBA!"), error);
        return printWith(s);
    };
    return panel;
}

void ReportPrinting::print() {
    auto panel = makePanel(window_);
    panel->exec();
}

bool ReportPrinting::printWith(const PrintSettings& s) {
    // settings_ and the margins are stored before printing, so they hold even when the print
    // fails.
    settings_ = s;
    lastLeft_ = s.leftMarginMm();
    lastTop_ = s.topMarginMm();
    QString error;
    // Character mode is used only when character is set and graphic is not; any other combination
    // prints graphically.
    const bool ok = s.character && !s.graphic
                        ? printCharacterMode(doc_, s, reportFolder_, portCommandSetting(), &error)
                        : printGraphicOn(doc_, *printer_, s, false, &error) >= 0;
    if (!ok) prompt::error(QStringLiteral("HIBA!"), error);
    return ok;
}

void ReportPrinting::exportReport() {
    // Without a data file the dialog proposes the report folder itself; otherwise it proposes a
    // name in it taken from the data file without its extension.
    const QString proposed =
        dataFile_.isEmpty() ? reportFolder_ : QDir(reportFolder_).filePath(QFileInfo(dataFile_).completeBaseName());
    const QString chosen =
        prompt::saveFile(QStringLiteral("Export "), proposed, dialogFilter(exportFilter(!dataFile_.isEmpty())));
    // An empty name ends here with no export and no message.
    if (chosen.isEmpty()) return;
    const ExportResult r = listerv::exportReport(doc_, chosen, dataFile_, reportFolder_, csvRenderOf(layout_, dataFile_),
                                                 lastLeft_, lastTop_);
    prompt::message(r.caption, r.message, r.ok ? prompt::Icon::Information : prompt::Icon::Warning);
}

std::unique_ptr<TFormNyomtatas> makePrinterSetupForm(const QString& folder) {
    auto form = std::make_unique<TFormNyomtatas>(TFormNyomtatas::Mode::Setup, PrintSettings::read(folder), 0,
                                                 systemPrinters());
    form->onConfirm = [folder](const PrintSettings& s) {
        QString error;
        if (s.write(folder, &error)) return true;
        prompt::error(QStringLiteral("HIBA!"), error);
        return false;
    };
    return form;
}

int runPrinterSetup(const QString& folder) {
    auto form = makePrinterSetupForm(folder);
    form->exec();
    // Always returns 0, whatever the form's outcome.
    return 0;
}

int runReportPrint(const ReportLayout& layout, const QString& dataFile, int printerNo, QPrinter* printer) {
    TFtPreview doc;
    ReportRenderer renderer(layout, doc);
    renderer.renderFile(dataFile);
    PrintSettings s = PrintSettings::read(settingsFolderOfDataFile(dataFile));
    // These are forced so every page prints, whatever range was saved.
    s.allPages = true;
    s.range = false;
    QPrinter own;
    // With no printer given, a local one is used: printerNo is selected first, then the saved
    // printer index, which overrides it when in range.
    if (!printer) {
        selectPrinter(own, printerNo);
        selectPrinter(own, s.printer);
        printer = &own;
    }
    QString error;
    // The return value is 0 on success and 1 on failure, after the error is written to stderr and
    // shown.
    if (printGraphicOn(doc, *printer, s, true, &error) >= 0) return 0;
    QTextStream(stderr) << "Listerv: " << error << '\n';
    prompt::error(QStringLiteral("HIBA!"), error);
    return 1;
}

} // namespace listerv
