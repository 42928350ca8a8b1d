#pragma once
// Counts the heap bytes in use by the whole process (every malloc family call, also those of the
// client library and Qt) and their high-water mark. Linked only into the memory benchmark.
#include <cstddef>

namespace alloccounter {
/// Bytes currently allocated (usable sizes).
long long current();
/// Highest current() since the last resetPeak().
long long peak();
void resetPeak();
} // namespace alloccounter
