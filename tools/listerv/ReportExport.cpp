/*
 * Writes the rendered preview pages out in the format that the chosen file name asks for. The
 * formats are one HTM file per page with navigation links, a single RTF document, plain text, CSV
 * from a caller-supplied render callback, XML converted line by line from the data file, and a PDF
 * painted page by page. HTM and RTF both group each page's elements into rows with rowsOf and
 * encode their text as Windows-1250. exportReport picks the writer with exportFormatOf. Every
 * writer reports back through an ExportResult built by failed or done.
 */
#include "ReportExport.h"

#include "CharPrint.h"
#include "CodePage.h"
#include "FileLookup.h"
#include "FileReplace.h"
#include "PagePainter.h"
#include "Prompt.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace listerv {

namespace {

// The line end that xmlFromDataFile puts after every output line, whatever the input line ended
// with.
const QByteArray kEol("\r\n");

// std::nearbyint rounds in the current rounding mode, which by default is to the nearest even
// value on ties: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

// Only these two kinds have their text and font looked up by the exporters; every other element is
// exported as an empty, unstyled cell or run.
bool isText(const TElem& e) { return e.kind == KindText || e.kind == KindMarked; }

// Elements standing in one line of the page: consecutive ones whose y1 lies less than 2 mm
// below the first one's.
struct Row {
    // A half-open range [begin, end) into page.elements; rowsOf never makes an empty one.
    std::size_t begin = 0, end = 0;
    std::vector<int> columns;  // rounded x1 of the elements
};

std::vector<Row> rowsOf(const TPage& page) {
    std::vector<Row> rows;
    const auto& el = page.elements;
    for (std::size_t i = 0; i < el.size();) {
        Row r;
        r.begin = i;
        std::size_t j = i;
        // j starts at i, whose difference is 0, so each row takes at least one element and the
        // outer loop always moves on.
        while (j < el.size() && std::fabs(el[j].y1 - el[i].y1) < 2) {
            r.columns.push_back(roundHalfEven(el[j].x1));
            ++j;
        }
        r.end = j;
        rows.push_back(std::move(r));
        i = j;
    }
    return rows;
}

// Right-aligned in `width` columns with no decimals: fixed(12.4 * 3, 4) formats 37.2 as "  37".
QString fixed(double v, int width) { return QString::asprintf("%*.0f", width, v); }

// Replaces &, < and > with entities so that element text cannot open a tag or an entity in the
// cell. For example, "a<b" becomes "a&lt;b".
QString htmlEscaped(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char('&')) r += QLatin1String("&amp;");
        else if (c == QLatin1Char('<')) r += QLatin1String("&lt;");
        else if (c == QLatin1Char('>')) r += QLatin1String("&gt;");
        else r += c;
    }
    return r;
}

// Backslash and braces are RTF control characters, so each one gets a backslash in front: "{a}"
// becomes "\{a\}".
QString rtfEscaped(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

// ok stays false and files stays empty; the caption is the fixed error caption.
ExportResult failed(const QString& message) {
    ExportResult r;
    r.caption = QStringLiteral("HIBA!");
    r.message = message;
    return r;
}

ExportResult done(const QString& caption, const QString& message, const QStringList& files) {
    ExportResult r;
    r.ok = true;
    r.caption = caption;
    r.message = message;
    r.files = files;
    return r;
}

QString noPages() { return QStringLiteral("A listának nincs egy oldala sem, nincs mit exportálni."); }

} // namespace

// Uses contains rather than a suffix test, and checks in a fixed order, so a dot name anywhere in
// the path counts. For example, "c:/y.htm/list.pdf" gives Htm, and ".HTML" also matches Htm.
ExportFormat exportFormatOf(const QString& fileName) {
    const QString n = fileName.toUpper();
    if (n.contains(QLatin1String(".HTM"))) return ExportFormat::Htm;
    if (n.contains(QLatin1String(".RTF"))) return ExportFormat::Rtf;
    if (n.contains(QLatin1String(".TXT"))) return ExportFormat::Txt;
    if (n.contains(QLatin1String(".CSV"))) return ExportFormat::Csv;
    if (n.contains(QLatin1String(".XML"))) return ExportFormat::Xml;
    if (n.contains(QLatin1String(".PDF"))) return ExportFormat::Pdf;
    return ExportFormat::None;
}

