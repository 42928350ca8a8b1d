// Listerv: the report previewer, report printing and the report layout editor.
//   Listerv                                        the layout editor
//   Listerv FRMEDIT file                           the layout editor with that layout
//   Listerv PRINTERSETUP folder                    the print settings only
//   Listerv datafile [folder [folder [PRINT]]]     report mode: the preview (or printing with PRINT)
#include "BaseDialog.h"
#include "EventPump.h"
#include "ProgramFolder.h"
#include "Prompt.h"
#include "QtPrompts.h"
#include "ExportCommand.h"
#include "ReportEntry.h"
#include "ReportEditing.h"
#include "ReportEmail.h"
#include "ReportPrinting.h"
#include "TFormPreview.h"
#include "TFormRepEdit.h"
#include "ToolkitTranslation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <cstdio>

namespace {

// ---- The forms of the command line ----

/// The layout editor, with a layout when `file` is given (a file that cannot be opened is
/// reported and the editor stays open, empty).
int runEditor(const QString& file = {}) {
    const listerv::ListervSettings settings = listerv::readListervSettings();
    BaseDialog::setEnterStyle(settings.handlingStyle);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const listerv::TemplateScale scale =
        listerv::editorScale(settings.grSzorzo, settings.fontSzorzo, screen ? screen->geometry().width() : 800);
    listerv::TFormRepEdit window(scale, programFolder());
    if (!file.isEmpty()) window.open(file);
    window.exec();
    return 0;
}

/// FRMEDIT file: the layout editor with that layout.
int runFrmEdit(const QString& file) { return runEditor(file); }

/// PRINTERSETUP folder: the print settings only.
int runPrinterSetup(const QString& folder) { return listerv::runPrinterSetup(folder); }

/// Report mode with PRINT: the report printed without showing it.
int runReportPrint(const listerv::ReportLayout& layout, const QString& dataFile, const listerv::ListervSettings& settings) {
    return listerv::runReportPrint(layout, dataFile, settings.printerNo);
}

/// Report mode: the preview of the data file; closing it ends the program.
int runPreview(const listerv::ReportLayout& layout, const QString& dataFile, const listerv::ListervSettings& settings) {
    Q_UNUSED(settings)
    listerv::TFormPreview window(layout, dataFile);
    listerv::ReportPrinting printing(window.document(), layout, dataFile);
    printing.attach(window);
    listerv::attachEmail(window, dataFile);
    window.exec();
    return 0;
}

/// Report mode: the layout of the data file is read first; a file that cannot be opened stops
/// it with a message and no window opens.
int runReport(const QStringList& args) {
    const listerv::ListervSettings settings = listerv::readListervSettings();
    BaseDialog::setEnterStyle(settings.handlingStyle);
    const QString dataFile = args.value(0);
    const listerv::ReportFiles files = listerv::reportFilesFor(dataFile, args.value(1), args.value(2));
    listerv::ReportLayout layout;
    QString error;
    if (!listerv::loadReportLayout(files, layout, &error)) {
        QTextStream(stderr) << "Listerv: " << error << '\n';
        prompt::error(QStringLiteral("HIBA!"), error);
        return 1;
    }
    if (args.value(3).compare(QLatin1String("PRINT"), Qt::CaseInsensitive) == 0)
        return runReportPrint(layout, files.data, settings);
    return runPreview(layout, files.data, settings);
}

/// DATAFILE [folders] --export FILE: no window at all, so it runs where no display is.
int runExport(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return listerv::runExportCommand(QCoreApplication::arguments().mid(1), out, err);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).compare(QLatin1String("--export"), Qt::CaseInsensitive) == 0)
            return runExport(argc, argv);
    QApplication app(argc, argv);
    toolkit::installHungarian();
    QtPrompts prompts;
    prompt::install(&prompts);
    eventpump::setHook([] { QApplication::processEvents(); });
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString first = args.value(0);
    int rc = 0;
    if (args.isEmpty()) rc = runEditor();
    else if (first.compare(QLatin1String("PRINTERSETUP"), Qt::CaseInsensitive) == 0) rc = runPrinterSetup(args.value(1));
    else if (first.compare(QLatin1String("FRMEDIT"), Qt::CaseInsensitive) == 0) rc = runFrmEdit(args.value(1));
    else rc = runReport(args);
    prompt::install(nullptr);
    return rc;
}
