/*
 * One static hook; each Guard calls it with true when built, false when destroyed, if set.
 */
#include "SqlWaitCursor.h"

namespace sqlwait {
namespace {
std::function<void(bool)>& hook() {
    static std::function<void(bool)> h;
    return h;
}
} // namespace

void setHook(std::function<void(bool)> h) { hook() = std::move(h); }

Guard::Guard() {
    if (hook()) hook()(true);
}
Guard::~Guard() {
    if (hook()) hook()(false);
}

} // namespace sqlwait
