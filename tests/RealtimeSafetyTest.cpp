/*
 * Checks that processBlock neither allocates nor locks, using probes that count heap and lock
 * calls made on the thread that armed them. The first two tests prove the probes themselves: known
 * allocating or locking actions must register, while work on another thread must not. The
 * parameterised test then runs a dozen blocks of each processing regime under a probe and sums the
 * counts, which must all stay at zero. The first block of each run must change the audio exactly
 * when the regime says it should, which shows the set-up really ran.
 */
#include "helpers/ProcessingRegimes.h"
#include "helpers/RealtimeCounters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>

namespace
{
using RealtimeCounters::Counts;
using RealtimeCounters::ScopedProbe;

// Escapes the pointers of the controls below, so the compiler cannot drop an allocation it can see through.
void* volatile sink = nullptr;

// Built before any probe is armed: a function-local static would register its destructor on first
// use, and the C library allocates a new block for that list every few dozen registrations.
juce::CriticalSection controlSection;

struct Control
{
    const char* name;
    void (*action)();
    // Whether the probe must see at least one allocation and at least one free for this action.
    bool allocates;
    // Whether the probe must see a lock; checked only where locks can be counted.
    bool locks;
};

// Each action either allocates and frees or takes and releases a lock, never both, so its flag
// pair says exactly which counters must rise.
const Control controls[] {
    { "malloc and free", [] { sink = std::malloc (64); std::free (sink); }, true, false },
    { "calloc", [] { sink = std::calloc (16, 4); std::free (sink); }, true, false },
    { "realloc", [] { sink = std::realloc (nullptr, 32); sink = std::realloc (sink, 4096); std::free (sink); }, true, false },
    { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 64, 256) == 0) sink = p; std::free (sink); }, true, false },
    { "new and delete", [] { auto* p = new int (3); sink = p; delete p; }, true, false },
    { "array new and delete", [] { auto* p = new float[300]; sink = p; delete[] p; }, true, false },
    { "aligned new and delete",
      [] { struct alignas (128) Wide { float x[64]; }; auto* p = new Wide(); sink = p; delete p; }, true, false },
    { "std::vector", [] { std::vector<double> v (1000); sink = v.data(); }, true, false },
    { "juce::String", [] { juce::String s ("long enough that the framework puts it on the heap"); s << 42; sink = &s; }, true, false },
    { "std::mutex", [] { static std::mutex m; m.lock(); m.unlock(); }, false, true },
    { "juce::CriticalSection", [] { const juce::ScopedLock lock (controlSection); }, false, true },
    { "pthread_mutex_trylock",
      [] { static pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER; if (pthread_mutex_trylock (&m) == 0) pthread_mutex_unlock (&m); },
      false, true },
    { "pthread read-write lock",
      [] { static pthread_rwlock_t l = PTHREAD_RWLOCK_INITIALIZER; pthread_rwlock_rdlock (&l); pthread_rwlock_unlock (&l);
           pthread_rwlock_wrlock (&l); pthread_rwlock_unlock (&l); },
      false, true },
};

TEST (RealtimeCounters, CountEveryAllocationAndLockOfTheArmedThread)
{
    for (const auto& control : controls)
    {
        // Once unprobed first: constructing a control's function-local static registers its
        // destructor with atexit, which allocates whenever the C library's table is full.
        control.action();

        Counts counts;
        {
            ScopedProbe probe;
            control.action();
            // Read inside the scope while the probe is still armed, then compared after the probe
            // is gone.
            counts = probe.counts();
        }

        // Compared as booleans, because only whether any allocations occurred is fixed, not how
        // many.
        EXPECT_EQ (counts.allocations > 0, control.allocates) << control.name << ": " << counts.allocations << " allocations";
        EXPECT_EQ (counts.frees > 0, control.allocates) << control.name << ": " << counts.frees << " frees";

        // Where locks cannot be counted, the lock check is skipped rather than failed.
        if (RealtimeCounters::locksAreCounted())
            EXPECT_EQ (counts.locks > 0, control.locks) << control.name << ": " << counts.locks << " locks";
    }
}

TEST (RealtimeCounters, IgnoreOtherThreadsAndDisarmedCode)
{
    // Orders the two threads: 0 until the probe is armed, 1 once it is, 2 when the other thread
    // has run every control.
    std::atomic<int> stage { 0 };
    std::thread other ([&]
    {
        while (stage.load() != 1)
            std::this_thread::yield();

        for (const auto& control : controls)
            control.action();

        stage = 2;
    });

    Counts whileOtherThreadWorked;
    {
        ScopedProbe probe;
        // Set only after the probe is armed, so all of the other thread's work falls inside the
        // probed window.
        stage = 1;

        while (stage.load() != 2)
            std::this_thread::yield();

        whileOtherThreadWorked = probe.counts();
    }
    // Joined after the probe is destroyed, so the thread's teardown falls outside the window.
    other.join();

    EXPECT_EQ (whileOtherThreadWorked.allocations, 0);
    EXPECT_EQ (whileOtherThreadWorked.frees, 0);
    EXPECT_EQ (whileOtherThreadWorked.locks, 0);
}

//==============================================================================
class RealtimeSafety : public ::testing::TestWithParam<ProcessingRegimes::Regime> {};

// Compares every channel byte by byte over a's size; b must have at least as many channels and
// samples, as here, where both buffers use the regime's size.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

TEST_P (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    const auto& regime = GetParam();
    constexpr int numBlocks = 12;   // longer than every ramp, so ramping and steady blocks both run

    QuellmarAudioProcessor processor;
    // Runs outside any probe, so the set-up may allocate and lock.
    regime.setUp (processor);

    juce::AudioBuffer<float> buffer (regime.numChannels, regime.numSamples);
    juce::AudioBuffer<float> input (regime.numChannels, regime.numSamples);
    juce::MidiBuffer midi;
    Counts total;

    for (int block = 0; block < numBlocks; ++block)
    {
        // The signal starts at each block's running sample position, so successive blocks form one
        // continuous signal.
        ProcessingRegimes::fillTestSignal (buffer, (juce::int64) block * regime.numSamples);
        // The untouched copy, made outside the probe, lets the first block show whether processing
        // changed the audio.
        input.makeCopyOf (buffer, true);

        {
            // Only processBlock runs inside the probe; filling and copying the buffers happen
            // before it.
            ScopedProbe probe;
            processor.processBlock (buffer, midi);
            const auto counts = probe.counts();
            total.allocations += counts.allocations;
            total.frees += counts.frees;
            total.locks += counts.locks;
        }

        // Guards the set-up: a regime that never processed anything would prove nothing.
        if (block == 0)
            EXPECT_EQ (! sameBits (buffer, input), regime.changesAudio) << "the first block did not run as " << regime.name;
    }

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.frees, 0);
    EXPECT_EQ (total.locks, 0);
}

// Names each instance with identifierFor, so a failure names its regime.
INSTANTIATE_TEST_SUITE_P (Regimes, RealtimeSafety, ::testing::ValuesIn (ProcessingRegimes::all()),
                          [] (const auto& info) { return ProcessingRegimes::identifierFor (info.param); });
}