QString exportFilter(bool fromDataFile) {
    QString f = QStringLiteral("HTM lapok|*.htm") + QStringLiteral("|RTF dokumentum|*.rtf") +
                QStringLiteral("|TXT dokumentum|*.txt");
    // CSV and XML sit between TXT and PDF, so PDF's position in the list depends on fromDataFile.
    if (fromDataFile) f += QStringLiteral("|CSV fájl|*.csv") + QStringLiteral("|XML dokumentum|*.xml");
    return f + QStringLiteral("|PDF dokumentum|*.pdf");
}

QString dialogFilter(const QString& barFilter) { return prompt::dialogFilter(barFilter); }

// ---- HTM ----

QString htmBase(const QString& chosen) {
    // The dot is searched for only after the last slash, so a dot in a folder name never cuts the
    // name. fromNativeSeparators only swaps characters, so the indexes also hold in `chosen`.
    // "C:\r\list.v2.htm" gives "C:\r\list"; a name without a dot is returned whole.
    const QString path = QDir::fromNativeSeparators(chosen);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.indexOf(QLatin1Char('.'), slash + 1);
    return dot < 0 ? chosen : chosen.left(dot);
}

QByteArray htmPage(const TFtPreview& doc, int n, const QString& fileBase) {
    // n must be a valid page index; the page and the last index drive the navigation links at the
    // end.
    const TPage& page = doc.pages()[std::size_t(n)];
    const int last = doc.pageCount() - 1;
    QString h;
    auto line = [&](const QString& s) {
        h += s;
        h += QLatin1String("\r\n");
    };
    line(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">"));
    line(QStringLiteral("<HTML>"));
    line(QStringLiteral("<HEAD>"));
    // The pages are Windows-1250: without saying so a browser shows ő and ű as other letters.
    line(QStringLiteral("\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1250\">"));
    line(QStringLiteral("\t<TITLE></TITLE>"));
    line(QStringLiteral("</HEAD>"));
    line(QStringLiteral("<BODY>"));

    const auto& el = page.elements;
    // Rows are placed as table rows. Consecutive rows whose rounded column starts are equal share
    // one table so their cells line up; a change of columns closes the table and opens a new one.
    const std::vector<Row> rows = rowsOf(page);
    const QString tableStart = QStringLiteral("<TABLE BORDER = \"0\" CELLPADDING=\"0\" CELLSPACING=\"0\">");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (r == 0) line(tableStart);
        else if (row.columns != rows[r - 1].columns) {
            line(QStringLiteral("</TABLE>"));
            line(tableStart);
        }
        // The vertical gap from this row's last element top to the next row's first element top;
        // the last row gets 0. A gap of 5 is written as "  15".
        const double height = r + 1 < rows.size() ? el[rows[r + 1].begin].y1 - el[row.end - 1].y1 : 0;
        line(QStringLiteral("  <TR BORDER = \"0\" HIGHT=\"") + fixed(height * 3, 4) + QStringLiteral("\">"));
        for (std::size_t i = row.begin; i < row.end; ++i) {
            const TElem& e = el[i];
            // A spacer cell as wide as the first element's offset from the left edge, so the row
            // starts at its place.
            if (i == row.begin && e.x1 > 0)
                line(QStringLiteral("    <TD WIDTH=\"") + fixed(e.x1 * 3, 5) + QStringLiteral("\" BORDER = \"0\"></TD>"));
            const std::size_t k = i - row.begin;
            // A cell reaches to the next element's rounded start; the row's last cell uses the
            // element's own unrounded width. With columns 10 and 45, the first cell is 35 wide,
            // written as "  105".
            const double width = i + 1 < row.end ? row.columns[k + 1] - row.columns[k] : e.x2 - e.x1;
            const bool text = isText(e);
            // Only text elements have a font; the others get style 0 and an empty font name.
            const FontRef* font = text ? &doc.font(e) : nullptr;
            const std::uint8_t style = font ? font->style : 0;
            QString starts, ends;
            // Opening tags are appended and closing tags prepended, so they nest: bold and italic
            // give "<B><I>" … "</I></B>".
            auto style1 = [&](bool on, const char* tag) {
                if (!on) return;
                starts += QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>');
                ends.prepend(QStringLiteral("</") + QLatin1String(tag) + QLatin1Char('>'));
            };
            style1(style & StyleBold, "B");
            style1(style & StyleItalic, "I");
            style1(style & StyleUnderline, "U");
            const QString content = text ? e.text : QString();
            // Browsers collapse leading spaces, so text that begins with a space is wrapped in PRE
            // to keep its indent.
            style1(content.startsWith(QLatin1Char(' ')), "PRE");
            QString cell = QStringLiteral("    <TD WIDTH=\"") + fixed(width * 3, 5) + QStringLiteral("\" BORDER = \"0\">");
            cell += e.alignment == 'R' ? QStringLiteral("<P ALIGN=\"RIGHT\">") : QStringLiteral("<P ALIGN=\"LEFT\">");
            cell += QStringLiteral("<FONT NAME=\"") + (font ? font->name.trimmed() : QString()) + QStringLiteral("\" SIZE=\"") +
                    QString::number(e.size / 4) + QStringLiteral("\">");
            // An empty cell gets a non-breaking space so it still has content.
            cell += starts + (content.isEmpty() ? QStringLiteral("&nbsp;") : htmlEscaped(content)) + ends;
            cell += QStringLiteral("</FONT></P></TD>");
            line(cell);
        }
        line(QStringLiteral("  </TR>"));
    }
    // Rows only exist when a table was opened, so the closing tag is written only then.
    if (!rows.empty()) line(QStringLiteral("</TABLE>"));

    auto link = [&](const QString& file, const QString& text) {
        // The caller's text carries the closing </A> of the anchor.
        line(QStringLiteral("<A HREF = \"") + file + QStringLiteral(".htm\" >") + text);
    };
    line(QStringLiteral("<P ALIGN=\"CENTER\">"));
    // "First" and "previous" links appear from the second page on, "next" and "last" only before
    // the last page. A single page gets an empty centred paragraph.
    if (n > 0) {
        link(fileBase + QLatin1Char('0'), QStringLiteral("Első oldal  </A> &nbsp;"));
        link(fileBase + QString::number(n - 1), QStringLiteral("Elöző oldal  </A> &nbsp;"));
    }
    if (n < last) {
        link(fileBase + QString::number(n + 1), QStringLiteral("Következő oldal </A> &nbsp;"));
        link(fileBase + QString::number(last), QStringLiteral("Utolsó oldal </A> &nbsp;"));
    }
    line(QStringLiteral("</P>"));
    line(QStringLiteral("</BODY>"));
    line(QStringLiteral("</HTML>"));
    return codepage::toCp1250(h);
}

