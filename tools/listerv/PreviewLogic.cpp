/*
 * Holds the previewer's screen-side logic. The pixels-per-millimetre scale is measured from a
 * fixed-pitch font, and zoom steps it by whole pixels. Search marks or finds texts in the page
 * model. markMatches changes element kinds in place, and paintPage then draws the marked ones in
 * blue; findNext only reads.
 */
#include "PreviewLogic.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace listerv {

ScreenScale screenScaleFor(QPaintDevice* device) {
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSize(12);
    courier.setFixedPitch(true);
    courier.setStyleHint(QFont::TypeWriter);
    const QFontMetricsF fm = device ? QFontMetricsF(courier, device) : QFontMetricsF(courier);
    ScreenScale s;
    s.x = fm.horizontalAdvance(QLatin1Char('W')) / 2.5;
    s.y = fm.height() / (54.0 / 13.0);
    // The negated test also catches NaN. A measured scale of 0.5 or less falls back to 4 pixels
    // per millimetre.
    if (!(s.x > 0.5)) s.x = 4;
    if (!(s.y > 0.5)) s.y = 4;
    return s;
}

int pageWidthPixels(const ScreenScale& s) { return int(std::lround(210 * s.x)); }
int pageHeightPixels(const ScreenScale& s) { return int(std::lround(290 * s.y)); }

bool zoomIn(ScreenScale& s) {
    if (s.x >= 6) return false;
    // Both scales move by 1 together, so y keeps its difference from x, not its ratio.
    s.x += 1;
    s.y += 1;
    return true;
}

bool zoomOut(ScreenScale& s) {
    if (s.x <= 2) return false;
    s.x -= 1;
    s.y -= 1;
    return true;
}

namespace {
bool isText(const TElem& e) { return e.kind == KindText || e.kind == KindMarked; }
} // namespace

std::optional<Found> markMatches(TFtPreview& doc, const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    std::optional<Found> first;
    auto& pages = doc.pages();
    for (int p = 0; p < int(pages.size()); ++p) {
        for (TElem& e : pages[size_t(p)].elements) {
            if (!isText(e)) continue;
            const bool hit = e.text.contains(text, Qt::CaseSensitive);
            // Every text element is given a kind again, so the marks from an earlier search are
            // cleared in the same pass.
            e.kind = hit ? KindMarked : KindText;
            if (hit && !first) first = Found{p, e.y1};
        }
    }
    return first;
}

std::optional<Found> findNext(const TFtPreview& doc, const QString& text, int current) {
    if (text.isEmpty()) return std::nullopt;
    const auto& pages = doc.pages();
    // A negative current starts the search at page 0, so current −1 searches from the first page.
    for (int p = std::max(current + 1, 0); p < int(pages.size()); ++p)
        for (const TElem& e : pages[size_t(p)].elements)
            if (isText(e) && e.text.contains(text, Qt::CaseSensitive)) return Found{p, e.y1};
    return std::nullopt;
}

std::optional<int> pageFromInput(const QString& input, int pageCount) {
    bool ok = false;
    const int n = input.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > pageCount) return std::nullopt;
    return n - 1;
}

// The 30-pixel offset leaves room above the found text: y1 = 20 mm at y = 4 gives 50.
int scrollTopFor(double y1, const ScreenScale& s) { return std::max(0, int(std::lround(y1 * s.y - 30))); }

} // namespace listerv
