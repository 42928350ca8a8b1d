/*
 * Runs the report export from the command line and supplies the CSV rendering that exports use.
 * runExportCommand splits the arguments, locates the data and layout files and renders the data
 * file into a page document with ReportRenderer. It then hands that document to exportReport,
 * together with the report folder and a csvRenderOf callback. When the callback is invoked, it
 * renders the same data file a second time in CSV mode.
 */
#include "ExportCommand.h"

#include "CodePage.h"
#include "PrintSettings.h"
#include "ReportEntry.h"
#include "ReportRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace listerv {

CsvRender csvRenderOf(const ReportLayout& layout, const QString& dataFile) {
    // The callback holds a reference to the layout, so the layout must outlive it; dataFile is
    // captured by value. The scratch document is needed only by the renderer and is then
    // discarded.
    return [&layout, dataFile](QByteArray& out, QString* error) {
        TFtPreview scratch;
        ReportRenderer renderer(layout, scratch, RenderMode::Csv);
        // Each rendered band becomes one CSV line, converted to Windows-1250 and ended with CR LF.
        renderer.csvSink = [&out](const QString& band, const QStringList& texts) {
            codepage::appendCp1250(out, csvLine(band, texts));
            out += "\r\n";
        };
        if (renderer.renderFile(dataFile)) return true;
        if (error)
            *error = QStringLiteral("A(z) \"%1\" adatfájl nem olvasható.").arg(QDir::toNativeSeparators(dataFile));
        return false;
    };
}

QString reportFolderOf(const QString& dataFile) { return settingsFolderOfDataFile(dataFile); }

bool isExportCommand(const QStringList& args) {
    return args.contains(QLatin1String("--export"), Qt::CaseInsensitive);
}

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QStringList positional;
    QString target;
    bool targetGiven = false;
    // Each --export, in any capitalisation, takes the next argument as the target, and a later one
    // overrides an earlier one. A trailing --export leaves no target, so the usage message
    // follows. All other arguments are positional: the data file, then up to two folders, with
    // missing ones read as empty.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].compare(QLatin1String("--export"), Qt::CaseInsensitive) == 0) {
            targetGiven = i + 1 < args.size();
            target = args.value(i + 1);
            ++i;
        } else {
            positional << args[i];
        }
    }
    const QString dataFile = positional.value(0);
    if (dataFile.isEmpty() || !targetGiven || target.isEmpty()) {
        err << "Listerv: a helyes használat: Listerv ADATFÁJL [mappa [mappa]] --export FÁJL\n"
               "(a FÁJL kiterjesztése htm, rtf, txt, csv, xml vagy pdf)\n";
        return 2;
    }
    auto fail = [&](const QString& message) {
        err << "Listerv: " << message << '\n';
        return 1;
    };
    // The format is checked from the target's name before any file is read.
    if (exportFormatOf(target) == ExportFormat::None)
        return fail(QStringLiteral("A(z) \"%1\" nevéből nem derül ki az export formája (htm, rtf, txt, csv, xml vagy pdf).")
                        .arg(QDir::toNativeSeparators(target)));
    // The data file is found in any capitalisation, as report mode finds it.
    const ReportFiles files = reportFilesFor(dataFile, positional.value(1), positional.value(2));
    if (!QFileInfo(files.data).isFile())
        return fail(QStringLiteral("A(z) \"%1\" adatfájl nem található.").arg(QDir::toNativeSeparators(dataFile)));

    ReportLayout layout;
    QString error;
    // The layout loader's own message is passed on unchanged.
    if (!loadReportLayout(files, layout, &error)) return fail(error);

    TFtPreview doc;
    ReportRenderer renderer(layout, doc);
    // Rendering fills the whole document before the export. A read failure names the located path,
    // which may differ in capitalisation from the name typed.
    if (!renderer.renderFile(files.data))
        return fail(QStringLiteral("A(z) \"%1\" adatfájl nem olvasható.").arg(QDir::toNativeSeparators(files.data)));

    const ExportResult r =
        exportReport(doc, target, files.data, reportFolderOf(files.data), csvRenderOf(layout, files.data));
    // A failure message gets its caption in brackets, except when the caption is the generic
    // "HIBA!".
    if (!r.ok) return fail(r.caption == QLatin1String("HIBA!") ? r.message : r.message + QStringLiteral(" (") + r.caption + QLatin1Char(')'));
    out << r.message << '\n';
    return 0;
}

} // namespace listerv
