/*
 * Keeps two printers, one per setting, and moves their options between memory and a "Key=Value"
 * file. restore() turns the file's bytes into Options through parse() and copies only the options
 * found onto the printer with apply(); save() writes every option back through serialise().
 * runSetupDialog() restores, lets the user edit the printer and saves. printOn() draws recorded
 * pages at true size, printPages() wraps it with a forced single copy, and PrintSession gathers
 * the pages sent to each output file so that every job rewrites that file in full.
 */
#include "PrinterSetups.h"

#include "ProgramFolder.h"
#include "Prompt.h"
#include "RenderDraw.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace printersetup {

// The file: a first line naming the format, then "Key=Value" lines (UTF-8). Every key is
// optional except the format line; an unknown key is skipped so that a later version can add
// some, a known key with a value that cannot be read makes the whole file invalid.
//
//   [BilvoraPrinterSetup 1]
//   Printer=HP_LaserJet            (empty for a printer that writes into a file)
//   OutputFile=/home/u/szamla.pdf  (only for a printer that writes into a file)
//   Paper=A5                       (the page size's key; a size of its own: Paper=Custom)
//   PaperWidth=148.0               (millimetres, read with Paper=Custom)
//   PaperHeight=210.0
//   Orientation=Landscape          (Portrait / Landscape)
//   Copies=2
//   Duplex=None                    (None / Auto / LongSide / ShortSide)
//   Color=Color                    (Color / Grayscale)
//   Resolution=600
//   Margins=10,10,10,10            (left, top, right, bottom in millimetres)
//   FullPage=0

namespace {

// Must be the whole first line, apart from surrounding whitespace; parse() rejects the file
// otherwise, and serialise() always writes it first.
const QByteArray kHeader = QByteArrayLiteral("[BilvoraPrinterSetup 1]");

// An empty optional or string means the key was absent from the file; apply() then leaves that
// printer option as it is.
struct Options {
    QString printer;
    QString outputFile;
    std::optional<QPageSize> paper;
    std::optional<QPageLayout::Orientation> orientation;
    std::optional<int> copies;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> color;
    std::optional<int> resolution;
    std::optional<QMarginsF> margins;
    std::optional<bool> fullPage;
};

// Slot 0 is the cheque printer and slot 1 the plain one. Both start null and are created on first
// use by printer().
std::array<QPrinter*, 2>& printers() {
    static std::array<QPrinter*, 2> p{nullptr, nullptr};
    return p;
}

// Any value other than Cheque, unknown ones included, selects the plain-paper slot, as fileName()
// does.
int indexOf(int setting) { return setting == Cheque ? 0 : 1; }

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// serialise() and parse() both use these names, so a written duplex mode reads back as the same
// mode. DuplexNone, and any value not listed, gives "None".
const char* duplexName(QPrinter::DuplexMode m) {
    switch (m) {
    case QPrinter::DuplexAuto: return "Auto";
    case QPrinter::DuplexLongSide: return "LongSide";
    case QPrinter::DuplexShortSide: return "ShortSide";
    case QPrinter::DuplexNone: break;
    }
    return "None";
}

// Searches every standard size id for one whose key matches, e.g. "A5" gives the A5 size. Custom
// is skipped because a custom size is stored as Paper=Custom with its millimetres, and an unknown
// key yields nullopt, which makes the whole file invalid.
std::optional<QPageSize> pageSizeOf(const QString& key) {
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto p = static_cast<QPageSize::PageSizeId>(id);
        if (p != QPageSize::Custom && QPageSize::key(p) == key) return QPageSize(p);
    }
    return std::nullopt;
}

QString number(double v) { return QString::number(v, 'f', 2); }

