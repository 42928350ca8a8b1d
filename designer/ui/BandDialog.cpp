/*
 * Builds a property dialog for one band from a BandProperties value and reads the edited values
 * back through properties(). The band's contents are listed through two callbacks: one supplies
 * the captions, the other opens the element at a list row, after which the list is rebuilt. The
 * confirm action passes properties() to store before accept closes the dialog.
 */
#include "BandDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

BandDialog::BandDialog(const BandProperties& band, int maxHeight, std::function<QStringList()> captions,
                       std::function<void(int)> openElement, QWidget* parent)
    : BaseDialog(parent), captions_(std::move(captions)), openElement_(std::move(openElement)) {
    setWindowTitle(QStringLiteral("Fejezet"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(band.name, this);
    name_->setObjectName(QStringLiteral("EdNev"));
    form->addRow(QStringLiteral("Név:"), name_);
    height_ = new QSpinBox(this);
    height_->setObjectName(QStringLiteral("SEMagassag"));
    height_->setRange(5, maxHeight);
    // Values outside a spin box's range are clamped before display, so properties() can differ
    // from the band passed in even when nothing is edited: a height of 3 comes back as 5.
    height_->setValue(std::clamp(band.height, 5, maxHeight));
    form->addRow(QStringLiteral("Magasság:"), height_);
    border_ = new QCheckBox(QStringLiteral("Keret"), this);
    border_->setObjectName(QStringLiteral("CBKeret"));
    border_->setChecked(band.border);
    borderWidth_ = new QSpinBox(this);
    borderWidth_->setObjectName(QStringLiteral("SEKeret"));
    borderWidth_->setRange(1, 10);
    borderWidth_->setValue(std::clamp(band.borderWidth, 1, 10));
    auto* borderRow = new QHBoxLayout;
    borderRow->addWidget(border_);
    borderRow->addWidget(borderWidth_);
    form->addRow(borderRow);
    minFree_ = new QSpinBox(this);
    minFree_->setObjectName(QStringLiteral("SEMinSzabad"));
    minFree_->setRange(0, 300);
    minFree_->setValue(std::clamp(band.minFree, 0, 300));
    form->addRow(QStringLiteral("Min.szabad hely az oldalon (mm):"), minFree_);
    contents_ = new QListWidget(this);
    contents_->setObjectName(QStringLiteral("LBTartalom"));
    form->addRow(QStringLiteral("Tartalom:"), contents_);
    v->addLayout(form);
    fillContents();
    connect(contents_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!openElement_) return;
        // The row passed is the list row, which follows the captions' order; rebuilding afterwards
        // shows captions that the element dialog may have changed.
        openElement_(contents_->row(item));
        fillContents();
    });
    QPushButton *ok = nullptr, *cancel = nullptr;
    v->addLayout(confirmRow(ok, cancel, [this] {
        store(properties());
        accept();
    }));
}

BandProperties BandDialog::properties() const {
    BandProperties b;
    // The name is trimmed, so surrounding spaces are not kept.
    b.name = name_->text().trimmed();
    b.height = height_->value();
    b.border = border_->isChecked();
    b.borderWidth = borderWidth_->value();
    b.minFree = minFree_->value();
    return b;
}

void BandDialog::fillContents() {
    contents_->clear();
    // Without a captions callback the list stays empty.
    if (captions_) contents_->addItems(captions_());
}

} // namespace designer
