#pragma once
#include "BaseDialog.h"
#include "ResizeSettings.h"

class QSpinBox;

/// "Képernyő átméretezés": the four scale factors in whole percent. OK stores them and writes
/// "Resize.ini"; cancel writes the current values back.
class TFormAtmeretezo : public BaseDialog {
    Q_OBJECT
public:
    TFormAtmeretezo(const QString& programFolder, ResizeSettings& settings, QWidget* parent = nullptr);

    QSpinBox* windowFont() const { return windowFont_; }
    QSpinBox* windowSize() const { return windowSize_; }
    QSpinBox* layoutScreenFont() const { return layoutScreen_; }
    QSpinBox* layoutPrintFont() const { return layoutPrint_; }

    void done(int result) override;

private:
    QString folder_;
    ResizeSettings& settings_;
    QSpinBox* windowFont_;
    QSpinBox* windowSize_;
    QSpinBox* layoutScreen_;
    QSpinBox* layoutPrint_;
};