// Writes every key, not only changed ones. A printer in PDF format counts as one that writes into
// a file, so its Printer value is empty and its path goes into OutputFile.
QByteArray serialise(const QPrinter& p) {
    QStringList lines;
    lines << QString::fromLatin1(kHeader);
    const bool toFile = p.outputFormat() == QPrinter::PdfFormat;
    lines << QStringLiteral("Printer=") + (toFile ? QString() : p.printerName());
    if (toFile) lines << QStringLiteral("OutputFile=") + p.outputFileName();
    const QPageLayout layout = p.pageLayout();
    const QPageSize size = layout.pageSize();
    // A custom size cannot be found again by key, so its width and height are stored in
    // millimetres instead.
    if (size.id() == QPageSize::Custom) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        lines << QStringLiteral("Paper=Custom") << QStringLiteral("PaperWidth=") + number(mm.width())
              << QStringLiteral("PaperHeight=") + number(mm.height());
    } else {
        lines << QStringLiteral("Paper=") + size.key();
    }
    lines << QStringLiteral("Orientation=") +
                 (layout.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
    lines << QStringLiteral("Copies=") + QString::number(p.copyCount());
    lines << QStringLiteral("Duplex=") + QString::fromLatin1(duplexName(p.duplex()));
    lines << QStringLiteral("Color=") + (p.colorMode() == QPrinter::GrayScale ? QStringLiteral("Grayscale") : QStringLiteral("Color"));
    lines << QStringLiteral("Resolution=") + QString::number(p.resolution());
    // Margins are taken in millimetres whatever unit the layout itself uses, to match what apply()
    // sets back.
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    lines << QStringLiteral("Margins=") + number(m.left()) + QLatin1Char(',') + number(m.top()) + QLatin1Char(',') +
                 number(m.right()) + QLatin1Char(',') + number(m.bottom());
    lines << QStringLiteral("FullPage=") + (p.fullPage() ? QStringLiteral("1") : QStringLiteral("0"));
    // The trailing newline ends the last line, and the empty piece this leaves after splitting is
    // skipped by parse().
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

/// Reads the file's text; nullopt when a line cannot be read (the file is then not used at all).
std::optional<Options> parse(const QByteArray& bytes) {
    // A trailing '\r' from Windows line ends is removed by trimmed(). Empty input still gives one
    // empty piece, which fails the header check.
    QList<QByteArray> raw = bytes.split('\n');
    if (raw.isEmpty() || raw.first().trimmed() != kHeader) return std::nullopt;
    QHash<QString, QString> values;
    // When a key appears twice, insert() keeps the later value.
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QString line = QString::fromUtf8(raw[i]).trimmed();
        if (line.isEmpty()) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' (-1) or with an empty key (0) makes the whole file invalid. An empty
        // value after '=' is still accepted here.
        if (eq <= 0) return std::nullopt;
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    Options o;
    o.printer = values.value(QStringLiteral("Printer"));
    o.outputFile = values.value(QStringLiteral("OutputFile"));
    // Collects every failure so that a single nullopt is returned at the end. No Options are
    // returned partly filled.
    bool ok = true;
    // An absent key leaves the option unset. A present key must be a whole number in 1..max, so
    // "Copies=0" or "Copies=1000" rejects the file.
    auto positive = [&](const QString& key, std::optional<int>& out, int max) {
        if (!values.contains(key)) return;
        bool good = false;
        const int v = values.value(key).toInt(&good);
        if (!good || v < 1 || v > max) ok = false;
        else out = v;
    };
    // Any text that is not a number in 0..5000 clears ok. An absent key arrives here as an empty
    // string and fails too.
    auto millimetres = [&](const QString& text, double& out) {
        bool good = false;
        out = text.toDouble(&good);
        if (!good || out < 0 || out > 5000) ok = false;
    };

    if (values.contains(QStringLiteral("Paper"))) {
        const QString key = values.value(QStringLiteral("Paper"));
        // Both sides must read and be above zero, so "Paper=Custom" without PaperWidth, or with
        // PaperWidth=0, rejects the file.
        if (key == QLatin1String("Custom")) {
            double w = 0, h = 0;
            millimetres(values.value(QStringLiteral("PaperWidth")), w);
            millimetres(values.value(QStringLiteral("PaperHeight")), h);
            if (ok && w > 0 && h > 0) o.paper = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
            else ok = false;
        } else {
            o.paper = pageSizeOf(key);
            if (!o.paper) ok = false;
        }
    }
    if (values.contains(QStringLiteral("Orientation"))) {
        const QString v = values.value(QStringLiteral("Orientation"));
        if (v == QLatin1String("Portrait")) o.orientation = QPageLayout::Portrait;
        else if (v == QLatin1String("Landscape")) o.orientation = QPageLayout::Landscape;
        else ok = false;
    }
    positive(QStringLiteral("Copies"), o.copies, 999);
    if (values.contains(QStringLiteral("Duplex"))) {
        const QString v = values.value(QStringLiteral("Duplex"));
        bool found = false;
        // Compares the value with the name of each of the four modes. A value matching none of
        // them, such as "duplex" in the wrong case, leaves found false.
        for (auto m : {QPrinter::DuplexNone, QPrinter::DuplexAuto, QPrinter::DuplexLongSide, QPrinter::DuplexShortSide})
            if (v == QLatin1String(duplexName(m))) {
                o.duplex = m;
                found = true;
            }
        if (!found) ok = false;
    }
    if (values.contains(QStringLiteral("Color"))) {
        const QString v = values.value(QStringLiteral("Color"));
        if (v == QLatin1String("Color")) o.color = QPrinter::Color;
        else if (v == QLatin1String("Grayscale")) o.color = QPrinter::GrayScale;
        else ok = false;
    }
    positive(QStringLiteral("Resolution"), o.resolution, 9600);
    if (values.contains(QStringLiteral("Margins"))) {
        // Needs exactly four parts, so "10,10,10" is rejected.
        const QStringList parts = values.value(QStringLiteral("Margins")).split(QLatin1Char(','));
        if (parts.size() != 4) {
            ok = false;
        } else {
            double m[4] = {};
            for (int i = 0; i < 4; ++i) millimetres(parts[i].trimmed(), m[i]);
            // ok may already be false from an earlier key. The margins are then left unset, and
            // the whole file is rejected anyway.
            if (ok) o.margins = QMarginsF(m[0], m[1], m[2], m[3]);
        }
    }
    if (values.contains(QStringLiteral("FullPage"))) {
        const QString v = values.value(QStringLiteral("FullPage"));
        // Only "1" and "0" are accepted; "true" rejects the file.
        if (v == QLatin1String("1")) o.fullPage = true;
        else if (v == QLatin1String("0")) o.fullPage = false;
        else ok = false;
    }
    if (!ok) return std::nullopt;
    return o;
}

// A non-empty OutputFile takes priority over Printer, so that setup prints into the file whatever
// printer name was saved.
void apply(QPrinter& p, const Options& o) {
    // The printer first: choosing another printer sets up its engine anew.
    if (!o.outputFile.isEmpty()) {
        p.setPrinterName(QString());
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(o.outputFile);
    } else {
        const QStringList available = QPrinterInfo::availablePrinterNames();
        QString name = o.printer;
        // A printer removed since the setup was saved: the system's default one prints instead
        // (with none at all, printing reports that there is no printer).
        if (name.isEmpty() || !available.contains(name)) name = QPrinterInfo::defaultPrinterName();
        // Any output file left from an earlier setup is dropped before switching to a real
        // printer.
        p.setOutputFileName(QString());
        if (!name.isEmpty()) {
            p.setOutputFormat(QPrinter::NativeFormat);
            p.setPrinterName(name);
        } else {
            // No printer is saved, installed or set as the system default. The printer name is
            // left empty and the output format is not changed.
            p.setPrinterName(QString());
        }
    }
    // Each option present in the file overrides the printer's current value. Each absent one keeps
    // whatever the printer had, e.g. from an earlier restore or dialog.
    if (o.paper) p.setPageSize(*o.paper);
    if (o.orientation) p.setPageOrientation(*o.orientation);
    if (o.fullPage) p.setFullPage(*o.fullPage);
    if (o.margins) p.setPageMargins(*o.margins, QPageLayout::Millimeter);
    if (o.copies) p.setCopyCount(*o.copies);
    if (o.duplex) p.setDuplex(*o.duplex);
    if (o.color) p.setColorMode(*o.color);
    if (o.resolution) p.setResolution(*o.resolution);
}

// Any setting other than Cheque uses the second file, which matches indexOf().
QString fileName(int setting) {
    return setting == Cheque ? QStringLiteral("PrinterSetup1.cfg") : QStringLiteral("PrinterSetup2.cfg");
}

} // namespace

