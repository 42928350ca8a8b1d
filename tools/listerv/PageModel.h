#pragma once
// The rendered report: pages of drawable elements in millimetres from the page's top left
// corner, filled while a data file is read, shown on screen, printed and exported. QtCore only.
//
// Fonts are kept once per document: an element holds the index of its font (name, style, pitch)
// in the document's font table, so a page of a hundred thousand texts does not copy a font name
// into each.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace listerv {

/// What an element draws.
enum ElemKind : std::int8_t {
    KindNone = -1,
    KindText = 2,
    KindLine = 3,       ///< from (x1, y1) to (x2, y2)
    KindRectangle = 4,  ///< outline
    KindPicture = 5,    ///< file name in the text, stretched into the box
    KindMarked = 6,     ///< a text that matched the last search, drawn in blue
};

/// Style bits of a font.
enum FontStyleBit : std::uint8_t { StyleBold = 1, StyleItalic = 2, StyleUnderline = 4 };

/// A font of the document's font table.
struct FontRef {
    QString name;               ///< at most 32 characters
    std::uint8_t style = 0;     ///< FontStyleBit set
    bool fixedPitch = false;    ///< the name contains "urier"
    int charset = 0;            ///< the layout's character set number (kept, not used for drawing)
    bool operator==(const FontRef&) const = default;
};

/// One drawable item. A new element has kind −1, zero coordinates, an empty text, size 0 and
/// alignment 'L'.
struct TElem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  ///< mm
    QString text;
    std::int32_t size = 0;       ///< points for texts; pen width for lines and rectangles
    std::uint16_t font = 0;      ///< index in TFtPreview::fonts()
    ElemKind kind = KindNone;
    char alignment = 'L';        ///< 'L', 'R' or 'C'
    bool wordWrap = false;
};

struct TPage {
    int number = 0;
    std::vector<TElem> elements;
};

/// What the document tells the window while it is being filled. Every member may be empty.
struct PreviewEvents {
    /// BeginDocument: the page image is cleared, the page field emptied, `status` shown.
    std::function<void()> cleared;
    /// The page field: current page number (1-based, 0 when none is shown) and page count.
    std::function<void(int current, int count)> pageField;
    /// The status field ("Feldolgozás...", "Feldolgozva.").
    std::function<void(const QString&)> status;
    /// A page (0-based) is to be shown (the first page as soon as the second begins, or at the end).
    std::function<void(int page)> showPage;
    /// Called after every element: the window handles its pending events here, so "&Bezárás"
    /// and scrolling work during a long rendering.
    std::function<void()> processEvents;
};

/// The document.
class TFtPreview {
public:
    TFtPreview();

    // ---- Filling (every Add and NewPage does nothing while the stop flag is set) ----
    /// Clears the pages and the font table, forgets the current page; "Feldolgozás...".
    void BeginDocument(const QString& file = {}, const QString& folder = {});
    /// Sorts the previous page's elements, appends a page; shows the first page when the
    /// show-early flag is set and the second page was just begun.
    void NewPage();
    void AddRectangle(double x1, double y1, double x2, double y2);
    void AddLine(double x1, double y1, double x2, double y2);
    /// A text with the current font; alignment 'L', 'R' or 'C'.
    void AddText(const QString& text, char alignment, bool wrap, double x1, double y1, double x2, double y2);
    /// Sorts the last page; "Feldolgozva."; shows the first page when none is shown.
    void EndDocument();

    /// The pen width of the next line or rectangle.
    void setPenWidth(int width) { penWidth_ = width; }
    int penWidth() const { return penWidth_; }
    /// The font of the next text: name (cut to 32 characters), size in points, style bits; the
    /// pitch is fixed when the name contains "urier".
    void setFont(const QString& name, int size, std::uint8_t style, int charset = 0);

    // ---- Reading ----
    const std::vector<TPage>& pages() const { return pages_; }
    std::vector<TPage>& pages() { return pages_; }
    int pageCount() const { return int(pages_.size()); }
    const std::vector<FontRef>& fonts() const { return fonts_; }
    const FontRef& font(const TElem& e) const { return fonts_[e.font]; }
    /// Index of the font in the table, added when new.
    std::uint16_t fontIndex(const FontRef& f);

    /// The page shown (0-based), −1 when none is.
    int currentPage = -1;
    /// Set by "&Bezárás": reading and adding stop.
    bool stop = false;
    /// Show the first page as soon as the second one begins.
    bool showEarly = false;
    PreviewEvents events;

    /// Stable exchange sort of a page's elements: y1 ascending, ties by x1 ascending.
    static void sortPage(TPage& page);

    /// Bytes held by the page model beyond the texts' characters (for the benchmark).
    qint64 bytesHeld() const;
    /// Number of elements on all pages.
    qint64 elementCount() const;

private:
    void add(TElem&& e);
    void closePage();
    void addShape(ElemKind kind, double x1, double y1, double x2, double y2);

    std::vector<TPage> pages_;
    std::vector<FontRef> fonts_;
    int penWidth_ = 1;
    std::uint16_t currentFont_ = 0;
    int currentSize_ = 10;
};

} // namespace listerv
