#pragma once
// The in-memory model of an invoice or envelope layout file (".frm"): up to 51 sections, each an
// ordered list of positioned elements (fixed texts, data fields, lines, frames, pictures).
//
// Coordinates are integers in tenths of a millimetre, origin at the top left corner of the
// printable page, y growing downwards (an A4 portrait page is 2100 x 2970 units).
//
// Section roles for invoices and envelopes, by position: 0 page header band, 1 item (line) band,
// 2 closing band, 3 first-page footer band (elements at absolute page positions).
//
// Order of elements: a section's list is in drawing order, which is the REVERSE of the order in
// the file (the reader puts every element it reads first in its list, and the renderer draws the
// list from the front). The writer writes the list back to front, so reading a written file gives
// the same list again.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace layout {

/// Most sections a layout can hold; sections past the file's last one are empty.
inline constexpr int kMaxSections = 51;
/// Longest kept texts; longer values are cut when read.
inline constexpr int kMaxFontName = 30;
inline constexpr int kMaxName = 20;
inline constexpr int kMaxText = 250;
/// Bounds of coordinates, pen widths and corner values as read, far beyond any paper, so that
/// no sum the renderer makes of them (band base + top + pen width, ...) can overflow.
inline constexpr int kMaxCoordinate = 100000;
/// Most overprints of a picture (its `round` value): each copy is drawn once more.
inline constexpr int kMaxOverprint = 20;
/// Largest layout file read; real layouts are a few tens of kilobytes.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

/// Names with a meaning of their own in any element (see the renderer).
inline constexpr const char* kNewPageName = "@UJLAP";    ///< band base and current y go to 0
inline constexpr const char* kIfNotCashName = "@IFNOTKP"; ///< TXT skipped for payment method 1

enum class Kind : std::uint8_t { Text = 1, Field = 2, Line = 3, Border = 4, Bitmap = 5 };

/// Style bits of `Element::style`.
enum StyleBit : std::uint8_t { Bold = 1, Italic = 2, Underline = 4 };

/// One positioned element of a section.
struct Element {
    int order = 0;                 ///< creation order (designer bookkeeping), not stored in the file
    Kind kind = Kind::Text;
    int left = 0, top = 0, right = 0, bottom = 0; ///< bounding box in 0.1 mm
    int round = 0;                 ///< BORDER: corner value (not drawn); BMP: number of overprints
    int size = 0;                  ///< LINE, BORDER: pen width in 0.1 mm; TXT, FIELD: the font size
    QString fontName;              ///< TXT, FIELD (at most 30 characters)
    std::uint8_t fontSize = 0;     ///< internal font size (file size converted by FontScale)
    std::uint8_t style = 0;        ///< StyleBit set
    std::uint8_t charset = 1;      ///< font character set; the renderer uses the default one
    QString name;                  ///< FIELD: value-table name; BMP: file name cut to 20; or @UJLAP...
    QString text;                  ///< TXT: printed text; FIELD: format mask; BMP: picture file

    /// Equal in everything but the creation order (which a file does not keep).
    bool operator==(const Element& o) const {
        return kind == o.kind && left == o.left && top == o.top && right == o.right && bottom == o.bottom &&
               round == o.round && size == o.size && fontName == o.fontName && fontSize == o.fontSize &&
               style == o.style && charset == o.charset && name == o.name && text == o.text;
    }
};

struct Section {
    QString name;
    std::vector<Element> elements; ///< drawing order (reverse file order)

    bool operator==(const Section&) const = default;
};

/// Conversion between the `size` of a `font` tag in the file and the internal font size:
/// internal = (file + addend) div divisor; file = internal * divisor - addend. The program's
/// values come from "Resize.ini" [LAYOUT] fontOszto and fontNovelo (addend used only when the
/// divisor is 1).
struct FontScale {
    int divisor = 2;
    int addend = 0;

    int toInternal(int fileSize) const;
    int toFile(int internalSize) const;
};

/// A loaded layout: the document's name and count as read (informational), and its sections.
struct Layout {
    QString documentName;
    int sectionCount = 0;          ///< the DOCU `sections` attribute as read
    std::vector<Section> sections; ///< at most kMaxSections
    bool modified = false;         ///< set by designer edits, cleared by a save
    /// What the reader had to skip or mend in a damaged file, one Hungarian line each
    /// ("12. sor: ..."); empty for a sound file. Callers show it to the user.
    QStringList readWarnings;

    /// Section `index`, or an empty section when the layout has fewer.
    const Section& section(int index) const;
    /// Removes every section (a freshly loaded layout starts from this).
    void clear();
    /// Every element of every section, for scans by name.
    template <typename F> void forEachElement(F&& f) {
        for (auto& s : sections)
            for (auto& e : s.elements) f(e);
    }
    template <typename F> void forEachElement(F&& f) const {
        for (const auto& s : sections)
            for (const auto& e : s.elements) f(e);
    }

    bool operator==(const Layout& o) const { return documentName == o.documentName && sections == o.sections; }
};

} // namespace layout
