/*
 * A function-local static holds the fixed moment; while it is invalid, now() reads the real clock.
 */
#include "Clock.h"

namespace clock_ {
namespace {
QDateTime& fixed() {
    static QDateTime f;
    return f;
}
} // namespace

QDateTime now() { return fixed().isValid() ? fixed() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixed(const QDateTime& moment) { fixed() = moment; }

} // namespace clock_
