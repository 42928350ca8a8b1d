/*
 * Replaces the C allocation functions with wrappers that hand the work to glibc's own entry points
 * and add or subtract each block's usable size in two process-wide counters, current and peak.
 * Frees and reallocations subtract the old block's size while the block is still valid.
 * resetPeak() starts a new high-water measurement from the present level, and current() and peak()
 * read the counters.
 */
#include "AllocCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <malloc.h>
#include <unistd.h>

// glibc's own allocator entry points: the replacements below count and hand the work on.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {
// Plain loads and stores: the benchmark runs on one thread, and a counter must not make every
// allocation a locked instruction.
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

inline void added(void* p) {
    if (!p) return;
    // malloc_usable_size can be larger than the size asked for, so current() tracks what the
    // allocator holds rather than what was requested.
    const long long now = g_current.load(std::memory_order_relaxed) + (long long)malloc_usable_size(p);
    g_current.store(now, std::memory_order_relaxed);
    if (now > g_peak.load(std::memory_order_relaxed)) g_peak.store(now, std::memory_order_relaxed);
}

inline void removed(std::size_t usable) {
    g_current.store(g_current.load(std::memory_order_relaxed) - (long long)usable, std::memory_order_relaxed);
}
} // namespace

namespace alloccounter {
long long current() {
    return g_current.load(std::memory_order_relaxed);
}
long long peak() {
    return g_peak.load(std::memory_order_relaxed);
}
void resetPeak() {
    g_peak.store(g_current.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
} // namespace alloccounter

extern "C" {

void* malloc(std::size_t size) noexcept {
    void* p = __libc_malloc(size);
    added(p);
    return p;
}

void free(void* p) noexcept {
    if (!p) return;
    // The size is taken before __libc_free, while the block still belongs to the caller.
    removed(malloc_usable_size(p));
    __libc_free(p);
}

void* calloc(std::size_t n, std::size_t size) noexcept {
    void* p = __libc_calloc(n, size);
    added(p);
    return p;
}

void* realloc(void* p, std::size_t size) noexcept {
    // The old size is read first, since a successful realloc may move or release the block.
    const std::size_t old = p ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, size);
    if (q) {
        removed(old);
        added(q);
    } else if (p && size == 0) {
        removed(old); // realloc(p, 0) freed the block
    }
    return q;
}

void* reallocarray(void* p, std::size_t n, std::size_t size) noexcept {
    std::size_t total;
    // When n * size overflows, the call returns ENOMEM with p untouched, for example n = size =
    // 2^33 with a 64-bit size_t.
    if (__builtin_mul_overflow(n, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, total);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    void* p = __libc_memalign(alignment, size);
    added(p);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    // Routed through memalign, which does the counting, so the block is counted once.
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // Alignment must be a power of two and a multiple of the pointer size: with 8-byte pointers,
    // 24 fails the power test (24 & 23 = 16) and 4 fails the multiple test.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    // *out is written only on success.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(std::size_t size) noexcept {
    void* p = __libc_valloc(size);
    added(p);
    return p;
}

void* pvalloc(std::size_t size) noexcept {
    void* p = __libc_pvalloc(size);
    added(p);
    return p;
}

} // extern "C"
