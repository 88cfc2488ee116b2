#pragma once

#include <cstdint>

#if defined (__x86_64__) || defined (_M_X64) || defined (__i386__)
    #include <immintrin.h>
#endif

/** Flushes denormal floats to zero for its lifetime and restores the previous mode after, as the
    framework's ScopedNoDenormals does (that one lives in the audio-basics module, which the
    headless side does not link). Same bits: SSE's FTZ and DAZ, or AArch64's FZ. */
class ScopedFlushToZero final
{
public:
    ScopedFlushToZero() noexcept : previous (read())
    {
        if ((previous & mask) != mask)
            write (previous | mask);
    }

    ~ScopedFlushToZero() noexcept
    {
        if ((previous & mask) != mask)
            write (previous);
    }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
   #if defined (__x86_64__) || defined (_M_X64) || defined (__i386__)
    static constexpr uint64_t mask = 0x8040;
    static uint64_t read() noexcept         { return _mm_getcsr(); }
    static void write (uint64_t v) noexcept { _mm_setcsr ((unsigned int) v); }
   #elif defined (__aarch64__)
    static constexpr uint64_t mask = uint64_t { 1 } << 24;
    static uint64_t read() noexcept         { uint64_t v; asm volatile ("mrs %0, fpcr" : "=r" (v)); return v; }
    static void write (uint64_t v) noexcept { asm volatile ("msr fpcr, %0" : : "r" (v)); }
   #else
    static constexpr uint64_t mask = 0;
    static uint64_t read() noexcept         { return 0; }
    static void write (uint64_t) noexcept   {}
   #endif

    const uint64_t previous;
};
