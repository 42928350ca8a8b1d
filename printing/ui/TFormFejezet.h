#pragma once
// Property dialog "Fejezet" of an invoice layout band: the shared band dialog with heights up to
// 2000 pixels; the frame and the free space act on the screen only.
#include "BandDialog.h"
#include "LayoutDesign.h"

class TFormFejezet : public designer::BandDialog {
    Q_OBJECT
public:
    /// `openElement` opens the dialog of element `index` of the band (it may remove it).
    TFormFejezet(design::DesignSection& section, std::function<void(int index)> openElement, QWidget* parent = nullptr);

protected:
    void store(const designer::BandProperties& band) override;

private:
    design::DesignSection& section_;
};
