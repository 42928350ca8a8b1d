#pragma once
// The edits of the report layout editor on an in-memory report layout: which files an open
// dialog's choice means, opening them, zoom, page orientation, re-stacking the bands, new
// elements and bands, and the one-element clipboard's paste. Sizes are screen pixels at the
// current zoom (zoom 1 times the window factor). QtCore/QtGui only.
#include "ReportLayout.h"
#include "TemplateReader.h"

#include <QPoint>
#include <QString>
#include <QStringList>

namespace listerv {

inline constexpr int kPortraitWidth = 700;   ///< band width with "A4 álló"
inline constexpr int kLandscapeWidth = 1000; ///< band width with "A4 fekvő"
inline constexpr int kNewBandWidth = 645;
inline constexpr int kNewBandHeight = 100;
inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 4;
inline constexpr int kStackTop = 2; ///< pixels above the first band

/// The window factor of the editor: GrSzorzo / 100, or the screen width / 800 when GrSzorzo is
/// not above 0; the font factor FontSzorzo / 100 (1 when not above 0).
TemplateScale editorScale(int grSzorzo, int fontSzorzo, int screenWidth);

/// The layout and field list an open dialog's choice means. The choice is taken upper-cased:
/// a name holding ".FRM" is the layout with the field list up to ".FRM" + ".DEF"; otherwise a
/// name holding ".DEF" is the field list with the layout up to ".DEF" + ".FRM"; otherwise the
/// file is the layout and there is no field list. Each name is then found without regard to
/// case (the existing file's own spelling).
struct EditorFiles {
    QString layout;
    QString fieldList; ///< empty: none
};
EditorFiles editorFilesFor(const QString& chosen);

/// Empties `layout` ("A4 álló"), reads the field list (when there is one), then the layout,
/// scaled by `scale`, and re-stacks the bands. False with a Hungarian `error` when a file cannot
/// be opened (the layout then holds what was read before the failure).
bool openEditorFiles(const EditorFiles& files, ReportLayout& layout, const TemplateScale& scale,
                     QString* error);

/// The names the data field dialog offers: the field list, or "[M1]", "[M2]", "[M3]" when empty.
QStringList offeredFields(const ReportLayout& layout);

/// Band tops from 2 pixels down, each band below the one above it.
void restackBands(ReportLayout& layout);
/// Zoom from `oldZoom` to `newZoom` (1-4): every band's height and width and every element's
/// position, size and font size times new / old (whole numbers); then the bands are re-stacked.
void rezoom(ReportLayout& layout, int oldZoom, int newZoom);
/// "A4 álló" (every band left 0, width 700) or "A4 fekvő" (width 1000).
void setOrientation(ReportLayout& layout, bool portrait);

/// A new element of `kind` at `at` (band pixels) as element `index` of band `band`: text
/// "TXT" + index, data field "[M1]", picture "Img1.bmp" (80 x 20 each), line 2 pixels high from
/// the click to x = 645. Sizes at zoom 1 times `zoom`.
LayoutElement newReportElement(ElementKind kind, int band, int index, const QPoint& at, int zoom = 1);
/// A new band 645 x 100 named `name`.
LayoutBand newReportBand(const QString& name);
/// The element's name for its kind, band and position ("TXT" + band + "_" + index).
QString elementName(ElementKind kind, int band, int index);

/// The clipboard's paste: caption, height, width, font, border, alignment and word wrap of
/// `from` onto `to`; its position and kind stay.
void pasteElement(const LayoutElement& from, LayoutElement& to);

/// An element (or band) shown at another zoom: positions, sizes and font size times new / old.
LayoutElement zoomed(const LayoutElement& e, int oldZoom, int newZoom);

} // namespace listerv
