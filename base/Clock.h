#pragma once
// Today's date and the time of day, from one place that tests can set.
#include <QDateTime>

namespace clock_ {

/// The current local date and time, or the fixed value a test installed.
QDateTime now();
/// now().date()
QDate today();
/// Fixes the clock at the given moment; an invalid value returns to the real clock.
void setFixed(const QDateTime& moment);

} // namespace clock_
