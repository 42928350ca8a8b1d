#include "Layout.h"

#include <algorithm>

namespace layout {

int FontScale::toInternal(int fileSize) const {
    const int d = divisor > 0 ? divisor : 1;
    const int a = d == 1 ? addend : 0;
    return std::clamp((fileSize + a) / d, 0, 255);
}

int FontScale::toFile(int internalSize) const {
    const int d = divisor > 0 ? divisor : 1;
    const int a = d == 1 ? addend : 0;
    return internalSize * d - a;
}

const Section& Layout::section(int index) const {
    static const Section empty;
    if (index < 0 || index >= static_cast<int>(sections.size())) return empty;
    return sections[static_cast<size_t>(index)];
}

void Layout::clear() {
    documentName.clear();
    sectionCount = 0;
    sections.clear();
    modified = false;
}

} // namespace layout
