/*
 * Builds the print dialog, used both for printing and, in Setup mode, for storing printer settings
 * alone. Its controls start from the given PrintSettings. settings() reads them back over a copy
 * of those settings, so any field without a control passes through unchanged. updateEnabled
 * enables the page range, graphic and character controls according to the chosen radio buttons.
 * Confirming passes the read settings to onConfirm and closes unless it returns false; choosing a
 * printer calls onPrinterChosen at once.
 */
#include "TFormNyomtatas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace listerv {

namespace {

// The range is set before the value, so an out-of-range value is clamped. For example, 12 saved
// copies show as 10 in the 0 to 10 copies box.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

} // namespace

TFormNyomtatas::TFormNyomtatas(Mode mode, const PrintSettings& settings, int pageCount, const QStringList& printers,
                               QWidget* parent)
    : BaseDialog(parent), mode_(mode), base_(settings) {
    setObjectName(QStringLiteral("TFormNyomtatas"));
    setWindowTitle(QStringLiteral("Nyomtatás"));
    auto* layout = new QVBoxLayout(this);

    // Range: all pages are chosen whenever the panel opens.
    const int last = mode == Mode::Setup ? 99999 : std::max(1, pageCount);
    // The page boxes run from 1 to last: 99999 in Setup mode, otherwise the page count but at
    // least 1, so an empty document still gets a valid 1 to 1 range. The "to" box starts on the
    // last page.
    rangeBox_ = new QGroupBox(QStringLiteral("Nyomtatandó tartomány"), this);
    rangeBox_->setObjectName(QStringLiteral("GbTartomany"));
    auto* range = new QGridLayout(rangeBox_);
    all_ = new QRadioButton(QStringLiteral("Minden Lap"), rangeBox_);
    all_->setObjectName(QStringLiteral("RbMind"));
    all_->setChecked(true);
    pages_ = new QRadioButton(QStringLiteral("&Oldalak"), rangeBox_);
    pages_->setObjectName(QStringLiteral("RbOldalak"));
    from_ = spin(rangeBox_, "SeTol", 1, last, 1);
    to_ = spin(rangeBox_, "SeIg", 1, last, last);
    range->addWidget(all_, 0, 0, 1, 4);
    range->addWidget(pages_, 1, 0);
    range->addWidget(from_, 1, 1);
    range->addWidget(new QLabel(QStringLiteral("-tól"), rangeBox_), 1, 2);
    range->addWidget(to_, 1, 3);
    range->addWidget(new QLabel(QStringLiteral("-ig"), rangeBox_), 1, 4);
    layout->addWidget(rangeBox_);

    auto* copiesRow = new QHBoxLayout;
    copiesLabel_ = new QLabel(QStringLiteral("Másolatok"), this);
    copies_ = spin(this, "SeMasolat", 0, 10, settings.copies);
    copiesLabel_->setBuddy(copies_);
    copiesRow->addWidget(copiesLabel_);
    copiesRow->addWidget(copies_);
    copiesRow->addStretch();
    layout->addLayout(copiesRow);

    auto* modeBox = new QGroupBox(QStringLiteral("Mód:"), this);
    auto* modeGrid = new QGridLayout(modeBox);
    graphic_ = new QRadioButton(QStringLiteral("Grafikus"), modeBox);
    graphic_->setObjectName(QStringLiteral("RbGrafikus"));
    character_ = new QRadioButton(QStringLiteral("Karakteres"), modeBox);
    character_->setObjectName(QStringLiteral("RbKarakteres"));
    (settings.character && !settings.graphic ? character_ : graphic_)->setChecked(true);
    // The mode follows the rule printWith uses: character only when character is set and graphic
    // is not, and graphic for every other combination, including neither or both.
    if (settings.character && settings.graphic) graphic_->setChecked(true);
    modeGrid->addWidget(graphic_, 0, 0);
    modeGrid->addWidget(character_, 0, 2);

    auto* graphicForm = new QFormLayout;
    x_ = spin(modeBox, "SeXSzorzo", 0, 400, settings.xPercent);
    y_ = spin(modeBox, "SeYSzorzo", 0, 400, settings.yPercent);
    font_ = spin(modeBox, "SeFontSzorzo", 0, 400, settings.fontPercent);
    graphicForm->addRow(QStringLiteral("Méretezés X %"), x_);
    graphicForm->addRow(QStringLiteral("Y %"), y_);
    graphicForm->addRow(QStringLiteral("Betü méret %:"), font_);
    printer_ = new QComboBox(modeBox);
    printer_->setObjectName(QStringLiteral("CbNyomtato"));
    printer_->addItems(printers);
    // A saved index outside the list leaves the combo on its first printer, or on none when the
    // list is empty.
    if (settings.printer >= 0 && settings.printer < printer_->count()) printer_->setCurrentIndex(settings.printer);
    auto* printerLabel = new QLabel(QStringLiteral("&Nyomtató:"), modeBox);
    printerLabel->setBuddy(printer_);
    graphicForm->addRow(printerLabel, printer_);
    modeGrid->addLayout(graphicForm, 1, 0);

    auto* marginForm = new QFormLayout;
    // Margins are limited to 2 through 50 percent; a saved value outside that is clamped.
    top_ = spin(modeBox, "SeFelso", 2, 50, settings.topPercent);
    left_ = spin(modeBox, "SeBal", 2, 50, settings.leftPercent);
    marginForm->addRow(QStringLiteral("Felső margó %"), top_);
    marginForm->addRow(QStringLiteral("Bal margó %"), left_);
    modeGrid->addLayout(marginForm, 1, 1);

    auto* charForm = new QFormLayout;
    port_ = new QComboBox(modeBox);
    port_->setObjectName(QStringLiteral("CbPort"));
    port_->addItems(portNames());
    port_->setCurrentIndex(settings.port);
    type_ = new QComboBox(modeBox);
    type_->setObjectName(QStringLiteral("CbTipus"));
    type_->addItems(printerTypeNames());
    type_->setCurrentIndex(int(settings.printerType));
    charForm->addRow(QStringLiteral("Vezérlés:"), port_);
    charForm->addRow(QString(), type_);
    modeGrid->addLayout(charForm, 1, 2);
    layout->addWidget(modeBox);

    QPushButton *ok = nullptr, *cancel = nullptr;
    // confirmRow sets ok and cancel through the references and ties OK to confirm, so ok is valid
    // on the next line.
    layout->addLayout(confirmRow(ok, cancel, [this] { confirm(); }));
    ok->setText(mode == Mode::Setup ? QStringLiteral("Tárolás") : QStringLiteral("&Nyomtatás"));

    // The hidden controls are still read by settings(). A stored setup therefore always has all
    // pages chosen, from 1 to 99999, with the copies as loaded.
    if (mode == Mode::Setup) {
        // Only the settings: what to print and how many times is decided at printing.
        rangeBox_->hide();
        copiesLabel_->hide();
        copies_->hide();
    }

    connect(pages_, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(graphic_, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    // An index of -1, such as for an empty list, is not forwarded.
    connect(printer_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (onPrinterChosen && i >= 0) onPrinterChosen(i);
    });
    // One initial call matches the enabled state to the starting radios before any toggle fires.
    updateEnabled();
}

// Only pages_ and graphic_ are read, because each pair shares a group box and is mutually
// exclusive. The margins stay enabled in both modes.
void TFormNyomtatas::updateEnabled() {
    const bool range = pages_->isChecked();
    from_->setEnabled(range);
    to_->setEnabled(range);
    const bool graphic = graphic_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(x_), static_cast<QWidget*>(y_), static_cast<QWidget*>(font_),
                       static_cast<QWidget*>(printer_)})
        w->setEnabled(graphic);
    port_->setEnabled(!graphic);
    type_->setEnabled(!graphic);
}

// Starting from base_ keeps fields the panel has no control for. A type index of 1 maps to Hp, and
// any other, including -1, maps to Epson. The printer keeps base_'s index when the combo is empty.
PrintSettings TFormNyomtatas::settings() const {
    PrintSettings s = base_;
    s.allPages = all_->isChecked();
    s.range = pages_->isChecked();
    s.from = from_->value();
    s.to = to_->value();
    s.copies = copies_->value();
    s.xPercent = x_->value();
    s.yPercent = y_->value();
    s.fontPercent = font_->value();
    s.topPercent = top_->value();
    s.leftPercent = left_->value();
    s.graphic = graphic_->isChecked();
    s.character = character_->isChecked();
    s.port = port_->currentIndex();
    s.printerType = type_->currentIndex() == 1 ? PrinterType::Hp : PrinterType::Epson;
    if (printer_->currentIndex() >= 0) s.printer = printer_->currentIndex();
    return s;
}

// With no callback the dialog simply closes; otherwise it stays open when the callback returns
// false, as when saving or printing failed.
void TFormNyomtatas::confirm() {
    if (!onConfirm || onConfirm(settings())) accept();
}

} // namespace listerv
