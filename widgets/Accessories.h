#pragma once
// F10 and F11 of every window: the outside calculator and calendar programs when the machine has
// them, otherwise the program's own calculator ("Számológép") and month calendar.
class QWidget;

namespace accessories {

/// F10: starts the outside calculator, or opens the program's own modally over `parent`.
void calculator(QWidget* parent);
/// F11: starts the outside calendar, or opens the program's own month calendar on today's date,
/// modally and centred over `parent` (Enter or Escape close it).
void calendar(QWidget* parent);

} // namespace accessories
