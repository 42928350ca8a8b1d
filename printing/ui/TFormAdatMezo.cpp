/*
 * Property dialog for a data-field element, built on ElementDialog's form. It adds a name box and
 * a mask edit, then the base class's font and geometry fields. On apply it writes the caption back
 * as the bracketed name followed by the mask.
 */
#include "TFormAdatMezo.h"

#include "RenderDraw.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TFormAdatMezo::TFormAdatMezo(design::DesignElement& element, design::ElementClipboard& clipboard,
                             const layout::FontScale& scale, QWidget* parent)
    : ElementDialog(element, clipboard, scale, QStringLiteral("Adat mező"), QStringLiteral("Adat mező elem törlése"), parent) {
    setObjectName(QStringLiteral("TFormAdatMezo"));
    name_ = new QComboBox(this);
    name_->setObjectName(QStringLiteral("CBAdatAzon"));
    name_->setEditable(true);
    name_->addItems(design::fieldNameList());
    // The name is shown inside square brackets, matching the bracketed names that applyFields()
    // writes.
    name_->setCurrentText(QLatin1Char('[') + element.e.name + QLatin1Char(']'));
    form()->addRow(QStringLiteral("Adat azonosító:"), name_);
    mask_ = new QLineEdit(element.e.text, this);
    mask_->setObjectName(QStringLiteral("EdFormatum"));
    mask_->setMaxLength(design::kMaxMask);
    // The mask is shown in the field's font, 4 points larger.
    QFont f = render::pdfFont(element.e.fontName, element.e.style, scale.toFile(element.e.fontSize) + 4);
    // The size is set again, raised to at least 1, so that a small scaled size cannot give a point
    // size below 1; a file size of -5 becomes -1 and then 1.
    f.setPointSize(std::max(1, scale.toFile(element.e.fontSize) + 4));
    mask_->setFont(f);
    form()->addRow(QStringLiteral("Formátum:"), mask_);
    form()->addRow(new QLabel(QStringLiteral("(Formátum: Ft,$,Ft0,$0,ww:d,***Ft***)"), this));
    addFontFields();
    addGeometry({{QStringLiteral("Magasság:"), {5, 2970}},
                 {QStringLiteral("Szélesség"), {5, 2100}},
                 {QStringLiteral("X pozició"), {1, 2100}},
                 {QStringLiteral("Y pozició:"), {1, 2970}}});
    finish();
}

void TFormAdatMezo::applyFields() {
    QString name = name_->currentText().trimmed();
    // A name typed without a leading '[' is wrapped, e.g. "NEV" becomes "[NEV]". A name that
    // already starts with '[' is kept exactly as typed.
    if (!name.startsWith(QLatin1Char('['))) name = QLatin1Char('[') + name + QLatin1Char(']');
    // The caption is the name directly followed by the mask, e.g. "[NEV]" and "Ft" give "[NEV]Ft".
    element().setCaption(name + mask_->text());
    setToolTip(element().caption());
}
