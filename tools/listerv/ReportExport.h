#pragma once
// Exporting the rendered pages: HTM pages with links between them, RTF, plain text, the CSV of
// the data file's bands, the data file as XML, and one PDF document. Every file is complete or
// absent: it is written under a temporary name and renamed. QtGui only (the PDF is drawn with
// QPdfWriter).
#include "PageModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace listerv {

enum class ExportFormat { None, Htm, Rtf, Txt, Csv, Xml, Pdf };

/// The format a chosen file name asks for: its upper-cased text containing ".HTM", ".RTF",
/// ".TXT", ".CSV", ".XML" or ".PDF" (first match in this order).
ExportFormat exportFormatOf(const QString& fileName);

/// The save dialog's filter: HTM, RTF and TXT; CSV and XML only when the report was rendered
/// from a data file; PDF last. In the "Name|*.ext|Name|*.ext" form.
QString exportFilter(bool fromDataFile);
/// The same filter in the "Name (*.ext);;Name (*.ext)" form the file dialogs take.
QString dialogFilter(const QString& barFilter);

/// What an export did: the message for the user (caption and text), and whether it succeeded.
struct ExportResult {
    bool ok = false;
    QString caption;
    QString message;
    QStringList files;  ///< the files written
};

/// The base of the HTM page files: the chosen name up to the first "." of its file name.
QString htmBase(const QString& chosen);
/// The HTM page `n` (0-based) of `doc`; the links name the page files by `fileBase` (no folder).
QByteArray htmPage(const TFtPreview& doc, int n, const QString& fileBase);
/// HTM pages: page n into base + n + ".htm".
ExportResult exportHtm(const TFtPreview& doc, const QString& chosen);

/// The RTF document of all pages.
QByteArray rtfDocument(const TFtPreview& doc);
ExportResult exportRtf(const TFtPreview& doc, const QString& chosen);

/// Every page as plain text, placed as on a character printer with the given margins (mm).
ExportResult exportTxt(const TFtPreview& doc, const QString& chosen, double leftMargin, double topMargin);

/// One CSV line (without its line end): the band name and the texts, each in double quotes and
/// followed by ";"; a double quote inside a text becomes an apostrophe.
QString csvLine(const QString& band, const QStringList& texts);
/// Renders the data file once more, writing one CSV line per band into `out` (Windows-1250, CR LF).
/// False, with `error`, when it cannot.
using CsvRender = std::function<bool(QByteArray& out, QString* error)>;
/// CSV: the rendered lines go into "TMP.csv" of `reportFolder`, which is then copied to `chosen`.
ExportResult exportCsv(const QString& reportFolder, const QString& chosen, const CsvRender& render);

/// The data file as XML: each "name=value" line becomes "<name>value</name>".
QByteArray xmlFromDataFile(const QByteArray& dataFile);
/// XML export of `dataFile` into `chosen`; the data file itself is refused as target.
ExportResult exportXml(const QString& dataFile, const QString& chosen);

/// All pages into one PDF document (A4, one report page a PDF page, fonts embedded).
ExportResult exportPdf(const TFtPreview& doc, const QString& chosen);

/// Writes `doc` (and for CSV/XML the data file through `dataFile` and `render`) into `chosen` in
/// the format of its name. A name of no known format gives a failed result with a message.
ExportResult exportReport(const TFtPreview& doc, const QString& chosen, const QString& dataFile,
                          const QString& reportFolder, const CsvRender& render, double leftMargin = 0,
                          double topMargin = 0);

} // namespace listerv
