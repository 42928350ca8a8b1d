#pragma once
// The report layout editor's band dialog "Fejezet" on the shared band dialog: heights up to 400
// pixels at zoom 1; the border and the minimum free space are saved with the layout.
#include "BandDialog.h"
#include "ReportLayout.h"

namespace listerv {

class TFormRepFejezet : public designer::BandDialog {
    Q_OBJECT
public:
    /// `band` holds zoom-1 values while the dialog is open.
    TFormRepFejezet(LayoutBand& band, std::function<void(int index)> openElement, QWidget* parent = nullptr);

protected:
    void store(const designer::BandProperties& band) override;

private:
    LayoutBand& band_;
};

} // namespace listerv