QString filePath(int setting) { return QDir(programFolder()).filePath(fileName(setting)); }

// Each printer is created once, in high-resolution mode, and the same object is returned
// afterwards. Its settings are therefore shared by the setup dialog, the print functions and every
// caller holding the reference.
QPrinter& printer(int setting) {
    auto& all = printers();
    QPrinter*& p = all[indexOf(setting)];
    if (!p) {
        // The clean-up is registered only when the first of the two printers is created, and only
        // while an application object exists. This registers it at most once.
        if (all[0] == nullptr && all[1] == nullptr && QCoreApplication::instance())
            qAddPostRoutine([] {
                for (QPrinter*& each : printers()) {
                    delete each;
                    each = nullptr;
                }
            });
        p = new QPrinter(QPrinter::HighResolution);
    }
    return *p;
}

// For a file printer this gives the file path with the platform's separators, or an empty string
// when no file is set.
QString printerName(int setting) {
    const QPrinter& p = printer(setting);
    if (p.outputFormat() == QPrinter::PdfFormat)
        return p.outputFileName().isEmpty() ? QString() : QDir::toNativeSeparators(p.outputFileName());
    return p.printerName();
}

// Errors are not collected here. A setup whose file cannot be read or parsed keeps its printer
// exactly as it was.
void loadAll() {
    for (int setting : {Cheque, Plain}) restore(setting);
}

