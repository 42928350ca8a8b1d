#pragma once
// The element tools of both layout editors' tool bars: "Fix szöveg", "Adat", "Kép", "Vonal" and
// "Semmi" as one exclusive group (object names FixSzoveg, Adat, Kep, Vonal, Semmi), "Semmi"
// chosen at first.
#include <QList>

#include <functional>

class QAction;
class QToolBar;

namespace designer {

/// The kinds of element a tool places, in tool order.
enum class Tool { Text, Field, Picture, Line, None };

/// Adds the five tools to `bar`; `choose` is called with the tool clicked. The actions in
/// tool order.
QList<QAction*> addElementTools(QToolBar* bar, const std::function<void(Tool)>& choose);

} // namespace designer
