#include "TFormfejezetek.h"

#include "Prompt.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TFormfejezetek::TFormfejezetek(design::Design& design, std::function<void()> changed, QWidget* parent)
    : BaseDialog(parent), design_(design), changed_(std::move(changed)) {
    setObjectName(QStringLiteral("TFormfejezetek"));
    setWindowTitle(QStringLiteral("Fejezetek"));
    auto* h = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LBFejezetek"));
    h->addWidget(list_);
    auto* buttons = new QVBoxLayout;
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
    fill(0);
}

void TFormfejezetek::fill(int current) {
    list_->clear();
    for (const auto& s : design_.sections) list_->addItem(s.name);
    if (list_->count() > 0) list_->setCurrentRow(std::clamp(current, 0, list_->count() - 1));
}

void TFormfejezetek::removeCurrent() {
    const int row = list_->currentRow();
    if (row < 0) return;
    if (design_.sections.size() <= 1) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Az utolsó fejezet nem törölhető."));
        return;
    }
    design_.sections.erase(design_.sections.begin() + row);
    fill(row);
    if (changed_) changed_();
}

void TFormfejezetek::insertAt(int offset) {
    if (static_cast<int>(design_.sections.size()) >= design::kMaxSections) {
        prompt::error(QStringLiteral("HIBA!"), QStringLiteral("Legfeljebb %1 fejezet lehet.").arg(design::kMaxSections));
        return;
    }
    QString name;
    if (!prompt::input(QStringLiteral("Uj fejezet"), QStringLiteral("Név:"), name)) return;
    design::DesignSection s;
    s.name = name.trimmed();
    s.width = design::kNewWidth;
    s.height = 100;
    const int at = std::max(0, list_->currentRow()) + (design_.sections.empty() ? 0 : offset);
    design_.sections.insert(design_.sections.begin() + at, std::move(s));
    fill(at);
    if (changed_) changed_();
}

void TFormfejezetek::moveCurrent(int step) {
    const int row = list_->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= static_cast<int>(design_.sections.size())) return;
    std::swap(design_.sections[row], design_.sections[to]);
    fill(to);
    if (changed_) changed_();
}
