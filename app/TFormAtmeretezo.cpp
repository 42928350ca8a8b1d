/*
 * Edits the four scale factors of a ResizeSettings owned by the caller, one percent spin box per
 * factor, and stores them when the dialog closes. The spin boxes start from the values in the
 * settings. done copies them back only on acceptance, then writes the settings to the program
 * folder whichever way the dialog closed. A failed write is reported before the dialog finishes.
 */
#include "TFormAtmeretezo.h"

#include "Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormAtmeretezo::TFormAtmeretezo(const QString& programFolder, ResizeSettings& settings, QWidget* parent)
    : BaseDialog(parent, WindowKind::Auxiliary), folder_(programFolder), settings_(settings) {
    setWindowTitle(QStringLiteral("Képernyő átméretezés"));
    setObjectName(QStringLiteral("TFormAtmeretezo"));
    setHelpTopic(QStringLiteral("beallitasok"));
    auto makeField = [this](int value) {
        auto* s = new QSpinBox(this);
        // Whole percents from 10 to 1000. A stored value outside this range is clamped by QSpinBox
        // when set: 5 shows as 10, and OK then saves 10.
        s->setRange(10, 1000);
        s->setSuffix(QStringLiteral(" %"));
        s->setValue(value);
        return s;
    };
    windowFont_ = makeField(settings.FontSzorzo);
    windowFont_->setObjectName(QStringLiteral("SpinFontSzorzo"));
    windowSize_ = makeField(settings.GrSzorzo);
    windowSize_->setObjectName(QStringLiteral("SpinGrSzorzo"));
    layoutScreen_ = makeField(settings.DspFontSzorzo);
    layoutScreen_->setObjectName(QStringLiteral("SpinDspFontSzorzo"));
    layoutPrint_ = makeField(settings.PrintFontSzorzo);
    layoutPrint_->setObjectName(QStringLiteral("SpinPrintFontSzorzo"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ablakok betűmérete:"), windowFont_);
    form->addRow(QStringLiteral("Ablakok mérete:"), windowSize_);
    form->addRow(QStringLiteral("Számlakép betűmérete a képernyőn:"), layoutScreen_);
    form->addRow(QStringLiteral("Számlakép betűmérete nyomtatáskor:"), layoutPrint_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow());
}

void TFormAtmeretezo::done(int result) {
    if (result == QDialog::Accepted) {
        settings_.FontSzorzo = windowFont_->value();
        settings_.GrSzorzo = windowSize_->value();
        settings_.DspFontSzorzo = layoutScreen_->value();
        settings_.PrintFontSzorzo = layoutPrint_->value();
    }
    // The write also runs on cancel, so it stores whatever settings_ already held.
    // BaseDialog::done runs after a failed write as well, so the dialog closes even then.
    QString error;
    if (!resizesettings::write(folder_, settings_, &error)) prompt::error(QStringLiteral("HIBA!"), error);
    BaseDialog::done(result);
}
