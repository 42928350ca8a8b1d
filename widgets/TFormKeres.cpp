/*
 * Builds the search dialog's controls, each with an object name, and exposes their values through
 * plain getters and setters over those widgets. The prompt label is translated whenever it is set.
 * Each time the dialog is shown, the mode goes back to searching from the start, the text field
 * gets the focus, and the window is widened to fit its title.
 */
#include "TFormKeres.h"

#include "Translation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TFormKeres::TFormKeres(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TFormKeres"));
    setWindowTitle(QStringLiteral("Keresés"));

    // The prompt is the caller's, translated as a text set by code.
    prompt_ = new QLabel(this);
    prompt_->setObjectName(QStringLiteral("Label1"));
    windowtreatment::setTextsFromCode(prompt_);
    windowtreatment::setTextsFromCode(this);  // the title is the caller's
    setPrompt(QStringLiteral("Keresett szöveg:"));
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("Edit1"));
    // When the prompt contains an "&" letter, that shortcut moves the focus into the text field.
    prompt_->setBuddy(text_);
    anywhere_ = new QCheckBox(QStringLiteral("Szöveg részlet bárhol"), this);
    anywhere_->setObjectName(QStringLiteral("CBBarhol"));
    ignoreCase_ = new QCheckBox(QStringLiteral("Kis- és nagybetű egyenértékű"), this);
    ignoreCase_->setObjectName(QStringLiteral("CBKisNagy"));
    // The case option starts ticked; the "anywhere" option starts clear.
    ignoreCase_->setChecked(true);

    modeBox_ = new QGroupBox(QStringLiteral("Keresési mód"), this);
    modeBox_->setObjectName(QStringLiteral("RGMod"));
    // A radio group: its buttons' captions are its items in the translation.
    fromStart_ = new QRadioButton(QStringLiteral("Keresés előlről"), modeBox_);
    fromStart_->setObjectName(QStringLiteral("RBElolrol"));
    afterCurrent_ = new QRadioButton(QStringLiteral("Keresés az adott pozició után"), modeBox_);
    afterCurrent_->setObjectName(QStringLiteral("RBPozicioUtan"));
    // Both radio buttons have modeBox_ as their parent, so they exclude each other and checking
    // one clears the other.
    fromStart_->setChecked(true);
    auto* modeLayout = new QVBoxLayout(modeBox_);
    modeLayout->addWidget(fromStart_);
    modeLayout->addWidget(afterCurrent_);

    // ok_ and cancel_ are set nowhere else in this file.
    QHBoxLayout* buttons = confirmRow(ok_, cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(text_);
    layout->addWidget(anywhere_);
    layout->addWidget(ignoreCase_);
    layout->addWidget(modeBox_);
    layout->addLayout(buttons);
}

// The label holds the translated text, so prompt() returns that text and not the argument.
void TFormKeres::setPrompt(const QString& prompt) { prompt_->setText(translation::text(prompt)); }
QString TFormKeres::prompt() const { return prompt_->text(); }

void TFormKeres::setOptionsVisible(bool anywhere, bool ignoreCase, bool mode) {
    anywhere_->setVisible(anywhere);
    ignoreCase_->setVisible(ignoreCase);
    modeBox_->setVisible(mode);
}

QString TFormKeres::text() const { return text_->text(); }
void TFormKeres::setText(const QString& text) { text_->setText(text); }
bool TFormKeres::anywhere() const { return anywhere_->isChecked(); }
void TFormKeres::setAnywhere(bool on) { anywhere_->setChecked(on); }
bool TFormKeres::ignoreCase() const { return ignoreCase_->isChecked(); }
void TFormKeres::setIgnoreCase(bool on) { ignoreCase_->setChecked(on); }
// Any state other than afterCurrent_ being checked reads as FromStart.
TFormKeres::Mode TFormKeres::mode() const { return afterCurrent_->isChecked() ? Mode::AfterCurrent : Mode::FromStart; }
void TFormKeres::setMode(Mode mode) { (mode == Mode::AfterCurrent ? afterCurrent_ : fromStart_)->setChecked(true); }

void TFormKeres::showEvent(QShowEvent* event) {
    // The caller's title ("Partner keresés név szerint") is read whole: the window is at least as
    // wide as the title in the bold caption font plus the title bar's icon and buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    // Example: a title 200 pixels wide in bold asks for 360 pixels; any title narrower than 160
    // pixels gives the floor of 320.
    setMinimumWidth(std::max(320, QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 160));
    // The mode is reset on every show, while the text and the check boxes keep their last values.
    setMode(Mode::FromStart);
    text_->setFocus();
    // With the old text selected, a new search term can be typed straight over it.
    text_->selectAll();
    BaseDialog::showEvent(event);
}