// A missing file counts as success and changes nothing. apply() only runs after the whole file has
// parsed, so a bad file never changes the printer halfway.
bool restore(int setting, QString* error) {
    const QString path = filePath(setting);
    QFile file(path);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("A nyomtató beállítás nem olvasható: \"") + QDir::toNativeSeparators(path) +
                            QStringLiteral("\" (") + file.errorString() + QStringLiteral(")"));
        return false;
    }
    const std::optional<Options> options = parse(file.readAll());
    if (!options) {
        setError(error, QStringLiteral("A nyomtató beállítás állománya hibás, a beállítás nem változott: \"") +
                            QDir::toNativeSeparators(path) + QStringLiteral("\""));
        return false;
    }
    // printer() creates the printer here when it does not exist yet.
    apply(printer(setting), *options);
    return true;
}

bool save(int setting, QString* error) {
    const QString path = filePath(setting);
    QSaveFile file(path); // a temporary file renamed over the old one by commit()
    // The conditions short-circuit, so the first failing step is reported with its errorString().
    // Before commit() succeeds, the old file is left unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(serialise(printer(setting))) < 0 || !file.commit()) {
        setError(error, QStringLiteral("A nyomtató beállítás nem menthető: \"") + QDir::toNativeSeparators(path) +
                            QStringLiteral("\" (") + file.errorString() + QStringLiteral(")"));
        return false;
    }
    return true;
}

// The setup is restored first so that the dialog opens on the saved file's options. If restoring
// fails, the error is shown and the dialog opens on the printer as it currently is.
bool runSetupDialog(QWidget* parent, int setting) {
    QString error;
    if (!restore(setting, &error)) prompt::error(QStringLiteral("HIBA!"), error);
    QPrintDialog dialog(&printer(setting), parent);
    dialog.setWindowTitle(setting == Cheque ? QStringLiteral("Csekkes első oldal nyomtató")
                                            : QStringLiteral("Sima papiros nyomtató"));
    // Only the printer and its options are set up here; what to print is chosen elsewhere.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Selection, page range and current page are switched off because every print sends whole
    // recorded documents.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog has already changed the printer in memory. When saving fails, that choice stays
    // in use for this run but is not in the file.
    if (!save(setting, &error)) {
        prompt::error(QStringLiteral("HIBA!"), error);
        return false;
    }
    return true;
}

// A PDF-format printer with no file name is how apply() and the dialog leave a setup with no
// printer, so it is reported as not set up. A native printer must also be valid. Any other state
// passes.
bool printerReady(int setting, QString* error) {
    QPrinter& p = printer(setting);
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty()) {
        setError(error, QStringLiteral("Nincs beállított nyomtató. Válasszon nyomtatót a Szerviz menü \"") +
                            (setting == Cheque ? QStringLiteral("Csekkes első oldal nyomtató")
                                               : QStringLiteral("Sima papiros nyomtató")) +
                            QStringLiteral("\" pontjában."));
        return false;
    }
    if (p.outputFormat() == QPrinter::NativeFormat && !p.isValid()) {
        setError(error, QStringLiteral("A nyomtató nem érhető el: \"") + p.printerName() + QStringLiteral("\""));
        return false;
    }
    return true;
}

// Uses the full paper rectangle with orientation applied, in millimetres times ten and rounded. A4
// portrait gives 2100×2970; landscape gives 2970×2100.
QSize paperSize(int setting) {
    const QSizeF mm = printer(setting).pageLayout().fullRect(QPageLayout::Millimeter).size();
    return QSize(qRound(mm.width() * 10), qRound(mm.height() * 10));
}

