#pragma once
// Keeping the windows alive during a wait. Logic that waits in a loop (a shared lock file, for
// instance) calls eventpump::process() on every round; the GUI installs a function that processes
// the pending window messages, so the logic libraries link no widgets.
#include <functional>

namespace eventpump {

/// Installs the function run by process() (may be empty: process() then does nothing).
void setHook(std::function<void()> hook);
/// Processes pending events through the installed hook.
void process();

} // namespace eventpump
