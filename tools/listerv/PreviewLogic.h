#pragma once
// What the previewer window does with the page model, apart from drawing: the screen scale,
// zoom, search and find next, going to a page. The window only wires these to its buttons and
// keys. QtCore and QtGui only.
#include "PageModel.h"

#include <QString>

#include <optional>

class QPaintDevice;

namespace listerv {

/// Pixels per millimetre on the screen.
struct ScreenScale {
    double x = 4, y = 4;
};

/// From the 12-point fixed-pitch "Courier" on `device`: X = width of "W" / 2.5, Y = its height
/// / (54 / 13).
ScreenScale screenScaleFor(QPaintDevice* device);
/// The page image at that scale: 210 × 290 mm, in pixels.
int pageWidthPixels(const ScreenScale& s);
int pageHeightPixels(const ScreenScale& s);

/// "+": both scales grow by 1 unless X is already 6 or more. False when nothing changed.
bool zoomIn(ScreenScale& s);
/// "-": both scales shrink by 1 while X is above 2. False when nothing changed.
bool zoomOut(ScreenScale& s);

/// A text found: its page (0-based) and the top of the text in millimetres.
struct Found {
    int page = 0;
    double y1 = 0;
};

/// Search: every marked text is unmarked, then every text containing `text` (case-sensitive)
/// is marked. The first page holding a match and that match's top; nothing when no text
/// matches (or `text` is empty, in which case nothing is changed).
std::optional<Found> markMatches(TFtPreview& doc, const QString& text);
/// Find next: the first text containing `text` on the pages after `current`.
std::optional<Found> findNext(const TFtPreview& doc, const QString& text, int current);
/// Go to page: the 0-based page of a whole number from 1 to the page count, else nothing.
std::optional<int> pageFromInput(const QString& input, int pageCount);
/// Where the view scrolls to show a text at `y1` mm: y1 × Y − 30 pixels (not below 0).
int scrollTopFor(double y1, const ScreenScale& s);

} // namespace listerv
