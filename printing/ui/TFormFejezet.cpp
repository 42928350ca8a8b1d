#include "TFormFejezet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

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

} // namespace

TFormFejezet::TFormFejezet(design::DesignSection& section, std::function<void(int)> openElement, QWidget* parent)
    : BaseDialog(parent), section_(section), openElement_(std::move(openElement)) {
    setObjectName(QStringLiteral("TFormFejezet"));
    setWindowTitle(QStringLiteral("Fejezet"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(section.name, this);
    name_->setObjectName(QStringLiteral("EdNev"));
    form->addRow(QStringLiteral("Név:"), name_);
    height_ = new QSpinBox(this);
    height_->setObjectName(QStringLiteral("SEMagassag"));
    height_->setRange(5, 2000);
    height_->setValue(std::clamp(section.height, 5, 2000));
    form->addRow(QStringLiteral("Magasság:"), height_);
    frame_ = new QCheckBox(QStringLiteral("Keret"), this);
    frame_->setObjectName(QStringLiteral("CBKeret"));
    frame_->setChecked(section.frame);
    frameWidth_ = new QSpinBox(this);
    frameWidth_->setObjectName(QStringLiteral("SEKeret"));
    frameWidth_->setRange(1, 10);
    frameWidth_->setValue(std::clamp(section.frameWidth, 1, 10));
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(frame_);
    frameRow->addWidget(frameWidth_);
    form->addRow(frameRow);
    minFree_ = new QSpinBox(this);
    minFree_->setObjectName(QStringLiteral("SEMinSzabad"));
    minFree_->setRange(0, 300);
    minFree_->setValue(std::clamp(section.minFree, 0, 300));
    form->addRow(QStringLiteral("Min.szabad hely az oldalon (mm):"), minFree_);
    contents_ = new QListWidget(this);
    contents_->setObjectName(QStringLiteral("LBTartalom"));
    form->addRow(QStringLiteral("Tartalom:"), contents_);
    v->addLayout(form);
    fillContents();
    connect(contents_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!openElement_) return;
        openElement_(contents_->row(item));
        fillContents();
    });
    QPushButton *ok = nullptr, *cancel = nullptr;
    v->addLayout(confirmRow(ok, cancel, [this] {
        apply();
        accept();
    }));
}

void TFormFejezet::fillContents() {
    contents_->clear();
    for (const auto& d : section_.elements) contents_->addItem(shownCaption(d));
}

void TFormFejezet::apply() {
    section_.name = name_->text().trimmed();
    section_.height = height_->value();
    section_.frame = frame_->isChecked();
    section_.frameWidth = frameWidth_->value();
    section_.minFree = minFree_->value();
}
