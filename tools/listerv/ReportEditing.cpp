/*
 * Edits a ReportLayout held in memory in screen pixels: opening files, zooming, setting the
 * orientation, re-stacking bands, creating elements and pasting. Band tops are derived from the
 * heights above them, so opening and rezoom both end with restackBands. Zoom uses integer
 * arithmetic, so a zoom step can lose pixels to truncation.
 */
#include "ReportEditing.h"

#include "FileLookup.h"

#include <algorithm>

namespace listerv {

namespace {

int times(int v, int mul, int div) {
    // Integer scaling truncates: 75 × 3 / 2 gives 112. A zero divisor leaves the value unchanged.
    return div != 0 ? v * mul / div : v;
}

/// `name` with the upper-cased `from` extension replaced by `to`, and the rest as chosen.
QString beside(const QString& name, int at, const char* to) {
    // Keeps the original spelling up to the match: "a.frm.bak", matched at 1, gives "a.DEF".
    return name.left(at) + QLatin1String(to);
}

} // namespace

TemplateScale editorScale(int grSzorzo, int fontSzorzo, int screenWidth) {
    TemplateScale s;
    // With GrSzorzo 0 on a 1600-pixel screen the factor is 2.0; with no screen width either, it is
    // 1.0.
    s.geometry = grSzorzo > 0 ? grSzorzo / 100.0 : (screenWidth > 0 ? screenWidth / 800.0 : 1.0);
    s.font = fontSzorzo > 0 ? fontSzorzo / 100.0 : 1.0;
    return s;
}

EditorFiles editorFilesFor(const QString& chosen) {
    const QString upper = chosen.toUpper();
    EditorFiles f;
    // ".FRM" is checked first, so a name holding both extensions is treated as the layout.
    if (const int at = upper.lastIndexOf(QLatin1String(".FRM")); at >= 0) {
        f.layout = chosen;
        f.fieldList = beside(chosen, at, ".DEF");
    } else if (const int def = upper.lastIndexOf(QLatin1String(".DEF")); def >= 0) {
        f.fieldList = chosen;
        f.layout = beside(chosen, def, ".FRM");
    } else {
        f.layout = chosen;
    }
    f.layout = findFile(f.layout);
    if (!f.fieldList.isEmpty()) f.fieldList = findFile(f.fieldList);
    return f;
}

bool openEditorFiles(const EditorFiles& files, ReportLayout& layout, const TemplateScale& scale,
                     QString* error) {
    layout.clear();
    // If the field list cannot be read, the layout is left untouched. A failed layout read still
    // re-stacks whatever bands were read.
    if (!files.fieldList.isEmpty() && !readFieldList(files.fieldList, layout, error)) return false;
    const bool ok = readLayout(files.layout, layout, error, scale);
    restackBands(layout);
    return ok;
}

QStringList offeredFields(const ReportLayout& layout) {
    if (!layout.fields.isEmpty()) return layout.fields;
    return {QStringLiteral("[M1]"), QStringLiteral("[M2]"), QStringLiteral("[M3]")};
}

void restackBands(ReportLayout& layout) {
    int y = kStackTop;
    for (LayoutBand& b : layout.bands) {
        // Heights 100 and 50 give tops 2 and 102.
        b.top = y;
        y += b.height;
    }
}

LayoutElement zoomed(const LayoutElement& e, int oldZoom, int newZoom) {
    LayoutElement z = e;
    z.left = times(e.left, newZoom, oldZoom);
    z.top = times(e.top, newZoom, oldZoom);
    z.width = times(e.width, newZoom, oldZoom);
    z.height = times(e.height, newZoom, oldZoom);
    z.font.size = times(e.font.size, newZoom, oldZoom);
    return z;
}

void rezoom(ReportLayout& layout, int oldZoom, int newZoom) {
    // The target is clamped before the comparison, so asking for 5 from 4 does nothing. An old
    // zoom of 0 or less leaves the layout unchanged.
    newZoom = std::clamp(newZoom, kMinZoom, kMaxZoom);
    if (oldZoom == newZoom || oldZoom <= 0) return;
    for (LayoutBand& b : layout.bands) {
        b.height = times(b.height, newZoom, oldZoom);
        b.width = times(b.width, newZoom, oldZoom);
        for (LayoutElement& e : b.elements)
            e = zoomed(e, oldZoom, newZoom);
    }
    restackBands(layout);
}

void setOrientation(ReportLayout& layout, bool portrait) {
    layout.portrait = portrait;
    for (LayoutBand& b : layout.bands) {
        // Only each band's left edge and width change; the elements keep their positions.
        b.left = 0;
        b.width = portrait ? kPortraitWidth : kLandscapeWidth;
    }
}

QString elementName(ElementKind kind, int band, int index) {
    const char* prefix = kind == ElementKind::Field     ? "MEZO"
                         : kind == ElementKind::Picture ? "IMG"
                         : kind == ElementKind::Line    ? "LINE"
                                                        : "TXT";
    return QStringLiteral("%1%2_%3").arg(QLatin1String(prefix)).arg(band).arg(index);
}

LayoutElement newReportElement(ElementKind kind, int band, int index, const QPoint& at, int zoom) {
    LayoutElement e;
    e.name = elementName(kind, band, index);
    e.left = at.x();
    e.top = at.y();
    // Sizes are zoom-1 pixels times the current zoom, so a new element looks the same size at any
    // zoom.
    e.width = 80 * zoom;
    e.height = 20 * zoom;
    e.font.size = 10 * zoom;
    switch (kind) {
    case ElementKind::Field:
        e.caption = QStringLiteral("[M1]");
        break;
    case ElementKind::Picture:
        e.caption = QStringLiteral("Img1.bmp");
        break;
    case ElementKind::Line:
        e.height = 2 * zoom;
        // The line ends at the band's right edge, 645 × zoom. It is still 1 pixel wide when the
        // click is at or past that edge.
        e.width = std::max(1, kNewBandWidth * zoom - at.x());
        break;
    default:
        e.caption = QStringLiteral("TXT%1").arg(index);
        break;
    }
    return e;
}

LayoutBand newReportBand(const QString& name) {
    LayoutBand b;
    b.name = name;
    b.width = kNewBandWidth;
    b.height = kNewBandHeight;
    return b;
}

void pasteElement(const LayoutElement& from, LayoutElement& to) {
    // The name is not copied either, so the target keeps its own name.
    to.caption = from.caption;
    to.height = from.height;
    to.width = from.width;
    to.font = from.font;
    to.borderWidth = from.borderWidth;
    to.alignment = from.alignment;
    to.wordWrap = from.wordWrap;
}

} // namespace listerv
