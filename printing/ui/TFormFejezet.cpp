/*
 * Ties one band of a layout design to the shared band dialog. propertiesOf copies the band's name,
 * height, frame, frame width and free space into the dialog, and a lambda lists the band's
 * elements by caption. store writes the edited values back into the same section, which is held by
 * reference.
 */
#include "TFormFejezet.h"

namespace {

QString shownCaption(const design::DesignElement& d) {
    switch (d.e.kind) {
    case layout::Kind::Line:
        return QStringLiteral("(vonal)");
    case layout::Kind::Border:
        return QStringLiteral("(keret)");
    default:
        return d.caption();
    }
}

designer::BandProperties propertiesOf(const design::DesignSection& s) {
    return {s.name, s.height, s.frame, s.frameWidth, s.minFree};
}

} // namespace

// 2000 is the highest band height the dialog is given.
TFormFejezet::TFormFejezet(design::DesignSection& section, std::function<void(int)> openElement, QWidget* parent)
    : BandDialog(
          propertiesOf(section), 2000,
          [&section] {
              QStringList list;
              for (const auto& d : section.elements) list << shownCaption(d);
              return list;
          },
          std::move(openElement), parent),
      section_(section) {
    setObjectName(QStringLiteral("TFormFejezet"));
}

void TFormFejezet::store(const designer::BandProperties& band) {
    section_.name = band.name;
    section_.height = band.height;
    section_.frame = band.border;
    section_.frameWidth = band.borderWidth;
    section_.minFree = band.minFree;
}