ExportResult exportHtm(const TFtPreview& doc, const QString& chosen) {
    // An empty document would produce no page files and a message naming a page 0 that does not
    // exist.
    if (doc.pageCount() == 0) return failed(noPages());
    const QString base = htmBase(chosen);
    // The links name the pages without their folder: they stay valid wherever the pages are
    // moved or mailed together.
    const QString fileBase = QFileInfo(QDir::fromNativeSeparators(base)).fileName();
    QList<FileContent> files;
    QStringList names;
    // Every page is built in memory first; nothing is written until all of them exist, and then
    // they go out in one writeWholeFiles call.
    for (int n = 0; n < doc.pageCount(); ++n) {
        files.push_back({base + QString::number(n) + QStringLiteral(".htm"), htmPage(doc, n, fileBase)});
        names << files.back().path;
    }
    QString error;
    if (!writeWholeFiles(files, &error)) return failed(error);
    const int last = doc.pageCount() - 1;
    // One page names only "base0.htm"; more pages name the first and last file, e.g. "list0.htm -
    // list4.htm Elkészült."
    const QString message = last == 0 ? base + QStringLiteral("0.htm")
                                      : base + QStringLiteral("0.htm - ") + base + QString::number(last) +
                                            QStringLiteral(".htm Elkészült.");
    return done(QStringLiteral("HTM export"), message, names);
}

