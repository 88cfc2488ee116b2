#include "ClapSessions.h"

#include "helpers/RealtimeCounters.h"

#include <gtest/gtest.h>

namespace
{
using RealtimeCounters::ScopedProbe;

// No block takes a lock or allocates, parameter events or not: the events' values reach the
// processor at once and the parameter's listeners, whose notification locks, hear of them later.
TEST (ClapRealtime, ProcessNeitherAllocatesNorLocks)
{
    ClapLibrary library (builtClapFile());
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_TRUE (hosted.activate (48000.0, 512));

    auto in = makeStereoNoise (512, 5);
    juce::AudioBuffer<float> out (2, 512);
    ClapEventList events;

    struct Round
    {
        const char* what;
        bool inPlace;
        uint32_t frames;
        std::vector<std::pair<uint32_t, double>> widthEvents;
        double bypass;
    };

    // Steady, ramping after a jump, split at events mid-block, bypassed, 0 frames; in and out of place.
    const Round rounds[] {
        { "steady", false, 512, {}, 0.0 },
        { "width jump", true, 512, { { 0, 0.8 } }, 0.0 },
        { "events mid-block", false, 512, { { 10, -0.5 }, { 300, 0.25 }, { 301, -1.0 } }, 0.0 },
        { "bypassed", true, 512, { { 64, 0.5 } }, 1.0 },
        { "no frames", false, 0, { { 0, 0.1 } }, 0.0 },
    };

    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.what);

        for (int repeat = 0; repeat < 8; ++repeat)
        {
            events.clear();
            events.addParamValue (0, 2, round.bypass);

            for (const auto& [time, value] : round.widthEvents)
                events.addParamValue (time, 0, value + 0.01 * repeat);

            auto& target = round.inPlace ? in : out;
            RealtimeCounters::Counts counts;
            {
                ScopedProbe probe;
                hosted.process (in.getArrayOfReadPointers(), target.getArrayOfWritePointers(), round.frames, events.input());
                counts = probe.counts();
            }

            EXPECT_EQ (counts.allocations, 0) << "repeat " << repeat;
            EXPECT_EQ (counts.frees, 0) << "repeat " << repeat;

            if (RealtimeCounters::locksAreCounted())
                EXPECT_EQ (counts.locks, 0) << "repeat " << repeat;
        }
    }
}
}
