/*
 * Holds one process-wide, non-owned pointer to the start-up result, kept in a function-local
 * static.
 */
#include "AppContext.h"

namespace {
StartUpResult*& current() {
    static StartUpResult* c = nullptr;
    return c;
}
} // namespace

StartUpResult* appContext() { return current(); }
void setAppContext(StartUpResult* context) { current() = context; }
