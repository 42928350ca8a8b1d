/*
 * Builds the picture element dialog on the shared element dialog: a file name field with a browse
 * button, a frame check box with its width, and four geometry fields. The browse button looks for
 * .bmp files starting in `folder`. applyFields stores the trimmed file name as the caption, plus
 * the frame flag and width, into the element.
 */
#include "TFormKepTul.h"

#include "Prompt.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TFormKepTul::TFormKepTul(design::DesignElement& element, design::ElementClipboard& clipboard,
                         const layout::FontScale& scale, const QString& folder, QWidget* parent)
    : ElementDialog(element, clipboard, scale, QStringLiteral("Kép"), QStringLiteral("Kép elem törlése"), parent) {
    setObjectName(QStringLiteral("TFormKepTul"));
    file_ = new QLineEdit(element.caption(), this);
    file_->setObjectName(QStringLiteral("EdFajl"));
    file_->setMaxLength(layout::kMaxText);
    auto* browse = new QPushButton(QStringLiteral("tallózás"), this);
    browse->setObjectName(QStringLiteral("BtnTallozas"));
    // Without auto-default, Enter in the dialog does not press the browse button.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this, folder] {
        const QString chosen = prompt::openFile(QStringLiteral("Kép fájl"), folder, QStringLiteral("bmp fájlok (*.bmp)"));
        // On an empty result the field keeps its current text.
        if (chosen.isEmpty()) return;
        // A picture of the program folder is kept by its name, as the print looks there.
        const QFileInfo info(chosen);
        // A file lying directly in `folder` is stored by its bare name, such as "LOGO.BMP". A file
        // in a subfolder or anywhere else keeps the full path chosen.
        file_->setText(QDir(info.absolutePath()) == QDir(folder) ? info.fileName() : chosen);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(file_);
    row->addWidget(browse);
    form()->addRow(QStringLiteral("Fájl:"), row);
    frame_ = new QCheckBox(QStringLiteral("Keret"), this);
    frame_->setObjectName(QStringLiteral("CBKeret"));
    frame_->setChecked(element.frame);
    frameWidth_ = new QSpinBox(this);
    frameWidth_->setObjectName(QStringLiteral("SEKeret"));
    frameWidth_->setRange(1, 10);
    // A stored width outside 1..10 is clamped into the spin box range, so 0 shows as 1 and becomes
    // 1 once applied.
    frameWidth_->setValue(std::clamp(element.frameWidth, 1, 10));
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(frame_);
    frameRow->addWidget(frameWidth_);
    form()->addRow(frameRow);
    addGeometry({{QStringLiteral("Magasság:"), {5, 2970}},
                 {QStringLiteral("Szélesség"), {5, 2100}},
                 {QStringLiteral("X pozició"), {1, 2100}},
                 {QStringLiteral("Y pozició:"), {1, 2970}}});
    finish();
}

void TFormKepTul::applyFields() {
    element().setCaption(file_->text().trimmed());
    element().frame = frame_->isChecked();
    element().frameWidth = frameWidth_->value();
    setToolTip(element().caption());
}
