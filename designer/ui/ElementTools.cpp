/*
 * Creates the five checkable tool actions in one QActionGroup, which is exclusive by default, and
 * connects each to choose with its Tool value.
 */
#include "ElementTools.h"

#include <QActionGroup>
#include <QToolBar>

namespace designer {

QList<QAction*> addElementTools(QToolBar* bar, const std::function<void(Tool)>& choose) {
    // The group is parented to the bar, which owns it.
    auto* group = new QActionGroup(bar);
    const std::pair<const char*, const char*> tools[] = {{"FixSzoveg", "Fix szöveg"},
                                                         {"Adat", "Adat"},
                                                         {"Kep", "Kép"},
                                                         {"Vonal", "Vonal"},
                                                         {"Semmi", "Semmi"}};
    QList<QAction*> actions;
    for (int i = 0; i < 5; ++i) {
        QAction* a = bar->addAction(QString::fromUtf8(tools[i].second));
        a->setObjectName(QLatin1String(tools[i].first));
        a->setCheckable(true);
        group->addAction(a);
        // The index is cast straight to Tool, so the tools array must stay in the enum's order.
        const Tool tool = static_cast<Tool>(i);
        QObject::connect(a, &QAction::triggered, bar, [choose, tool] { choose(tool); });
        actions << a;
    }
    // This checks "Semmi" (Tool::None). setChecked does not emit triggered, so choose is not
    // called at start.
    actions.last()->setChecked(true);
    return actions;
}

} // namespace designer
