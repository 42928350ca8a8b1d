#pragma once
// Drawing layout elements onto the two targets of a print run at once:
//
// - the page recorder: one QPicture per page, drawn in layout units (0.1 mm, origin at the top
//   left of the paper, no transform). To print or show a page, play the picture onto a painter
//   scaled by (device dots per 0.1 mm), for a QPrinter `painter.scale(dpi / 254.0, dpi / 254.0)`;
//   pages are grouped into documents (printer jobs), see RenderHolder.h.
// - the PDF: drawn through QPdfWriter at 72 dpi, so that one device unit is a point; layout units
//   become points by the factor 0.31. Its page is the paper at that factor, at least US Letter
//   (612 x 792 points), so everything on the paper lies on the PDF page.
//
// Fonts. Recorder: the element's font at Round(internal size x print factor x 6.4) points of the
// legacy canvas, i.e. 4/3 of that in 0.1 mm as Qt pixel size. PDF: Round(internal size x print
// factor x 2.5) points in the base font chosen by the font name (HELVET -> Helvetica, COURIER ->
// Courier, any other Times; bold -> Bold, underline -> Oblique/Italic, italic alone no change).
// The base fonts and the Windows font names (Arial, Times New Roman, Courier New) are drawn with
// the installed metric-compatible TrueType families (Liberation Sans/Serif/Mono), or DejaVu
// Sans/Serif/Sans Mono when Liberation is missing; Qt embeds their subsets into the PDF, so every
// Hungarian letter (ő ű Ő Ű) prints and can be copied out of the file.
#include "Layout.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPdfWriter;
class QSaveFile;

namespace render {

inline constexpr double kPdfFactor = 0.31;
inline constexpr int kUnitsPerInch = 254; ///< layout units (0.1 mm) per inch

enum class BaseFont { Times, Helvetica, Courier };

/// The PDF base font of a layout font name (upper-cased: HELVET, COURIER, else Times).
BaseFont baseFontOf(const QString& fontName);
/// The installed family that draws a base font (Liberation when installed, else DejaVu).
QString familyOf(BaseFont base);
/// The PDF font of an element font, `points` large (pixel size at 72 dpi).
QFont pdfFont(const QString& fontName, std::uint8_t style, int points);
/// The recorder font of a TXT or FIELD element, in 0.1 mm pixel size.
QFont recorderFont(const QString& fontName, std::uint8_t style, int internalSize, double printFontFactor);

/// The fonts of a TXT or FIELD element on both targets with the recorder metrics the drawing needs,
/// worked out once per element and run (see DrawTargets::textStyle).
struct TextStyle {
    QFont recorder;
    QFont pdf;
    int ascent = 0;       ///< recorder ascent, layout units
    int height = 0;       ///< recorder height, layout units
    qreal pdfAscent = 0;  ///< ascent of the PDF font on the PDF page, points
};

/// Round half to even, as the print code rounds everywhere.
int roundEven(double v);

/// The recorder's drawing of each kind, onto any painter in layout units (0.1 mm): a text with
/// its top left corner at (x, y); a line (a filled bar when `bars` and it is level or upright);
/// a frame; a picture stretched into its box `copies` times, one unit further each time.
void recorderText(QPainter& p, int x, int y, const QString& text, const QFont& font);
void recorderLine(QPainter& p, int left, int top, int right, int bottom, int width, bool bars);
void recorderBorder(QPainter& p, int left, int top, int right, int bottom, int width);
void recorderPicture(QPainter& p, const QImage& image, int left, int top, int right, int bottom, int copies);
/// One element as the recorder prints it, at its own position (no band base): TXT and FIELD show
/// `text` in the element's font scaled by `fontFactor`; a picture that is missing draws nothing.
/// The layout designer shows its boxes with it.
void paintElement(QPainter& p, const layout::Element& e, const QString& text, double fontFactor, bool lineBars,
                  const QImage* picture);

/// One recorded page.
using Page = std::shared_ptr<QPicture>;

/// The recorder and the PDF writer of one run, drawn together. Not copyable.
class DrawTargets {
public:
    DrawTargets();
    ~DrawTargets();
    DrawTargets(const DrawTargets&) = delete;
    DrawTargets& operator=(const DrawTargets&) = delete;

    /// Opens the first page of both targets. With an empty `pdfPath` no PDF is drawn. The PDF is
    /// written into a temporary file renamed into place by end(), so a broken run leaves no PDF
    /// that looks finished. False, with a Hungarian message, when the PDF cannot be started.
    bool begin(const QString& pdfPath, QSize paper, QString* error);
    /// The PDF page of a paper (layout units), in points.
    static QSizeF pdfPageSize(QSize paper);
    /// Ends the current recorder page and gives back the pages recorded since the last call.
    std::vector<Page> takeRecorderDocument();
    /// A new recorder page (the first after takeRecorderDocument() opens a new document).
    void newRecorderPage();
    void newPdfPage();
    /// Finishes both targets; the PDF file replaces any old file of its name. False, with a
    /// Hungarian message, when the PDF could not be written (no file is then left behind).
    bool end(QString* error);
    /// Drops the run: the PDF is not written.
    void abandon();
    bool pdfOpen() const { return pdfPainter_ != nullptr; }

    /// Draws a text with its top left corner at (x, y) in layout units on the recorder and at
    /// (Round(x * 0.31) + 5, Round(y * 0.31) + 5) points in the PDF. Returns the recorder's
    /// height of "My" in the font, in layout units.
    int text(int x, int y, const QString& text, const QFont& recorder, const QFont& pdf);
    /// The same with the fonts and metrics worked out beforehand by textStyle().
    int text(int x, int y, const QString& text, const TextStyle& style);
    /// The fonts and metrics of an element's font for text(); the PDF ascent is that of the PDF
    /// page of this run (0 without a PDF).
    TextStyle textStyle(const QFont& recorder, const QFont& pdf) const;
    /// The continuation note: recorder (1000, y), PDF Times 14 pt at (300, y * 0.31).
    void continuation(int y, const QString& text);
    /// LINE: pen of `width` units, or a filled bar when `bars` and the line is level or upright.
    void line(int left, int top, int right, int bottom, int width, bool bars);
    void border(int left, int top, int right, int bottom, int width);
    /// A picture stretched into the box, `copies` times one unit further right and down.
    void picture(const QImage& image, int left, int top, int right, int bottom, int copies);
    /// The height of "Hy" in the font last used on the recorder, in layout units.
    int lineHeight() const;

private:
    void openRecorderPage();
    void closeRecorderPage();

    std::vector<Page> pages_;
    Page current_;
    std::unique_ptr<QPainter> recPainter_;
    std::unique_ptr<QSaveFile> pdfFile_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> pdfPainter_;
    int lastHeight_ = 0; ///< recorder height of the font last used
};

} // namespace render
