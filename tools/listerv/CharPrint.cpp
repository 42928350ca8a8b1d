/*
 * Turns rendered pages into a character stream for a printer driven through a port, or into plain
 * text. A Head object, one per page, tracks the print head in whole millimetres and appends line
 * breaks, padding, pitch commands and converted text to one shared byte array. characterPage
 * drives the head over the page's elements in their stored order, which PageModel sorts by y then
 * x when a page closes. characterPrintFile puts the printer's start commands first and joins the
 * pages with a form feed line. printCharacterMode checks the port command, writes TMP.PRN and
 * starts the command on that file.
 */
#include "CharPrint.h"

#include "CodePage.h"
#include "FileLookup.h"
#include "Launcher.h"
#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace listerv {

namespace {

// Positions past this are not followed (a hostile layout could put an element kilometres away
// and keep the head moving for ever).
constexpr double kFarthest = 2000;

// Half to even, as the head positions have always been rounded.
int roundMm(double v) { return int(std::nearbyint(std::clamp(v, -kFarthest, kFarthest))); }

// Every line the head emits ends in CR LF; the form feed line separates pages in both the print
// file and the text export.
const QByteArray kLineBreak("\r\n");
const QByteArray kFormFeedLine("\x0C\r\n");

// HP printers get an escape sequence, any other printer type a single control byte; padding always
// uses pitch 17.
QByteArray pitch17(PrinterType t) { return t == PrinterType::Hp ? QByteArray("\x1B(s17H") : QByteArray("\x0F"); }
QByteArray pitch10(PrinterType t) { return t == PrinterType::Hp ? QByteArray("\x1B(s10H") : QByteArray("\x12"); }
QByteArray startCommands(PrinterType t) {
    // HP: the PC-852 symbol set (so that the converted letters print as Hungarian ones),
    // fixed spacing, 10 characters per inch. EPSON: condensed.
    return t == PrinterType::Hp ? QByteArray("\x1B(17U\x1B(s0P\x1B(s10H") : QByteArray("\x0F");
}

// Keeps the head's column and row as whole millimetres. The row only ever grows, so an element
// above the current row prints on the current line rather than higher up.
class Head {
public:
    Head(QByteArray& out, const CharOptions& o) : out_(out), o_(o) {}

    // Line breaks until the row reaches `y` (and, with `x`, while the column is more than 10 mm
    // past it: the text would stand too far right on this line).
    void downTo(double y, const double* x = nullptr) {
        // Clamping y keeps the loop finite: the row grows 5 mm per break, so at most 400 breaks
        // reach 2000.
        y = std::min(y, kFarthest);
        // Example: row 0 and y 12 give three breaks, to rows 5, 10 and 15, so the row ends past y.
        // With x given, a column of 40 and an x of 25 force a break because 40 > 35; after that
        // the column is 0 and only the row test counts.
        while (row_ < y || (x && column_ > 0 && column_ > *x + 10)) {
            out_ += kLineBreak;
            row_ = roundMm(row_ + 5);
            column_ = 0;
        }
    }
    // `c` characters of 1.5 mm each until the column reaches `x`, after the pitch-17 command.
    void fillTo(double x, char c) {
        if (o_.printer) out_ += pitch17(o_.type);
        x = std::min(x, kFarthest);
        // The count runs in a double and is rounded only once. From column 0 to x 10, seven
        // characters give 10.5, which is stored as 10 (half to even).
        double col = column_;
        while (col < x) {
            out_ += c;
            col += 1.5;
        }
        column_ = roundMm(col);
    }
    void text(const TElem& e) {
        // The margins are added here, so downTo's column test and fillTo both work in
        // margin-shifted coordinates.
        const double x = e.x1 + o_.leftMargin;
        downTo(e.y1 + o_.topMargin, &x);
        fillTo(x, ' ');
        if (o_.printer) out_ += e.size > 12 ? pitch10(o_.type) : pitch17(o_.type);
        // This width is used only to move the column: 2.5 mm per character on a printer for texts
        // above 8 points, and 1.5 mm otherwise.
        const double width = o_.printer && e.size > 8 ? 2.5 : 1.5;
        QString s = e.text;
        // Right-aligned text is padded on the left until it fills the box. Example: a 20 mm box
        // holding "AB" at 1.5 mm gets 12 spaces, giving 14 characters and 21 mm. A zero or
        // negative box adds nothing.
        if (e.alignment == 'R') {
            const double box = std::min(e.x2 - e.x1, kFarthest);
            while (box > s.size() * width)
                s.prepend(QLatin1Char(' '));
        }
        out_ += o_.printer ? codepage::toHungarian852(s) : codepage::toCp1250(s);
        // The column moves by the padded length and is rounded once to whole millimetres.
        column_ = roundMm(column_ + s.size() * width);
    }
    // A horizontal rule at row `y` from `x1` to `x2` (page coordinates, margins not yet added).
    void rule(double y, double x1, double x2) {
        downTo(y + o_.topMargin);
        // A rule that starts left of the head needs the carriage return, which takes the head back
        // to column 0 on the same row.
        if (column_ > x1 + o_.leftMargin) {
            out_ += '\r';
            column_ = 0;
        }
        // Spaces run to the rule's start, then underscores run to its end, each counted from where
        // the previous run stopped.
        fillTo(x1 + o_.leftMargin, ' ');
        fillTo(x2 + o_.leftMargin, '_');
    }

private:
    QByteArray& out_;
    const CharOptions& o_;
    int column_ = 0;
    int row_ = 0;
};

} // namespace

