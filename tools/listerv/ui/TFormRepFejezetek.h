#pragma once
// The report layout editor's chapters dialog "Fejezetek" on the shared one: at most 10 bands;
// an inserted band is 645 x 100 pixels at zoom 1.
#include "ChaptersDialog.h"
#include "ReportLayout.h"

namespace listerv {

class TFormRepFejezetek : public designer::ChaptersDialog {
    Q_OBJECT
public:
    /// `zoom`: the editor's zoom, which a new band's size follows.
    TFormRepFejezetek(ReportLayout& layout, int zoom, std::function<void()> changed,
                      QWidget* parent = nullptr);

protected:
    QStringList bandNames() const override;
    void removeBand(int index) override;
    void insertBand(int index, const QString& name) override;
    void swapBands(int a, int b) override;

private:
    ReportLayout& layout_;
    int zoom_;
};

} // namespace listerv
