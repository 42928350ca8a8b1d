#pragma once
// The layout designer's model: the sections of a layout as bands on the screen, their elements as
// boxes in screen pixels (one pixel is 2 layout units), and the edits the designer makes.
//
// The designer keeps every element as the layout file holds it (layout::Element, 0.1 mm) and
// derives the pixel box from it; mouse moves and resizes change the units by twice the pixels
// moved. An element that was not touched is therefore written back exactly as it was read (odd
// coordinates, BORDER frames, overprint counts and special names such as @UJLAP included), so a
// layout saved without changes prints the same as before.
#include "DesignGeometry.h"
#include "Layout.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace design {

inline constexpr int kMaxSections = 10;          ///< bands the user can have (inserted ones)
inline constexpr int kMaxElements = 300;         ///< elements the user can place in one band
inline constexpr int kReadWidth = 1000;          ///< band width of sections read from a file
inline constexpr int kNewWidth = 645;            ///< band width of sections the user inserts
inline constexpr int kTopMargin = designer::kTopMargin; ///< pixels above the first band
inline constexpr int kEdgeZone = 6;              ///< pixels of an edge that resize instead of move
inline constexpr int kMinSize = designer::kMinSize; ///< smallest box side a drag leaves
inline constexpr int kMinBandHeight = 6;
inline constexpr int kMaxMask = 100;             ///< longest data field mask written
/// A band named "LAB" (the first-page footer) holds absolute positions near the bottom of the
/// page: it is shown this many layout units higher, so that its elements stand in its band.
inline constexpr int kFooterShift = 700;
inline constexpr const char* kFooterName = "LAB";

/// Field names offered in the data field dialog.
QStringList fieldNameList();

using designer::Grip;

struct DesignElement {
    layout::Element e;
    bool selected = false;
    bool frame = false;     ///< screen-only frame of the box (pictures)
    int frameWidth = 1;

    /// The box in pixels relative to its band; a line 0 wide or high is 2 pixels there.
    QRect box() const;
    /// Line direction: 0 from top left to bottom right, 1 from top right to bottom left.
    int direction() const;
    /// The caption shown and edited: TXT the text, FIELD "[" + name + "]" + mask, BMP the file.
    QString caption() const;
    void setCaption(const QString& caption);
    /// Line thickness in pixels (pen width / 2).
    int thickness() const { return e.size / 2; }
    /// A thin line is always moved, never resized.
    bool thinLine() const;

    /// Moves the box by pixels (units by twice that), keeping its size exactly.
    void moveBy(int dx, int dy);
    /// Moves one edge by `delta` pixels; refused (false) when a side would fall below kMinSize.
    bool dragEdge(Grip grip, int delta);
    /// Sets the box from pixels (the property dialogs): TXT, FIELD, BMP as left, top, right,
    /// bottom x 2; a LINE 2 pixels wide or high becomes 0 wide or high, and direction 1 puts
    /// the larger x in `left`. `direction` is used for lines only.
    void setBox(const QRect& pixels, int direction = 0);
};

struct DesignSection {
    QString name;
    int height = 10;        ///< pixels
    int width = kReadWidth; ///< pixels
    bool frame = false;     ///< screen only
    int frameWidth = 1;
    int minFree = 0;        ///< mm, screen only
    std::vector<DesignElement> elements; ///< drawing order of the layout (reverse file order)

    /// Pixels the elements are shown higher than their boxes say (kFooterShift / 2 for "LAB",
    /// else 0); only the screen shifts, the elements keep their positions.
    int displayShift() const;
    /// Grows the band so that every element fits as shown (never shrinks it).
    void fitElements();
};

/// The one-element clipboard of the designer: caption, size, font, frame and direction.
struct ElementClipboard : designer::Clipboard<DesignElement> {
    /// Copies the clipboard's caption, size, font, frame and direction onto `target`, keeping
    /// the target's position (top left corner) and kind.
    void pasteOnto(DesignElement& target) const;
};

struct Design {
    std::vector<DesignSection> sections;

    /// Replaces the content by `layout`'s sections (each band as high as its elements need).
    void fromLayout(const layout::Layout& layout);
    /// The layout to write: the sections in band order, the elements as they stand.
    layout::Layout toLayout() const;
    /// Top of band `index` in pixels: the margin plus the heights of the bands above.
    int bandTop(int index) const;
    /// Total height of the bands in pixels, margin included.
    int totalHeight() const;
    int totalWidth() const;
};

/// A new element of a tool at pixel (x, y) of a band: TXT "TXT<seq>" 80 x 20, data field "[M1]"
/// 80 x 20, picture "Img1.bmp" 80 x 20, line 2 pixels high from x to 645.
DesignElement newElement(layout::Kind kind, int x, int y, int sequence, const layout::FontScale& scale);

} // namespace design