// The range counts only when it is set and "all pages" is not. "From" is raised to 1 and "to" is
// cut to the page count: 3..9 on 5 pages gives 3..5, and a start of 6 gives the empty span 6..5.
PageSpan chosenPages(const PrintSettings& settings, int pageCount) {
    PageSpan span{1, pageCount};
    if (settings.range && !settings.allPages) span = {std::max(1, settings.from), std::min(settings.to, pageCount)};
    return span;
}

QByteArray characterPage(const TFtPreview& doc, const TPage& page, const CharOptions& options) {
    Q_UNUSED(doc)
    QByteArray out;
    Head head(out, options);
    for (const TElem& e : page.elements) {
        switch (e.kind) {
        case KindText:
        case KindMarked: head.text(e); break;
        case KindLine:
            if (options.printer) head.rule(e.y1, e.x1, e.x2);
            break;
        case KindRectangle:
            if (options.printer) head.rule(e.y2, e.x1, e.x2);
            break;
        default: break;
        }
    }
    return out;
}

QByteArray characterPrintFile(const TFtPreview& doc, PageSpan pages, const CharOptions& options) {
    QByteArray out = startCommands(options.type);
    // Pages are 1-based, and the span must lie within the document, as chosenPages ensures. An
    // empty span leaves only the start commands.
    for (int n = pages.first; n <= pages.last; ++n) {
        if (n > pages.first) out += kFormFeedLine;
        out += characterPage(doc, doc.pages()[size_t(n - 1)], options);
    }
    return out;
}

// Takes every page rather than a chosen span and sends no start commands; a form feed line follows
// each page, including the last.
QByteArray plainTextPages(const TFtPreview& doc, double leftMargin, double topMargin) {
    CharOptions o;
    o.printer = false;
    o.leftMargin = leftMargin;
    o.topMargin = topMargin;
    QByteArray out;
    for (const TPage& page : doc.pages()) {
        out += characterPage(doc, page, o);
        out += kFormFeedLine;
    }
    return out;
}

bool printCharacterMode(const TFtPreview& doc, const PrintSettings& settings, const QString& reportFolder,
                        const QString& portCommand, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // This text is appended to every message about the command and names the setting the command
    // comes from.
    const QString where = QStringLiteral("\n(WZORVA.ini, [PRINTER] PORTCOMMAND)");
    QStringList args = QProcess::splitCommand(portCommand);
    if (args.isEmpty()) return fail(QStringLiteral("Nincs megadva a karakteres nyomtatás parancsa.") + where);
    const QString program = args.takeFirst();
    // A name containing a slash is taken as a path and must be an executable file; a bare name is
    // looked up among the executables on the search path.
    const bool found = program.contains(QLatin1Char('/'))
                           ? QFileInfo(program).isExecutable() && QFileInfo(program).isFile()
                           : !QStandardPaths::findExecutable(program).isEmpty();
    if (!found) return fail(QStringLiteral("A karakteres nyomtatás parancsa nem található: %1").arg(program) + where);

    CharOptions o;
    o.type = settings.printerType;
    o.leftMargin = settings.leftMarginMm();
    o.topMargin = settings.topMarginMm();
    const QString file = findFile(reportFolder, QStringLiteral("TMP.PRN"));
    // The file is complete before the command starts; if the write fails, error holds
    // writeWholeFile's message.
    if (!writeWholeFile(file, characterPrintFile(doc, chosenPages(settings, doc.pageCount()), o), error)) return false;

    const QString nativeFile = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    bool fileGiven = false;
    // %PORT% and %FILE% are replaced in every argument. When no argument holds %FILE%, the file's
    // native path is appended at the end. Example: "copy /b %FILE% %PORT%" with port LPT1 runs
    // copy with /b, the path and LPT1.
    for (QString& a : args) {
        if (a.contains(QLatin1String("%FILE%"))) fileGiven = true;
        a.replace(QLatin1String("%PORT%"), settings.portName());
        a.replace(QLatin1String("%FILE%"), nativeFile);
    }
    if (!fileGiven) args << nativeFile;
    // A true result means only that the command was started, not that anything printed.
    if (!launcher::start(program, args, reportFolder))
        return fail(QStringLiteral("A karakteres nyomtatás parancsa nem indítható el: %1").arg(program) + where);
    return true;
}

} // namespace listerv
