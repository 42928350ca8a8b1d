#pragma once
// The layout holder: the one object that keeps the loaded layout, the value table of a print run
// and the state of the page being drawn, and draws every page twice, onto the page recorder
// (QPicture pages, grouped into printer jobs) and into a PDF file.
//
// How a caller (the invoice print engine, its test page, the envelope) uses it:
//
//   LayoutHolder& h = ...;                       // lives for the program's run
//   h.setSettings(settings);                     // FASTPRINT, NEGYSZOGVONAL, FOLYTATSTR, print font
//   h.setFormatter([&](auto& v, auto& m) { return format(v, m, lookup); });   // Format of FIELDs
//   h.setDocumentSink([&](const RecordedDocument& d) { ...print d.pages... });
//   if (!h.load(path, fontScale, &err)) ...      // reload for every copy
//   h.setPaymentMethod(fizmod);                  // for @IFNOTKP
//   if (!h.startRun(pdfPath, &err)) ...          // clears the value table; "" = no PDF
//   h.set("SZLASZAM", "A000123"); ...            // header and closing values
//   for (each line) { h.set("CIKKSZ", ...); ...; h.drawItemBand(); }
//   h.ensureLines(1); h.drawClosingBand();
//   if (!h.endRun(&err)) ...                     // writes the PDF, hands over the last job
//
// Bands by section: 0 header (top of every page), 1 item band (once per drawItemBand, one below
// the other), 2 closing band (after the items), 3 footer (absolute positions, first page only;
// its smallest element top ends the item area of page 1, later pages end 50 units above the
// bottom of the paper). A page breaks when the next item band would start within 100 units of
// the item area's end; the note FOLYTATSTR is then written at the bottom of the page left.
// Pages break on the paper in force (RenderSettings::paperHeight, the printer's real paper),
// whether or not a PDF is written too: the PDF page is the paper at 0.31 points a unit (at least
// US Letter), so the PDF holds the pages exactly as printed, footer included.
//
// Printer jobs: the first page of every run is a job of its own (document 1), so that it can go
// to another printer (the preprinted cheque form of the postal cheque payment); the other pages
// form document 2. The sink receives each document when it is complete: document 1 when page 2
// opens (or at endRun for a one-page run), document 2 at endRun. A one-page run is one job, a
// three-page run two jobs (page 1, pages 2-3); the PDF always holds every page.
//
// Elements: TXT prints its text, FIELD prints formatter(Lookup(name), mask); an element named
// @UJLAP draws nothing and puts the band base and current y to the top of the page; a TXT named
// @IFNOTKP is skipped when the payment method is 1 (cash). LINE, BORDER and BMP as in
// RenderDraw.h. The name LAPSZAM looks up the page number right-aligned in 4 characters.
//
// Failures: a picture file that cannot be read stops the run: the drawing calls become no-ops,
// endRun() returns false with the message naming the file and writes no PDF. A PDF that cannot
// be created fails startRun().
#include "Layout.h"
#include "RenderDraw.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace render {

/// Settings of the program that shape the print.
struct RenderSettings {
    bool fastPrint = true;          ///< [PRNINI] FASTPRINT; the Qt recorder has one mode only
    bool lineBars = false;          ///< [PRNINI] NEGYSZOGVONAL: level/upright lines as filled bars
    QString continuation = QStringLiteral("Folytatás a köv. lapon"); ///< FOLYTATSTR
    double printFontFactor = 1.0;   ///< "Resize.ini" PrintFontSzorzo / 100
    int paperWidth = 2100;          ///< the paper in force (the printer's), in 0.1 mm
    int paperHeight = 2970;
    QString pictureFolder;          ///< where relative picture names (and the file name part of
                                    ///< Windows paths that do not exist here) are looked for
};

/// One printer job of recorded pages: document 1 is the first page of the run alone, document 2
/// the pages after it.
struct RecordedDocument {
    int number = 1;
    std::vector<Page> pages;
};

