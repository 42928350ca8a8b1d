/*
 * Builds the fixed-text element dialog on the shared element dialog: a text field capped at
 * layout::kMaxText characters, the font fields, four geometry fields, then finish. applyFields
 * writes the text back as the element's caption and shows it as the tooltip.
 */
#include "TFormFixSzoveg.h"

#include <QFormLayout>
#include <QLineEdit>

TFormFixSzoveg::TFormFixSzoveg(design::DesignElement& element, design::ElementClipboard& clipboard,
                               const layout::FontScale& scale, QWidget* parent)
    : ElementDialog(element, clipboard, scale, QStringLiteral("Fix szöveg"), QStringLiteral("TXT elem törlése"), parent) {
    setObjectName(QStringLiteral("TFormFixSzoveg"));
    text_ = new QLineEdit(element.caption(), this);
    text_->setObjectName(QStringLiteral("EdSzoveg"));
    text_->setMaxLength(layout::kMaxText);
    form()->addRow(QStringLiteral("Szöveg:"), text_);
    addFontFields();
    // Height and Y position reach 2970, width and X position 2100.
    addGeometry({{QStringLiteral("Magasság:"), {5, 2970}},
                 {QStringLiteral("Szélesség"), {5, 2100}},
                 {QStringLiteral("X pozició"), {1, 2100}},
                 {QStringLiteral("Y pozició:"), {1, 2970}}});
    finish();
}

void TFormFixSzoveg::applyFields() {
    element().setCaption(text_->text());
    setToolTip(element().caption());
}
