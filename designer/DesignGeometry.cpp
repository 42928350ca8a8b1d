/*
 * Decides which edge of a box a pointer drag takes, and applies such a drag while refusing any
 * step that would leave a side under kMinSize.
 */
#include "DesignGeometry.h"

#include <cstdlib>

namespace designer {

Grip gripAt(const QRect& b, const QPoint& local, int zone, bool horizontal, bool vertical) {
    const int right = b.x() + b.width(), bottom = b.y() + b.height();
    if (horizontal) {
        // Right is tested before left, so on a narrow box a point equally near both edges takes
        // the right edge; bottom beats top the same way.
        if (std::abs(right - local.x()) <= zone) return Grip::Right;
        if (std::abs(local.x() - b.x()) <= zone) return Grip::Left;
    }
    if (vertical) {
        if (std::abs(bottom - local.y()) <= zone) return Grip::Bottom;
        if (std::abs(local.y() - b.y()) <= zone) return Grip::Top;
    }
    return Grip::Move;
}

bool dragEdge(QRect& b, Grip grip, int delta) {
    switch (grip) {
    case Grip::Move:
        b.translate(delta, 0);
        return true;
    case Grip::Right:
        if (b.width() + delta < kMinSize) return false;
        b.setWidth(b.width() + delta);
        return true;
    case Grip::Left:
        // Left and Top keep the opposite edge fixed: delta 3 on a box at x 10 of width 20 gives x
        // 13 and width 17.
        if (b.width() - delta < kMinSize) return false;
        b.setLeft(b.left() + delta);
        return true;
    case Grip::Bottom:
        if (b.height() + delta < kMinSize) return false;
        b.setHeight(b.height() + delta);
        return true;
    case Grip::Top:
        if (b.height() - delta < kMinSize) return false;
        b.setTop(b.top() + delta);
        return true;
    }
    return false;
}

} // namespace designer
