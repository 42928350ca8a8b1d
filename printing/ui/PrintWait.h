#pragma once
// The wait between printed copies: the windows keep working (events are processed) until the
// time has passed.

namespace printcommands {

/// Waits `milliseconds` in a local event loop.
void waitProcessingEvents(int milliseconds);

} // namespace printcommands
