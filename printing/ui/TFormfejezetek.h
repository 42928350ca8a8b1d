#pragma once
// The chapters dialog "Fejezetek": the bands by name, with "Törlés" (the last band cannot be
// removed), "Beszurás ez elé" and "Beszurás ez után" (an empty band of 645 x 100 pixels under a
// name asked in "Uj fejezet"), "Mozgatás felfelé" and "Mozgatás lefelé", and "Rendben". Every
// change is made on the design at once; `changed` re-stacks the bands on the screen.
#include "BaseDialog.h"
#include "LayoutDesign.h"

#include <functional>

class QListWidget;

class TFormfejezetek : public BaseDialog {
    Q_OBJECT
public:
    TFormfejezetek(design::Design& design, std::function<void()> changed, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }

    void removeCurrent();
    void insertAt(int offset); ///< 0 before the current band, 1 after it
    void moveCurrent(int step);

private:
    void fill(int current);

    design::Design& design_;
    std::function<void()> changed_;
    QListWidget* list_;
};
