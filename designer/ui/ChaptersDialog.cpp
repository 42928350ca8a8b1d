/*
 * Implements the chapters dialog's list and buttons. Each button calls one of the editing methods,
 * which changes the layout through the derived class's band operations, rebuilds the list from
 * bandNames with fill and then calls changed_. The derived constructor must call fill, because
 * this constructor leaves the list empty.
 */
#include "ChaptersDialog.h"

#include "Prompt.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace designer {

ChaptersDialog::ChaptersDialog(int maxBands, std::function<void()> changed, QWidget* parent)
    : BaseDialog(parent), maxBands_(maxBands), changed_(std::move(changed)) {
    setWindowTitle(QStringLiteral("Fejezetek"));
    auto* h = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LBFejezetek"));
    h->addWidget(list_);
    auto* buttons = new QVBoxLayout;
    // setAutoDefault(false) keeps a focused button from becoming the dialog's default button.
    auto button = [&](const QString& caption, const QString& name, auto&& action) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("Törlés"), QStringLiteral("BtnTorles"), [this] { removeCurrent(); });
    button(QStringLiteral("Beszurás ez elé"), QStringLiteral("BtnElej"), [this] { insertAt(0); });
    button(QStringLiteral("Beszurás ez után"), QStringLiteral("BtnUtan"), [this] { insertAt(1); });
    button(QStringLiteral("Mozgatás felfelé"), QStringLiteral("BtnFel"), [this] { moveCurrent(-1); });
    button(QStringLiteral("Mozgatás lefelé"), QStringLiteral("BtnLe"), [this] { moveCurrent(1); });
    buttons->addStretch();
    QPushButton* ok = button(QStringLiteral("Rendben"), QStringLiteral("BitBtnOK"), [this] { accept(); });
    setOkButton(ok);
    h->addLayout(buttons);
}

void ChaptersDialog::fill(int current) {
    list_->clear();
    list_->addItems(bandNames());
    // The wanted row is clamped into the list. For example, removing row 2 of three calls fill(2)
    // with two rows left, which selects row 1. An empty list gets no current row.
    if (list_->count() > 0) list_->setCurrentRow(std::clamp(current, 0, list_->count() - 1));
}

void ChaptersDialog::removeCurrent() {
    const int row = list_->currentRow();
    if (row < 0) return;
    if (list_->count() <= 1) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Az utolsó fejezet nem törölhető."));
        return;
    }
    removeBand(row);
    fill(row);
    if (changed_) changed_();
}

void ChaptersDialog::insertAt(int offset) {
    if (list_->count() >= maxBands_) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Legfeljebb %1 fejezet lehet.").arg(maxBands_));
        return;
    }
    QString name;
    if (!prompt::input(QStringLiteral("Uj fejezet"), QStringLiteral("Név:"), name)) return;
    // Example: with current row 2, "Beszurás ez után" inserts at 3. With no current row (-1), max
    // gives 0, and an empty list always inserts at 0 whatever the offset.
    const int at = std::max(0, list_->currentRow()) + (list_->count() == 0 ? 0 : offset);
    insertBand(at, name.trimmed());
    fill(at);
    if (changed_) changed_();
}

void ChaptersDialog::moveCurrent(int step) {
    const int row = list_->currentRow();
    const int to = row + step;
    // Moving the first row up or the last row down does nothing and calls neither swapBands nor
    // changed_.
    if (row < 0 || to < 0 || to >= list_->count()) return;
    swapBands(row, to);
    fill(to);
    if (changed_) changed_();
}

} // namespace designer