class LayoutHolder {
public:
    /// Formats a FIELD's looked-up value by its mask (the print engine installs Format with the
    /// holder's Lookup for template placeholders). The default prints the value unchanged.
    using Formatter = std::function<QString(const QString& value, const QString& mask)>;
    using DocumentSink = std::function<void(const RecordedDocument&)>;

    static constexpr int kMaxValues = 400;
    static constexpr int kMaxValueName = 20;
    static constexpr int kMaxValueText = 80;

    LayoutHolder();

    layout::Layout& layout() { return layout_; }
    const layout::Layout& layout() const { return layout_; }
    /// Loads a layout file (see LayoutReader.h): a missing file gives an empty layout.
    bool load(const QString& path, const layout::FontScale& scale, QString* error = nullptr);

    void setSettings(const RenderSettings& settings) { settings_ = settings; }
    const RenderSettings& settings() const { return settings_; }
    void setFormatter(Formatter formatter) { formatter_ = std::move(formatter); }
    void setDocumentSink(DocumentSink sink) { sink_ = std::move(sink); }
    /// The FIZMOD of the invoice being printed (1 = cash skips @IFNOTKP texts).
    void setPaymentMethod(int method) { paymentMethod_ = method; }

    /// Starts a document run: clears the value table, opens page 1 of the recorder and, unless
    /// `pdfPath` is empty, of the PDF. False, with a Hungarian message, when the PDF cannot be
    /// created.
    bool startRun(const QString& pdfPath, QString* error = nullptr);
    /// The first entry of `name` (cut to 20) gets `value` (cut to 80); a new name is appended,
    /// the 401st distinct name is dropped.
    void set(const QString& name, const QString& value);
    /// "LAPSZAM": the page number right-aligned in 4; else the value of `name` or a single blank.
    QString lookup(const QString& name) const;
    /// Draws the item band below the previous one, opening a new page when it would not fit.
    void drawItemBand();
    /// Opens a new page when `lines` text lines no longer fit above the bottom of the paper.
    void ensureLines(int lines);
    /// Draws the closing band after the items (on a new page when it does not fit).
    void drawClosingBand();
    /// Ends the run: hands the last recorder document to the sink and writes the PDF. False,
    /// with a Hungarian message, when the run failed or the PDF could not be written.
    bool endRun(QString* error = nullptr);

    /// Whether the last run was drawn whole: every one of its documents was handed to the sink
    /// (true also when only writing its PDF failed afterwards).
    bool runComplete() const { return complete_; }

    int pageCount() const { return pages_; }
    int documentNumber() const { return document_; }
    /// The recorder documents finished in the current run (also given to the sink).
    const std::vector<RecordedDocument>& documents() const { return documents_; }

private:
    void footerStep();
    void newPage();
    void drawBand(int section);
    void drawElement(const layout::Element& e);
    void breakPage();
    void finishDocument();
    const QImage* picture(const QString& file);

    layout::Layout layout_;
    RenderSettings settings_;
    Formatter formatter_;
    DocumentSink sink_;
    int paymentMethod_ = 0;

    std::vector<std::pair<QString, QString>> values_;
    QHash<QString, int> index_;

    DrawTargets targets_;
    bool running_ = false;
    bool footerDrawn_ = false;
    bool complete_ = false;
    QString failure_;
    int paper_ = 0;
    int pages_ = 0;
    int base_ = 0;
    int currentY_ = 0;
    int limit_ = 0;
    int document_ = 1;
    std::vector<RecordedDocument> documents_;
    QHash<QString, QImage> pictures_;
    /// Fonts and metrics of the texts drawn in this run, by element, with the element font they
    /// were made for (an element changed in place since gets new ones).
    struct CachedStyle {
        QString fontName;
        std::uint8_t fontStyle = 0;
        std::uint8_t fontSize = 0;
        TextStyle style;
    };
    QHash<const layout::Element*, CachedStyle> styles_;
};

} // namespace render
