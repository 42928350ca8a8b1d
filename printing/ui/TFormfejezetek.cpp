/*
 * Adapts the shared chapters dialog to the design's section list. Band names are read from
 * design_.sections in order, and each remove, insert or swap edits that vector in place at the
 * given indexes.
 */
#include "TFormfejezetek.h"

#include <utility>

TFormfejezetek::TFormfejezetek(design::Design& design, std::function<void()> changed, QWidget* parent)
    : ChaptersDialog(design::kMaxSections, std::move(changed), parent), design_(design) {
    setObjectName(QStringLiteral("TFormfejezetek"));
    // This runs in the body, after design_ is bound, so the overrides below already see the
    // design.
    fill(0);
}

QStringList TFormfejezetek::bandNames() const {
    QStringList names;
    for (const auto& s : design_.sections) names << s.name;
    return names;
}

// The index must lie within the sections; it is not checked here.
void TFormfejezetek::removeBand(int index) { design_.sections.erase(design_.sections.begin() + index); }

void TFormfejezetek::insertBand(int index, const QString& name) {
    design::DesignSection s;
    s.name = name;
    s.width = design::kNewWidth;
    // New bands get this fixed height, with the width from kNewWidth.
    s.height = 100;
    design_.sections.insert(design_.sections.begin() + index, std::move(s));
}

void TFormfejezetek::swapBands(int a, int b) { std::swap(design_.sections[a], design_.sections[b]); }
