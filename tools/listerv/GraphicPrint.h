#pragma once
// Graphic printing: the chosen pages drawn on a paged device (a printer, a PDF writer) at the
// scale the print settings give. QtGui only: the printer itself is chosen by the window.
#include "CharPrint.h"
#include "PagePainter.h"
#include "PrintSettings.h"

#include <QString>

class QPagedPaintDevice;

namespace listerv {

/// The scale of a confirmed print: X = page width px / 210 × X% / 100, Y = page height px / 275
/// × Y% / 100, the margins and the font factor of the settings.
PaintScale printerScale(const PrintSettings& settings, int pageWidthPx, int pageHeightPx);
/// The scale of unattended printing (no print dialog confirmed): X = width / 210, Y = height /
/// 275, no margins, font factor 1.
PaintScale unattendedScale(int pageWidthPx, int pageHeightPx);

/// One print job: the pages of `span` on `device`, a new device page between them. False, with
/// a Hungarian `error`, when the device cannot be painted on.
bool printJob(const TFtPreview& doc, QPagedPaintDevice& device, PageSpan span, const PaintScale& scale,
              QString* error);

/// Graphic printing: one job per copy (0 copies print nothing). `scale` is computed from the
/// device's page when empty. Returns the number of jobs printed; −1 with `error` on failure.
int printGraphic(const TFtPreview& doc, QPagedPaintDevice& device, const PrintSettings& settings, bool unattended,
                 QString* error);

} // namespace listerv