namespace {

/// The pages as one job of one copy: the copies a setup was saved with would repeat counted
/// copies (the original among them) without the counter knowing.
bool printPages(const std::vector<render::Page>& pages, int setting, QString* error) {
    // An empty list succeeds without checking the printer, so no error appears for a document with
    // no pages.
    if (pages.empty()) return true;
    if (!printerReady(setting, error)) return false;
    QPrinter& p = printer(setting);
    // The destructor puts back the saved copy count on every return, failure included. A setup
    // saved with 2 copies prints one copy here and still holds 2 afterwards.
    struct OneCopy {
        QPrinter& p;
        int saved;
        ~OneCopy() { p.setCopyCount(saved); }
    } oneCopy{p, p.copyCount()};
    p.setCopyCount(1);
    return printOn(p, pages, error);
}

} // namespace

// The file path or printer name is worked out once, only for use in the error messages.
bool printOn(QPrinter& p, const std::vector<render::Page>& pages, QString* error) {
    const QString name = p.outputFormat() == QPrinter::PdfFormat ? QDir::toNativeSeparators(p.outputFileName())
                                                                 : p.printerName();
    QPainter painter;
    // When begin() fails, no page has been started and nothing is printed.
    if (!painter.begin(&p)) {
        setError(error, QStringLiteral("A nyomtatás nem indítható a(z) \"") + name + QStringLiteral("\" nyomtatón."));
        return false;
    }
    // The pages are drawn from the top left of the paper; the painter starts at the printable
    // area unless the printer prints on the full page.
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    const QRectF page = p.pageRect(QPrinter::DevicePixel);
    // The number of device pixels per layout unit. At 600 dpi this is 600 / kUnitsPerInch.
    const double scale = p.resolution() / double(render::kUnitsPerInch);
    bool first = true;
    for (const render::Page& picture : pages) {
        // A new page is started before every page except the first. If that fails, the painter is
        // ended so the device is released before the error is returned.
        if (!first && !p.newPage()) {
            painter.end();
            setError(error, QStringLiteral("A nyomtatás megszakadt a(z) \"") + name + QStringLiteral("\" nyomtatón."));
            return false;
        }
        first = false;
        // save() and restore() keep each page's translate and scale from adding onto the next
        // page's.
        painter.save();
        // Moves the origin from the printable area back to the paper corner. If the page rectangle
        // starts at (118,118) and the paper at (0,0), the shift is (-118,-118); with full-page
        // printing the two match and the shift is zero.
        painter.translate(paper.left() - page.left(), paper.top() - page.top());
        // A null page still takes up a sheet; it is simply left blank.
        if (picture) {
            // Playing a picture scales it by the device's resolution over the picture's own,
            // which is taken back here so that one unit stays 0.1 mm.
            painter.scale(scale * picture->logicalDpiX() / p.logicalDpiX(),
                          scale * picture->logicalDpiY() / p.logicalDpiY());
            painter.drawPicture(0, 0, *picture);
        }
        painter.restore();
    }
    // end() finishes the job. Its failure is reported separately from a failure to start.
    if (!painter.end()) {
        setError(error, QStringLiteral("A nyomtatás nem fejeződött be a(z) \"") + name + QStringLiteral("\" nyomtatón."));
        return false;
    }
    return true;
}

bool printDocument(const render::RecordedDocument& document, int setting, QString* error) {
    return printPages(document.pages, setting, error);
}

// An empty document adds nothing to the session and prints nothing. A real printer, or a PDF
// printer with no file, prints each document as its own job.
bool PrintSession::print(const render::RecordedDocument& document, int setting, QString* error) {
    if (document.pages.empty()) return true;
    const QPrinter& p = printer(setting);
    if (p.outputFormat() != QPrinter::PdfFormat || p.outputFileName().isEmpty())
        return printPages(document.pages, setting, error);
    // Keyed by absolute path, so two spellings of the same file share one page list. operator[]
    // creates an empty list the first time a file is used.
    std::vector<render::Page>& pages = filePages_[QFileInfo(p.outputFileName()).absoluteFilePath()];
    const std::size_t before = pages.size();
    // The file is rewritten with all its pages. A first document of 2 pages writes 2, and a second
    // of 3 pages then writes all 5.
    pages.insert(pages.end(), document.pages.begin(), document.pages.end());
    if (printPages(pages, setting, error)) return true;
    // On failure the pages just added are dropped again, so a retry does not repeat them and
    // earlier documents stay as they were.
    pages.resize(before);
    return false;
}

} // namespace printersetup