// ---- RTF ----

QByteArray rtfDocument(const TFtPreview& doc) {
    QString t;
    // Declares the ANSI code page 1250 with f0 as the default font. Every font in the table uses
    // charset 238, matching the Windows-1250 bytes produced at the end.
    t += QStringLiteral("{\\rtf1\\ansi\\anslcpg1250\\deff0\\deflang1038\r\n");
    t += QStringLiteral("{\\fonttbl{\\f0\\fswiss\\fcharset238 Times New Roman;}{\\f1\\fprq1\\fcharset238 Courier New;}"
                        "{\\f2\\fswiss\\fcharset238 Terminal;}}\r\n");
    // The tab stops are written only when a row's columns differ from the previous row's.
    // `previous` survives across pages, so an unchanged layout on the next page does not repeat
    // the \pard.
    std::vector<int> previous;
    bool first = true;
    for (const TPage& page : doc.pages()) {
        const auto& el = page.elements;
        const std::vector<Row> rows = rowsOf(page);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            if (first || row.columns != previous) {
                t += QStringLiteral("\\pard");
                for (int c : row.columns)
                    t += QStringLiteral("\\tx") + QString::number(c * 40);
                t += QStringLiteral("\r\n\\plain ");
            }
            first = false;
            previous = row.columns;
            for (std::size_t i = row.begin; i < row.end; ++i) {
                const TElem& e = el[i];
                // An element that does not start at 0 first moves to its tab stop, which is its
                // own column.
                if (i == row.begin && e.x1 > 0) t += QStringLiteral("\\tab ");
                const bool text = isText(e);
                const QString name = text ? doc.font(e).name : QString();
                const std::uint8_t style = text ? doc.font(e).style : 0;
                // Terminal maps to f2, Courier in either capitalisation to f1, and everything else
                // to f0. Non-text elements have an empty name and take f0.
                if (name.contains(QLatin1String("Terminal"))) t += QStringLiteral("\\f2");
                else if (name.contains(QLatin1String("Roman"))) t += QStringLiteral("\\f0");
                else if (name.contains(QLatin1String("courier")) || name.contains(QLatin1String("Courier")))
                    t += QStringLiteral("\\f1");
                else t += QStringLiteral("\\f0");
                // \fs counts half-points: size 8 gives 12, and size 7 gives 10.5, which rounds to
                // 10.
                t += QStringLiteral("\\fs") + QString::number(roundHalfEven(e.size * 1.5));
                if (style & StyleBold) t += QStringLiteral("\\b");
                if (style & StyleItalic) t += QStringLiteral("\\i");
                if (style & StyleUnderline) t += QStringLiteral("\\ul");
                t += QLatin1Char(' ');
                if (text) t += rtfEscaped(e.text);
                // Each style is switched off right after its text so it does not carry into the
                // next element.
                if (style & StyleBold) t += QStringLiteral("\\b0");
                if (style & StyleItalic) t += QStringLiteral("\\i0");
                if (style & StyleUnderline) t += QStringLiteral("\\ulnone");
                // Every element is followed by a tab, the row's last one too.
                t += QStringLiteral("\\tab ");
            }
            t += QStringLiteral("\\par\r\n");
            if (r + 1 < rows.size()) {
                // The gap is measured between the first elements of the two rows. Each full 20
                // beyond adds an empty paragraph, capped at 500 by the 10000 limit. A gap of 45
                // adds 2 paragraphs; a gap of exactly 20 adds none.
                const double gap = el[rows[r + 1].begin].y1 - el[row.begin].y1;
                if (gap > 20)
                    for (int k = int(std::min(gap, 10000.0) / 20); k > 0; --k)
                        t += QStringLiteral("\\par\r\n");
            }
        }
    }
    t += QStringLiteral("}\r\n");
    return codepage::toCp1250(t);
}

