#pragma once

/** Counts heap allocations, frees and lock acquisitions made by one thread while a probe is armed.

    In a plain build the test binary replaces malloc, calloc, realloc, the aligned allocators, free
    and every global operator new and delete; under a sanitizer, which owns malloc itself, the
    sanitizer's allocation hooks count instead. Mutex, read-write lock, spin lock, condition and
    semaphore waits are interposed and forwarded to the C library. Only calls made by the arming
    thread while armed are counted, so other threads (timers, the message thread) never show up.
*/
namespace RealtimeCounters
{
    struct Counts
    {
        long allocations = 0;
        long frees = 0;
        long locks = 0;
    };

    /** Arms the counters of the calling thread for its lifetime; not nestable. */
    class ScopedProbe final
    {
    public:
        ScopedProbe() noexcept;
        ~ScopedProbe() noexcept;

        /** What the calling thread did since the probe was armed. */
        Counts counts() const noexcept;

        ScopedProbe (const ScopedProbe&) = delete;
        ScopedProbe& operator= (const ScopedProbe&) = delete;
    };

    /** True when lock acquisitions can be counted in this build (not under ThreadSanitizer,
        whose own lock interceptors must stay in place). */
    bool locksAreCounted() noexcept;
}
