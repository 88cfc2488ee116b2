/*
 * Counts, per thread, the heap and lock calls made while a ScopedProbe is armed. Three mechanisms
 * feed the same thread-local counters. When a sanitizer owns malloc, its allocation hooks do the
 * counting. Otherwise the C allocation functions and every global operator new and delete are
 * replaced and forward to glibc's internal entry points. Outside ThreadSanitizer, pthread mutex
 * and read-write lock calls are also interposed and forwarded through dlsym. Each count is a plain
 * increment behind the thread's armed flag, so threads without a probe pay only a branch.
 */
#include "RealtimeCounters.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 // GCC signals a sanitizer with these macros and Clang through __has_feature. Either way the
 // sanitizer's allocator owns malloc, and the replacements below are then left out.
 #define QUELLMAR_SANITIZER_OWNS_MALLOC 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define QUELLMAR_SANITIZER_OWNS_MALLOC 1
 #endif
#endif

#if defined (__SANITIZE_THREAD__)
 // Kept separate because this flag alone decides whether the lock wrappers below are compiled.
 #define QUELLMAR_THREAD_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define QUELLMAR_THREAD_SANITIZER 1
 #endif
#endif

namespace
{
    // Plain thread-locals in the executable live in static TLS: touching them never allocates.
    thread_local bool armed = false;
    // Each counter belongs to the calling thread, so other threads' calls never reach a probe's
    // counts.
    thread_local long allocations = 0;
    thread_local long frees = 0;
    thread_local long locks = 0;

    // Counts only while armed; outside a probe every call passes through uncounted.
    inline void noteAllocation() noexcept  { if (armed) ++allocations; }
    inline void noteFree() noexcept        { if (armed) ++frees; }
    inline void noteLock() noexcept        { if (armed) ++locks; }
}

namespace RealtimeCounters
{
ScopedProbe::ScopedProbe() noexcept
{
    // Zeroed before arming, so a probe sees only what happens on this thread within its own
    // lifetime.
    allocations = frees = locks = 0;
    armed = true;
}

ScopedProbe::~ScopedProbe() noexcept
{
    armed = false;
}

Counts ScopedProbe::counts() const noexcept
{
    // Reads the calling thread's counters, so it is meaningful only on the thread that created the
    // probe.
    return { allocations, frees, locks };
}

bool locksAreCounted() noexcept
{
   #if QUELLMAR_THREAD_SANITIZER
    // Matches the conditional below: under ThreadSanitizer the lock wrappers are not compiled, so
    // locks stays at 0.
    return false;
   #else
    return true;
   #endif
}
}

//==============================================================================
#if QUELLMAR_SANITIZER_OWNS_MALLOC

// The sanitizer's allocator calls these on every allocation and free, operator new included.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onMalloc (const volatile void*, std::size_t) { noteAllocation(); }
    // A null free is not counted, the same rule the plain-build free follows.
    void onFree (const volatile void* p)               { if (p != nullptr) noteFree(); }

    // Initialising this constant installs the hooks during static initialisation, before any test
    // body runs.
    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

#else

// glibc's own entry points, so the replacements below can forward without recursing.
extern "C"
{
    // Declared so the replacements can forward to them; calling malloc from inside the replacement
    // malloc would re-enter it.
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    void* __libc_valloc (std::size_t) noexcept;
    void  __libc_free (void*) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        // Counted before forwarding, so a failed allocation still counts.
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // Counts one allocation whatever realloc does to the old block, and never a free.
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        // Served by memalign, whose blocks free releases like any other.
        return __libc_memalign (alignment, size);
    }

    void* valloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_valloc (size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();

        // An alignment that is not a power of two, or not a multiple of the pointer size (4 or 24
        // on a 64-bit build), gets EINVAL and leaves result untouched.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }

    void free (void* p) noexcept
    {
        // free(nullptr) is still forwarded but not counted.
        if (p != nullptr)
            noteFree();

        __libc_free (p);
    }
}

//==============================================================================
// Every global operator new and delete goes through the counted malloc and free above.
namespace
{
    void* allocateOrThrow (std::size_t size)
    {
        // A zero-byte request asks for one byte, so every new returns a distinct non-null pointer.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        void* p = nullptr;
        // Raised to at least the pointer size because posix_memalign above rejects smaller
        // alignments. align_val_t(4) on a 64-bit build becomes 8, while 64 stays 64.
        const auto a = std::max (sizeof (void*), static_cast<std::size_t> (alignment));
        return posix_memalign (&p, a, size == 0 ? 1 : size) == 0 ? p : nullptr;
    }
}

void* operator new (std::size_t size)                                      { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                    { return allocateOrThrow (size); }
// The nothrow forms return nullptr on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept      { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept    { return std::malloc (size == 0 ? 1 : size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)  { return operator new (size, alignment); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

// Every delete form, sized and aligned ones included, releases through the counted free, which
// also takes memalign-backed blocks.
void operator delete (void* p) noexcept                                                 { std::free (p); }
void operator delete[] (void* p) noexcept                                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                                  { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                          { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                        { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                               { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                             { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept                  { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept                { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept        { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept      { std::free (p); }

#endif

//==============================================================================
#if ! QUELLMAR_THREAD_SANITIZER

// Lock entry points, counted and forwarded to the next definition (the C library's, or a
// sanitizer's interceptor in front of it). Each keeps its resolved address in a constant-initialised
// atomic: a function-local static with a dynamic initialiser would take a lock on first use.
namespace
{
    // Counts the call first, so a failed trylock or a timed-out lock still counts as one. It then
    // forwards the same arguments and returns the next definition's result.
    template <typename... Args>
    int countAndForward (std::atomic<void*>& next, const char* name, Args... args) noexcept
    {
        noteLock();
        auto* fn = next.load (std::memory_order_acquire);

        if (fn == nullptr)
        {
            // RTLD_NEXT finds the definition after this one in lookup order: the C library's, or
            // an interceptor in front of it. The address is cached, so later calls skip the
            // lookup.
            fn = dlsym (RTLD_NEXT, name);
            // Threads racing on the first call each resolve the symbol and store it; the release
            // store pairs with the acquire load above.
            next.store (fn, std::memory_order_release);
        }

        return reinterpret_cast<int (*) (Args...)> (fn) (args...);
    }
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* l) noexcept
    {
        // Constant-initialised, so reaching it never runs a guarded static initialiser.
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_mutex_lock", l);
    }

    int pthread_mutex_trylock (pthread_mutex_t* l) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_mutex_trylock", l);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* l, const timespec* t) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_mutex_timedlock", l, t);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_rwlock_rdlock", l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_rwlock_wrlock", l);
    }

    int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_rwlock_tryrdlock", l);
    }

    int pthread_rwlock_trywrlock (pthread_rwlock_t* l) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_rwlock_trywrlock", l);
    }

    int pthread_rwlock_timedrdlock (pthread_rwlock_t* l, const timespec* t) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_rwlock_timedrdlock", l, t);
    }

    int pthread_rwlock_timedwrlock (pthread_rwlock_t* l, const timespec* t) noexcept
    {
        static std::atomic<void*> next { nullptr };
        return countAndForward (next, "pthread_rwlock_timedwrlock", l, t);
    }
}

#endif