ExportResult exportRtf(const TFtPreview& doc, const QString& chosen) {
    QString error;
    // There is no page check: an empty document still produces a file with the RTF header and font
    // table.
    if (!writeWholeFile(chosen, rtfDocument(doc), &error)) return failed(error);
    return done(QStringLiteral("RTF export"), chosen + QStringLiteral(" elkészült."), {chosen});
}

// ---- TXT ----

ExportResult exportTxt(const TFtPreview& doc, const QString& chosen, double leftMargin, double topMargin) {
    QString error;
    // plainTextPages places the text by the margins; this only writes its bytes and reports.
    if (!writeWholeFile(chosen, plainTextPages(doc, leftMargin, topMargin), &error)) return failed(error);
    return done(QStringLiteral("TXT export"), chosen + QStringLiteral(" elkészült."), {chosen});
}

// ---- CSV ----

QString csvLine(const QString& band, const QStringList& texts) {
    QString line;
    // Double quotes become apostrophes rather than being doubled. Every item ends with ";", the
    // last one too: band "D" with text a"b gives "D";"a'b";.
    auto item = [&](QString s) {
        s.replace(QLatin1Char('"'), QLatin1Char('\''));
        line += QLatin1Char('"') + s + QStringLiteral("\";");
    };
    item(band);
    for (const QString& t : texts)
        item(t);
    return line;
}

ExportResult exportCsv(const QString& reportFolder, const QString& chosen, const CsvRender& render) {
    QByteArray bytes;
    QString error;
    // An empty callback fails like a failing one; the callback's own error is shown when it gave
    // one.
    if (!render || !render(bytes, &error))
        return failed(error.isEmpty() ? QStringLiteral("A lista nem készíthető el CSV-ben.") : error);
    // The bytes first go into TMP.csv of the report folder and are then copied over `chosen`.
    // Write errors of the temporary file are passed on as they are, while copy errors are wrapped
    // by cannotWrite.
    const QString tmp = findFile(reportFolder, QStringLiteral("TMP.csv"));
    if (!writeWholeFile(tmp, bytes, &error)) return failed(error);
    if (!filereplace::copyReplacing(tmp, chosen, &error)) return failed(cannotWrite(chosen, error));
    return done(QStringLiteral("CSV export"), chosen + QStringLiteral(" elkészült"), {chosen});
}

// ---- XML ----

QByteArray xmlFromDataFile(const QByteArray& data) {
    QByteArray out;
    // Tags around the values make the output longer than the input; half as much again is
    // reserved.
    out.reserve(data.size() + data.size() / 2);
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        // `next` is taken before `end` is trimmed, so the following line starts after the LF. A
        // last line without an LF is still converted, and a final LF adds no empty line.
        const qsizetype next = end < 0 ? data.size() : end + 1;
        if (end < 0) end = data.size();
        if (end > start && data[end - 1] == '\r') --end;
        const QByteArray line = data.mid(start, end - start);
        start = next;
        const qsizetype eq = line.indexOf('=');
        // Empty lines, lines already starting a tag and lines without "=" are copied unchanged.
        // Everything else splits at the first "=": "A=1<2" becomes "<A>1&lt;2</A>".
        if (line.isEmpty() || line.startsWith('<') || eq < 0) {
            out += line + kEol;
            continue;
        }
        const QByteArray name = line.left(eq);
        QByteArray value = line.mid(eq + 1);
        // A value is text: "&" and "<" in it would break the document.
        value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        out += '<' + name + '>' + value + "</" + name + '>' + kEol;
    }
    return out;
}

