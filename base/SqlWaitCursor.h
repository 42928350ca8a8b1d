#pragma once
// The "SQL wait" mouse cursor. The database layer links no widgets: it announces the start and
// end of server work through this hook, and the GUI installs a function that sets the cursor.
#include <functional>

namespace sqlwait {

/// Installs the function called with true before server work and false after it (may be empty).
void setHook(std::function<void(bool busy)> hook);

/// Shows the wait cursor for its lifetime; the cursor is restored on every path out of a scope.
class Guard {
public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

} // namespace sqlwait
