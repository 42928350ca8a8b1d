#pragma once
// Geometry rules both layout editors share: which edge of a box a drag takes, edge drags that
// never leave a side below the smallest size, and the one-element clipboard.
#include <QPoint>
#include <QRect>

#include <optional>

namespace designer {

/// Edge of a box a drag takes hold of.
enum class Grip { Move, Left, Right, Top, Bottom };

inline constexpr int kMinSize = 5;   ///< smallest box side a drag leaves
inline constexpr int kTopMargin = 2; ///< pixels above the first band

/// The edge of `box` a drag starting at `local` takes: right, left, bottom, top edge (in this
/// order) within `zone` pixels, else Move. `horizontal`/`vertical` false: those edges are not
/// offered (a thin line is only moved; a report line has no height to drag).
Grip gripAt(const QRect& box, const QPoint& local, int zone, bool horizontal = true, bool vertical = true);

/// Moves one edge of `box` by `delta` pixels; refused (false, box unchanged) when a side would
/// fall below kMinSize. Move shifts the box across by `delta`.
bool dragEdge(QRect& box, Grip grip, int delta);

/// The box a click hits: a thin line gets a few pixels more on each side so that it can be taken.
inline QRect hitBox(const QRect& box, bool line) {
    return line ? box.adjusted(-2, -2, 2, 2) : box;
}

/// The one-element clipboard of an editor: a copy of one element, pasted onto another by the
/// editor's own rule.
template <class Element> struct Clipboard {
    std::optional<Element> element;
    bool empty() const { return !element.has_value(); }
    void copy(const Element& e) { element = e; }
};

} // namespace designer
