/*
 * The hook lives in a function-local static, and process() calls it only when one is installed.
 */
#include "EventPump.h"

namespace eventpump {
namespace {
std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}
} // namespace

void setHook(std::function<void()> h) { hook() = std::move(h); }

void process() {
    if (hook()) hook()();
}

} // namespace eventpump
