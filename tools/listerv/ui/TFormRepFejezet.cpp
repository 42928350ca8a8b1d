/*
 * Shows one report band's properties in the shared band dialog and writes them back into the band.
 * propertiesOf maps the band to the dialog's values and store() maps them back. The element list
 * is built from the band's elements in their order, with lines shown as "(vonal)".
 */
#include "TFormRepFejezet.h"

namespace listerv {

namespace {

designer::BandProperties propertiesOf(const LayoutBand& b) {
    // No border is stored as width 0. The dialog then gets an unticked border with width 1, and
    // store() turns an unticked border back into 0.
    return {b.name, b.height, b.borderWidth > 0, b.borderWidth > 0 ? b.borderWidth : 1, b.minSpace};
}

} // namespace

TFormRepFejezet::TFormRepFejezet(LayoutBand& band, std::function<void(int)> openElement, QWidget* parent)
    : BandDialog(
          propertiesOf(band), 400,
          [&band] {
              QStringList list;
              for (const auto& e : band.elements)
                  list << (e.kind() == ElementKind::Line ? QStringLiteral("(vonal)") : e.caption);
              return list;
          },
          std::move(openElement), parent),
      band_(band) {
    setObjectName(QStringLiteral("TFormRepFejezet"));
}

void TFormRepFejezet::store(const designer::BandProperties& b) {
    band_.name = b.name;
    band_.height = b.height;
    band_.borderWidth = b.border ? b.borderWidth : 0;
    band_.minSpace = b.minFree;
}

} // namespace listerv
