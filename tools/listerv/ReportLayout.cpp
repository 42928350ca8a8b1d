/*
 * Sorts layout elements into kinds by a case-insensitive name prefix, and looks bands up by name
 * from the back, so a later band with a repeated name wins.
 */
#include "ReportLayout.h"

namespace listerv {

ElementKind LayoutElement::kind() const {
    if (name.startsWith(QLatin1String("TXT"), Qt::CaseInsensitive)) return ElementKind::Text;
    if (name.startsWith(QLatin1String("MEZO"), Qt::CaseInsensitive)) return ElementKind::Field;
    // "IM" also matches names beginning "IMG".
    if (name.startsWith(QLatin1String("IM"), Qt::CaseInsensitive)) return ElementKind::Picture;
    if (name.startsWith(QLatin1String("LINE"), Qt::CaseInsensitive)) return ElementKind::Line;
    return ElementKind::Unknown;
}

const LayoutBand* ReportLayout::band(const QString& name) const {
    for (auto it = bands.rbegin(); it != bands.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

} // namespace listerv
