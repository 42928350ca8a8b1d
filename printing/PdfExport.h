#pragma once
// The PDF export of the command line ("Bilvora --pdf NUMBER --out FILE.pdf"): one invoice of the
// company database named in "ABNEV.INI", drawn as its next printed copy would be, into a PDF,
// without a window and without counting a copy or touching the invoice's data.
#include <QString>

#include <functional>

namespace printing {

struct PdfExportResult {
    int status = 0;   ///< exit status: 0 written, 1 refused or failed, 2 bad arguments
    QString message;  ///< Hungarian text for stderr when status is not 0
    int pages = 0;
};

/// Reads `--pdf NUMBER --out FILE` from the program's arguments (after the program name). False
/// when `--pdf` is not among them; when it is but the rest is wrong, `usage` receives the message.
bool parsePdfArguments(const QStringList& arguments, qint64* number, QString* outPath, QString* usage);

/// Exports invoice `number` into `outPath` (relative to the current folder). `warn` receives
/// warnings that do not stop the export.
PdfExportResult exportInvoicePdf(const QString& programFolder, qint64 number, const QString& outPath,
                                 const std::function<void(const QString&)>& warn = {});

} // namespace printing
