#pragma once
// The invoice designer's chapters dialog "Fejezetek" on the shared one: inserted bands are
// 645 x 100 pixels.
#include "ChaptersDialog.h"
#include "LayoutDesign.h"

class TFormfejezetek : public designer::ChaptersDialog {
    Q_OBJECT
public:
    TFormfejezetek(design::Design& design, std::function<void()> changed, QWidget* parent = nullptr);

protected:
    QStringList bandNames() const override;
    void removeBand(int index) override;
    void insertBand(int index, const QString& name) override;
    void swapBands(int a, int b) override;

private:
    design::Design& design_;
};
