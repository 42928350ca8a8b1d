#pragma once
// Drawing a page of the page model with QPainter: on the screen's page image, on a printer and
// into a PDF. QtGui only.
#include "PageModel.h"

class QPainter;

namespace listerv {

/// Where and how large a page is drawn.
struct PaintScale {
    double x = 1, y = 1;                   ///< device pixels per millimetre across and down
    double leftMargin = 0, topMargin = 0;  ///< mm added to every position
    double fontFactor = 1;                 ///< printing: a text's size is round(size × factor) points
    bool screen = true;                    ///< screen: a text's size is round(size × x / 5)
};

/// Draws the page's elements (texts, marked texts in blue, lines, rectangles, pictures). The
/// page background is the caller's.
void paintPage(QPainter& painter, const TFtPreview& doc, const TPage& page, const PaintScale& scale);

} // namespace listerv
