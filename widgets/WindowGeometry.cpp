/*
 * Stores a window's rectangle and maximised flag in a plain-lines file and fits rectangles onto a
 * screen. write() writes the line order that read() expects, and read() keeps the values in a
 * range that fitOnScreen() and centred() can then place within the available area.
 */
#include "WindowGeometry.h"

#include "FileLookup.h"
#include "PlainLines.h"

#include <algorithm>

namespace windowgeometry {

QString path(const QString& programFolder, const QString& windowName) {
    return findFile(programFolder, windowName + QStringLiteral(".WXY"));
}

bool read(const QString& file, WindowGeometry* geometry) {
    QStringList lines;
    // A file that cannot be read, or has fewer than four lines, counts as no stored geometry; a
    // missing fifth line reads as not maximised.
    if (!plainlines::read(file, &lines) || lines.size() < 4) return false;
    // No screen comes near these bounds; beyond them a rectangle's edges (position + size) would
    // not fit in an int. fitOnScreen() then brings the window onto the real screen.
    constexpr qint64 kFar = 1000000;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qint64 n = lines.at(i).trimmed().toLongLong(&ok);
        if (!ok) return false;
        // Positions are held to -1000000..1000000 and sizes to 1..1000000, so a stored width of 0
        // becomes 1.
        v[i] = int(i < 2 ? std::clamp(n, -kFar, kFar) : std::clamp(n, qint64(1), kFar));
    }
    geometry->rect = QRect(v[1], v[0], v[2], v[3]);
    geometry->maximized = lines.size() > 4 && lines.at(4).trimmed() != QLatin1String("0");
    return true;
}

bool write(const QString& file, const WindowGeometry& g) {
    return plainlines::write(file, {QString::number(g.rect.top()), QString::number(g.rect.left()),
                                    QString::number(g.rect.width()), QString::number(g.rect.height()),
                                    g.maximized ? QStringLiteral("1") : QStringLiteral("0")});
}

QRect fitOnScreen(const QRect& window, const QRect& screen, const QSize& minimum) {
    QRect r = window;
    // Growing comes before bounding, so the screen wins: minimum 800x600 on a 640x480 screen gives
    // 640x480. Because the size now fits, the moves below leave the rectangle wholly on the
    // screen.
    r.setSize(r.size().expandedTo(minimum).boundedTo(screen.size()));
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
}

QRect centred(const QSize& size, const QRect& area) {
    QRect r(QPoint(0, 0), size);
    r.moveTopLeft(QPoint(area.left() + std::max(0, (area.width() - size.width()) / 2),
                         area.top() + std::max(0, (area.height() - size.height()) / 2)));
    return r;
}

} // namespace windowgeometry
