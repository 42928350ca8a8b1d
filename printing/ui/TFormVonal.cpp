/*
 * Builds the line element dialog on ElementDialog: a direction group, a pen thickness from 0 to 50
 * and four geometry fields, then finish() completes the form. The direction group is enabled only
 * for line elements. applyFields() writes the thickness back, as half of the stored size, only
 * when it was changed.
 */
#include "TFormVonal.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormVonal::TFormVonal(design::DesignElement& element, design::ElementClipboard& clipboard,
                       const layout::FontScale& scale, QWidget* parent)
    : ElementDialog(element, clipboard, scale, QStringLiteral("Vonal"), QStringLiteral("Vonal elem törlése"), parent) {
    setObjectName(QStringLiteral("TFormVonal"));
    auto* group = new QGroupBox(QStringLiteral("Irány"), this);
    group->setObjectName(QStringLiteral("RGIrany"));
    auto* v = new QVBoxLayout(group);
    forward_ = new QRadioButton(QStringLiteral("balfelső-  -->  jobbalsó"), group);
    reverse_ = new QRadioButton(QStringLiteral("jobbfelsó -->  balalsó"), group);
    forward_->setObjectName(QStringLiteral("RBBalfelso"));
    reverse_->setObjectName(QStringLiteral("RBJobbfelso"));
    v->addWidget(forward_);
    v->addWidget(reverse_);
    (element.direction() == 1 ? reverse_ : forward_)->setChecked(true);
    group->setEnabled(element.e.kind == layout::Kind::Line);
    form()->addRow(group);
    thickness_ = new QSpinBox(this);
    thickness_->setObjectName(QStringLiteral("SEVastagsag"));
    thickness_->setRange(0, 50);
    // A stored thickness outside 0..50 is shown clamped.
    thickness_->setValue(std::clamp(element.thickness(), 0, 50));
    form()->addRow(QStringLiteral("Vastagság:"), thickness_);
    addGeometry({{QStringLiteral("Szélesség"), {0, 2100}},
                 {QStringLiteral("X pozició"), {0, 2100}},
                 {QStringLiteral("Y pozició:"), {0, 2970}},
                 {QStringLiteral("Magasság"), {0, 2970}}});
    finish();
}

int TFormVonal::direction() const { return reverse_->isChecked() ? 1 : 0; }

void TFormVonal::applyFields() {
    // An odd pen width that was not changed stays as it was read.
    if (thickness_->value() != element().thickness()) element().e.size = thickness_->value() * 2;
}
