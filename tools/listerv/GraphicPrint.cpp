/*
 * Prints the chosen pages on a paged paint device, as one painter session per copy. printGraphic
 * picks the page span and a scale, then repeats printJob for each copy. printJob opens a QPainter
 * on the device, starts a new device page between pages and draws each page through paintPage. The
 * scale maps millimetres to device pixels on a page taken as 210 by 275 mm.
 */
#include "GraphicPrint.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace listerv {

PaintScale printerScale(const PrintSettings& s, int pageWidthPx, int pageHeightPx) {
    PaintScale scale;
    scale.screen = false;
    // Example: a page 2480 px wide at X 100% gives about 11.81 px per mm, and at 90% about 10.63.
    scale.x = pageWidthPx / 210.0 * s.xPercent / 100.0;
    scale.y = pageHeightPx / 275.0 * s.yPercent / 100.0;
    scale.leftMargin = s.leftMarginMm();
    scale.topMargin = s.topMarginMm();
    scale.fontFactor = s.fontFactor();
    return scale;
}

PaintScale unattendedScale(int pageWidthPx, int pageHeightPx) {
    PaintScale scale;
    scale.screen = false;
    scale.x = pageWidthPx / 210.0;
    scale.y = pageHeightPx / 275.0;
    return scale;
}

bool printJob(const TFtPreview& doc, QPagedPaintDevice& device, PageSpan span, const PaintScale& scale,
              QString* error) {
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) *error = QStringLiteral("A nyomtatás nem indítható el: a nyomtató nem érhető el.");
        return false;
    }
    for (int n = span.first; n <= span.last; ++n) {
        // The first page uses the page the device already has open; on a failure the painter is
        // ended before returning.
        if (n > span.first && !device.newPage()) {
            painter.end();
            if (error) *error = QStringLiteral("A nyomtatás megszakadt a(z) %1. oldalnál.").arg(n);
            return false;
        }
        paintPage(painter, doc, doc.pages()[std::size_t(n - 1)], scale);
    }
    if (!painter.end()) {
        if (error) *error = QStringLiteral("A nyomtatás nem fejeződött be.");
        return false;
    }
    return true;
}

int printGraphic(const TFtPreview& doc, QPagedPaintDevice& device, const PrintSettings& settings, bool unattended,
                 QString* error) {
    const PageSpan span = chosenPages(settings, doc.pageCount());
    // An empty span returns 0 without opening the device at all.
    if (span.empty()) return 0;
    const PaintScale scale = unattended ? unattendedScale(device.width(), device.height())
                                        : printerScale(settings, device.width(), device.height());
    int jobs = 0;
    for (int copy = 0; copy < settings.copies; ++copy) {
        // A failure in any copy stops the rest, and −1 replaces the count of copies already
        // printed.
        if (!printJob(doc, device, span, scale, error)) return -1;
        ++jobs;
    }
    return jobs;
}

} // namespace listerv
