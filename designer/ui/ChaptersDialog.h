#pragma once
// The chapters dialog "Fejezetek" of both layout editors: the bands by name, with "Törlés" (the
// last band cannot be removed), "Beszurás ez elé" and "Beszurás ez után" (an empty band under a
// name asked in "Uj fejezet"), "Mozgatás felfelé" and "Mozgatás lefelé", and "Rendben". Every
// change is made on the layout at once through the editor's own band operations; `changed`
// re-stacks the bands on the screen.
#include "BaseDialog.h"

#include <functional>

class QListWidget;

namespace designer {

class ChaptersDialog : public BaseDialog {
    Q_OBJECT
public:
    QListWidget* list() const { return list_; }

    void removeCurrent();
    void insertAt(int offset); ///< 0 before the current band, 1 after it
    void moveCurrent(int step);

protected:
    /// Call `fill(0)` at the end of the derived constructor.
    ChaptersDialog(int maxBands, std::function<void()> changed, QWidget* parent);
    void fill(int current);

    virtual QStringList bandNames() const = 0;
    virtual void removeBand(int index) = 0;
    /// An empty band (645 x 100 pixels) named `name` at `index`.
    virtual void insertBand(int index, const QString& name) = 0;
    virtual void swapBands(int a, int b) = 0;

private:
    int maxBands_;
    std::function<void()> changed_;
    QListWidget* list_;
};

} // namespace designer
