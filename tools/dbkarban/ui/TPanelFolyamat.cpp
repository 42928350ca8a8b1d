/*
 * A progress panel for long jobs that run on the GUI thread. It has a bold step line, a file line
 * and a percentage bar. setStep starts a step by clearing the file line and resetting the bar.
 * setFileName and setProgress update their parts and then call refresh, which processes pending
 * non-input events only while the panel is visible.
 */
#include "TPanelFolyamat.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TPanelFolyamat::TPanelFolyamat(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PanelFolyamat"));
    setWindowTitle(QStringLiteral("Dbkarban"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    step_ = new QLabel(this);
    step_->setObjectName(QStringLiteral("LabelLepes"));
    QFont bold = step_->font();
    bold.setBold(true);
    step_->setFont(bold);
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("LabelFajl"));
    // A long path is cut at the panel's edge instead of widening the window.
    file_->setMinimumWidth(1);
    file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    layout->addWidget(step_);
    layout->addWidget(file_);
    layout->addWidget(bar_);
    resize(460, 110);
}

void TPanelFolyamat::setStep(const QString& text) {
    step_->setText(text);
    // A new step clears the previous step's file name so a stale name is never shown.
    file_->clear();
    setProgress(0);
}

void TPanelFolyamat::setFileName(const QString& name) {
    file_->setText(name);
    refresh();
}

void TPanelFolyamat::setProgress(int percent) {
    // A negative percent switches the bar to busy mode (range 0..0). Other values are clamped, so
    // 130 shows as 100.
    if (percent < 0) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, 100);
        bar_->setValue(qBound(0, percent, 100));
    }
    refresh();
}

QString TPanelFolyamat::step() const {
    return step_->text();
}
// Returns the text as set, even when the label shows it cut short.
QString TPanelFolyamat::fileName() const {
    return file_->text();
}

void TPanelFolyamat::refresh() {
    // The work runs on the window's own thread: the panel repaints between its steps.
    if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
