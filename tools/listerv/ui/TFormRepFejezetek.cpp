/*
 * Adapts the shared chapters dialog to a report layout. The dialog decides which band to remove,
 * insert or swap and calls these overrides, which change layout.bands directly. Indices are used
 * as given, so the caller must keep them in range. A new band's width and height are multiplied by
 * the editor's zoom, so at zoom 2 a 645 x 100 band becomes 1290 x 200.
 */
#include "TFormRepFejezetek.h"

#include "ReportEditing.h"

#include <utility>

namespace listerv {

TFormRepFejezetek::TFormRepFejezetek(ReportLayout& layout, int zoom, std::function<void()> changed,
                                     QWidget* parent)
    : ChaptersDialog(ReportLayout::kMaxBands, std::move(changed), parent), layout_(layout), zoom_(zoom) {
    setObjectName(QStringLiteral("TFormRepFejezetek"));
    fill(0);
}

QStringList TFormRepFejezetek::bandNames() const {
    QStringList names;
    for (const auto& b : layout_.bands)
        names << b.name;
    return names;
}

void TFormRepFejezetek::removeBand(int index) {
    layout_.bands.erase(layout_.bands.begin() + index);
}

void TFormRepFejezetek::insertBand(int index, const QString& name) {
    LayoutBand b = newReportBand(name);
    b.width *= zoom_;
    b.height *= zoom_;
    layout_.bands.insert(layout_.bands.begin() + index, std::move(b));
}

void TFormRepFejezetek::swapBands(int a, int b) {
    std::swap(layout_.bands[a], layout_.bands[b]);
}

} // namespace listerv
