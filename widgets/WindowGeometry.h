#pragma once
// The remembered position and size of a window: the window's name followed by ".WXY" in the
// program folder, five plain lines: top, left, width, height and the maximised flag (1 or 0).
#include <QRect>
#include <QString>

struct WindowGeometry {
    QRect rect;              ///< left, top, width, height of the window in its normal state
    bool maximized = false;
    bool operator==(const WindowGeometry&) const = default;
};

namespace windowgeometry {

/// The ".WXY" file of a window in the program folder (found in any capitalisation).
QString path(const QString& programFolder, const QString& windowName);

/// Reads a ".WXY" file: its first four lines are top, left, width and height; a fifth line that
/// is not 0 means maximised. False when there is no such file or its first four lines are not
/// whole numbers. Numbers far beyond any screen are cut to +-1000000 (sizes to 1..1000000), so
/// that fitOnScreen() can bring the window back.
bool read(const QString& path, WindowGeometry* geometry);
/// Writes the five lines. False when the file cannot be written.
bool write(const QString& path, const WindowGeometry& geometry);

/// A window's rectangle brought onto the screen: enlarged to `minimum` when smaller, shrunk to
/// the screen when larger, then moved so that it lies wholly on the screen.
QRect fitOnScreen(const QRect& window, const QRect& screen, const QSize& minimum = {});
/// A rectangle of the given size centred in `area`, never left or above it.
QRect centred(const QSize& size, const QRect& area);

} // namespace windowgeometry
