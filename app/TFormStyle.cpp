/*
 * Edits the handling style (six window colours, what Enter does, plain or custom appearance)
 * together with the mixed-language print flag held by Tini. The controls change edited_, and the
 * caller's style_ is assigned from it only after save has written both the style file and the
 * flag. A cancel therefore leaves style_ as it was. The colour buttons go through pickColor and
 * setColor, which keep the three sample labels in step with edited_.
 */
#include "TFormStyle.h"

#include "PrinterSetups.h"
#include "Prompt.h"
#include "Tini.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The six colours in the order of the file: three backgrounds, then three texts.
TColor& colorRef(HandlingStyle& s, int which) {
    // Indexes 0 to 2 are the backgrounds and 3 to 5 the texts of the same three windows, so window
    // i uses i and i + 3. Any other index, negatives included, yields the message text.
    switch (which) {
    case 0: return s.normalBackground;
    case 1: return s.auxiliaryBackground;
    case 2: return s.messageBackground;
    case 3: return s.normalText;
    case 4: return s.auxiliaryText;
    default: return s.messageText;
    }
}
} // namespace

TFormStyle::TFormStyle(const QString& programFolder, const QString& companyFolder, HandlingStyle& style, Tini& ini,
                       QWidget* parent)
    : BaseDialog(parent, WindowKind::Auxiliary), programFolder_(programFolder), companyFolder_(companyFolder), style_(style), edited_(style),
      ini_(ini) {
    setWindowTitle(QStringLiteral("Beállitások"));
    setObjectName(QStringLiteral("TFormStyle"));
    setHelpTopic(QStringLiteral("beallitasok"));
    auto* colours = new QGroupBox(QStringLiteral("Színek"), this);
    colours->setObjectName(QStringLiteral("GroupBoxSzinek"));
    auto* grid = new QGridLayout(colours);
    const QString names[3] = {QStringLiteral("Normál ablak"), QStringLiteral("Segéd ablak"), QStringLiteral("Üzenet ablak")};
    for (int i = 0; i < 3; ++i) {
        samples_[i] = new QLabel(names[i], colours);
        samples_[i]->setObjectName(QStringLiteral("LabelMinta%1").arg(i));
        samples_[i]->setAutoFillBackground(true);
        samples_[i]->setMinimumWidth(160);
        samples_[i]->setAlignment(Qt::AlignCenter);
        samples_[i]->setFrameShape(QFrame::Box);
        auto* bg = new QPushButton(QStringLiteral("Háttér..."), colours);
        bg->setObjectName(QStringLiteral("BtnHatter%1").arg(i));
        auto* fg = new QPushButton(QStringLiteral("Betű..."), colours);
        fg->setObjectName(QStringLiteral("BtnBetu%1").arg(i));
        // Each row's background button edits colour i and its text button colour i + 3. For
        // example, the "Segéd ablak" row edits 1 and 4.
        connect(bg, &QPushButton::clicked, this, [this, i] { pickColor(i); });
        connect(fg, &QPushButton::clicked, this, [this, i] { pickColor(i + 3); });
        grid->addWidget(samples_[i], i, 0);
        grid->addWidget(bg, i, 1);
        grid->addWidget(fg, i, 2);
    }

    auto* enter = new QGroupBox(QStringLiteral("ENTER billentyű"), this);
    enter->setObjectName(QStringLiteral("RGEnter"));
    auto* enterLayout = new QVBoxLayout(enter);
    enterConfirms_ = new QRadioButton(QStringLiteral("Rendben"), enter);
    enterNext_ = new QRadioButton(QStringLiteral("Következő mező"), enter);
    enterLayout->addWidget(enterConfirms_);
    enterLayout->addWidget(enterNext_);
    (edited_.enterStyle == HandlingStyle::kEnterMovesToNextField ? enterNext_ : enterConfirms_)->setChecked(true);

    auto* look = new QGroupBox(QStringLiteral("Megjelenés"), this);
    look->setObjectName(QStringLiteral("RGMegjelenes"));
    auto* lookLayout = new QVBoxLayout(look);
    plain_ = new QRadioButton(QStringLiteral("Alap"), look);
    custom_ = new QRadioButton(QStringLiteral("Egyedi"), look);
    lookLayout->addWidget(plain_);
    lookLayout->addWidget(custom_);
    (edited_.customAppearance ? custom_ : plain_)->setChecked(true);

    mixed_ = new QCheckBox(QStringLiteral("Vegyes nyelvü példányok nyomtatása"), this);
    mixed_->setObjectName(QStringLiteral("CheckBoxVegyes"));
    // The box starts from Tini's UTSOMAGYAR. save writes it back through saveUtsomagyar with both
    // the program and the company folder.
    mixed_->setChecked(ini_.UTSOMAGYAR);
    auto* printer = new QPushButton(QStringLiteral("Nyom&tató beállitás"), this);
    printer->setObjectName(QStringLiteral("BtnNyomtato"));
    // The printer setup of the plain-paper printer, the one most prints go to.
    connect(printer, &QPushButton::clicked, this, [this] { printersetup::runSetupDialog(this, printersetup::Plain); });

    auto* row = new QHBoxLayout;
    row->addWidget(enter);
    row->addWidget(look);
    // OK runs save, which accepts the dialog itself. The printer button is placed first in that
    // row.
    QHBoxLayout* buttons = okCancelRow([this] { save(); });
    buttons->insertWidget(0, printer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colours);
    layout->addLayout(row);
    layout->addWidget(mixed_);
    layout->addLayout(buttons);
    refreshSamples();
}

void TFormStyle::setColor(int which, TColor color) {
    colorRef(edited_, which) = color;
    refreshSamples();
}

void TFormStyle::pickColor(int which) {
    const QColor chosen = QColorDialog::getColor(platformcolor::toQColor(colorRef(edited_, which)), this);
    // QColorDialog returns an invalid colour when cancelled, and the colour then stays as it was.
    if (chosen.isValid()) setColor(which, platformcolor::fromQColor(chosen));
}

void TFormStyle::refreshSamples() {
    for (int i = 0; i < 3; ++i) {
        QPalette p = samples_[i]->palette();
        // The label paints this Window colour only because auto-fill of the background was
        // switched on in the constructor.
        p.setColor(QPalette::Window, platformcolor::toQColor(colorRef(edited_, i)));
        p.setColor(QPalette::WindowText, platformcolor::toQColor(colorRef(edited_, i + 3)));
        samples_[i]->setPalette(p);
    }
}

void TFormStyle::save() {
    edited_.enterStyle = enterNext_->isChecked() ? HandlingStyle::kEnterMovesToNextField : HandlingStyle::kEnterConfirms;
    edited_.customAppearance = custom_->isChecked();
    QString error;
    // The style file is written before the flag. If the flag write then fails, the file already
    // holds the new style while style_ keeps the old one and the dialog stays open.
    if (!handlingstyle::write(programFolder_, edited_, &error)) {
        prompt::error(QStringLiteral("HIBA!"), error);
        return;
    }
    if (!ini_.saveUtsomagyar(programFolder_, companyFolder_, mixed_->isChecked(), &error)) {
        prompt::error(QStringLiteral("HIBA!"), error);
        return;
    }
    // Only after both writes succeed are the caller's style and BaseDialog's Enter behaviour
    // changed.
    style_ = edited_;
    BaseDialog::setEnterStyle(style_.enterStyle);
    accept();
}