namespace {

bool sameFile(const QString& a, const QString& b) {
    // The same file under another name (a link, another capitalisation of the name) too.
    struct stat sa {}, sb {};
    // When either path cannot be stat'ed, for instance a target that does not exist yet, the
    // absolute paths are compared ignoring case.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

ExportResult exportXml(const QString& dataFile, const QString& chosen) {
    // Both names are resolved with findFile before they are compared. A match fails with its own
    // caption and no file is touched.
    if (sameFile(findFile(chosen), findFile(dataFile))) {
        ExportResult r;
        r.caption = QStringLiteral("adjon meg más nevet!");
        r.message = chosen + QStringLiteral(" nem használható.");
        return r;
    }
    QFile in(findFile(dataFile));
    if (!in.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("A(z) \"%1\" fájl nem olvasható: %2")
                          .arg(QDir::toNativeSeparators(dataFile), in.errorString()));
    // The whole data file is read into memory and converted in one pass.
    const QByteArray data = in.readAll();
    QString error;
    if (!writeWholeFile(chosen, xmlFromDataFile(data), &error)) return failed(error);
    return done(QStringLiteral("XML export"), chosen + QStringLiteral(" elkészült"), {chosen});
}

// ---- PDF ----

ExportResult exportPdf(const TFtPreview& doc, const QString& chosen) {
    if (doc.pageCount() == 0) return failed(noPages());
    // QSaveFile writes to a temporary file and replaces `chosen` only on commit, so a failed
    // export leaves any earlier file in place.
    QSaveFile file(chosen);
    if (!file.open(QIODevice::WriteOnly)) return failed(cannotWrite(chosen, file.errorString()));
    {
        QPdfWriter pdf(&file);
        // At 600 dpi, one millimetre is 600 / 25.4 ≈ 23.6 device units, which is the scale
        // paintPage gets for both axes.
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Listerv"));
        pdf.setTitle(QFileInfo(chosen).completeBaseName());
        // Zero margins put the painter's origin at the paper's corner, so page millimetres map
        // straight onto A4.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            file.cancelWriting();
            return failed(cannotWrite(chosen, QStringLiteral("a PDF nem kezdhető el")));
        }
        PaintScale scale;
        scale.screen = false;
        scale.x = scale.y = pdf.resolution() / 25.4;
        for (int n = 0; n < doc.pageCount(); ++n) {
            // A new PDF page goes before every page except the first, so the PDF has as many pages
            // as the document.
            if (n > 0) pdf.newPage();
            paintPage(painter, doc, doc.pages()[std::size_t(n)], scale);
        }
        painter.end();
    }
    // The file is committed only when no write error occurred; otherwise QSaveFile discards the
    // temporary file.
    if (file.error() != QFileDevice::NoError || !file.commit()) return failed(cannotWrite(chosen, file.errorString()));
    return done(QStringLiteral("PDF export"), chosen + QStringLiteral(" elkészült."), {chosen});
}

// ---- by name ----

ExportResult exportReport(const TFtPreview& doc, const QString& chosen, const QString& dataFile,
                          const QString& reportFolder, const CsvRender& render, double leftMargin, double topMargin) {
    switch (exportFormatOf(chosen)) {
    case ExportFormat::Htm: return exportHtm(doc, chosen);
    case ExportFormat::Rtf: return exportRtf(doc, chosen);
    case ExportFormat::Txt: return exportTxt(doc, chosen, leftMargin, topMargin);
    case ExportFormat::Csv:
        // Without a data file, a .csv or .xml name breaks out of the switch and ends at the same
        // message as an unknown name.
        if (dataFile.isEmpty()) break;
        return exportCsv(reportFolder, chosen, render);
    case ExportFormat::Xml:
        if (dataFile.isEmpty()) break;
        return exportXml(dataFile, chosen);
    case ExportFormat::Pdf: return exportPdf(doc, chosen);
    case ExportFormat::None: break;
    }
    return failed(QStringLiteral("A(z) \"%1\" nevéből nem derül ki az export formája (htm, rtf, txt, csv, xml vagy pdf).")
                      .arg(QDir::toNativeSeparators(chosen)));
}

} // namespace listerv
