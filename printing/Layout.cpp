/*
 * Converts font sizes between the layout file and the internal form, and gives bounds-checked
 * access to a layout's sections.
 */
#include "Layout.h"

#include <algorithm>
#include <limits>

namespace layout {

int FontScale::toInternal(int fileSize) const {
    // A divisor of 0 or less counts as 1, and the addend applies only when the divisor is 1. For
    // example, with divisor 2, file size 17 gives 8, and toFile(8) gives 16, so odd file sizes do
    // not round-trip.
    const int d = divisor > 0 ? divisor : 1;
    const int a = d == 1 ? addend : 0;
    // In 64 bits: a size near the integer limit from a damaged file must not overflow.
    return static_cast<int>(std::clamp((static_cast<qint64>(fileSize) + a) / d, qint64{0}, qint64{255}));
}

int FontScale::toFile(int internalSize) const {
    const int d = divisor > 0 ? divisor : 1;
    const int a = d == 1 ? addend : 0;
    const qint64 v = static_cast<qint64>(internalSize) * d - a;
    return static_cast<int>(std::clamp(v, qint64{std::numeric_limits<int>::min()}, qint64{std::numeric_limits<int>::max()}));
}

const Section& Layout::section(int index) const {
    // Out-of-range indices get a reference to this static empty section, which stays valid for the
    // whole run.
    static const Section empty;
    if (index < 0 || index >= static_cast<int>(sections.size())) return empty;
    return sections[static_cast<size_t>(index)];
}

void Layout::clear() {
    documentName.clear();
    sectionCount = 0;
    sections.clear();
    modified = false;
    readWarnings.clear();
}

} // namespace layout
