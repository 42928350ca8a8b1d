#pragma once
// Exporting without a window: "Listerv DATAFILE [folder [folder]] --export FILE" renders the
// report as the previewer does and writes FILE in the format of its extension. QtGui only.
#include "ReportExport.h"
#include "ReportLayout.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace listerv {

/// The CSV rendering of `dataFile` with `layout`: the data file read once more in CSV mode, one
/// line per rendered band. Fails with a message when the data file cannot be read.
CsvRender csvRenderOf(const ReportLayout& layout, const QString& dataFile);

/// The folder of the report being shown: the data file's own folder (the current one when the
/// name has none).
QString reportFolderOf(const QString& dataFile);

/// True when the command line asks for an export ("--export" among the arguments).
bool isExportCommand(const QStringList& args);

/// Runs the export command: the layout of the data file is read, the data file rendered and the
/// file written. 0 only when the file is complete; otherwise a Hungarian message on `err` and
/// 1 (the export failed) or 2 (the command line is incomplete). The success message goes to `out`.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace listerv
