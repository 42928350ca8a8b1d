/*
 * Binds the shared element dialog frame to one designer element. The font fields open with the
 * element's font converted to file units. apply() writes the kind's own fields first, then the
 * font and the box back.
 */
#include "ElementDialog.h"

#include <algorithm>

ElementDialog::ElementDialog(design::DesignElement& element, design::ElementClipboard& clipboard,
                             const layout::FontScale& scale, const QString& title, const QString& deleteCaption,
                             QWidget* parent)
    : ElementDialogFrame(title, deleteCaption, element.box(), parent), element_(element), clipboard_(clipboard),
      scale_(scale), originalDirection_(element.direction()) {}

void ElementDialog::addFontFields() {
    designer::FontChoice font;
    font.name = element_.e.fontName;
    // The element holds internal font units, and the dialog shows them converted by scale_.toFile.
    font.size = scale_.toFile(element_.e.fontSize);
    font.bold = element_.e.style & layout::Bold;
    font.italic = element_.e.style & layout::Italic;
    font.underline = element_.e.style & layout::Underline;
    ElementDialogFrame::addFontFields(font);
}

void ElementDialog::apply() {
    applyFields();
    if (hasFontFields()) {
        const designer::FontChoice font = fontChoice();
        element_.e.fontName = font.name.left(layout::kMaxFontName);
        // The size has to fit the byte field, so a converted size of 0 becomes 1 and one of 300
        // becomes 255.
        element_.e.fontSize = static_cast<std::uint8_t>(std::clamp(scale_.toInternal(font.size), 1, 255));
        std::uint8_t style = 0;
        if (font.bold) style |= layout::Bold;
        if (font.italic) style |= layout::Italic;
        if (font.underline) style |= layout::Underline;
        element_.e.style = style;
        element_.e.size = element_.e.fontSize; // texts keep a copy of their font size
    }
    // The box is only rewritten when its pixels or direction changed, so that an untouched box
    // keeps its exact units.
    const QRect box = editedBox();
    // An unchanged box is not passed through setBox, so its stored units stay as they were.
    if (box != originalBox() || direction() != originalDirection_) element_.setBox(box, direction());
}
