// `run` of the built LV2 binary on the audio thread, counted by the interposed allocator and lock
// calls: no allocation and no lock whatever the host does with the ports and the frame counts. A
// port that changes reaches the processor at once; the parameter's listeners, whose notification
// locks, hear of it later on another thread.
#include "Lv2Host.h"
#include "helpers/RealtimeCounters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Regime
{
    const char* name;
    void (*changePorts) (Lv2Host&, int block);
    uint32_t frames;
    bool inPlace;
};

const Regime regimes[] {
    { "steady ports", [] (Lv2Host&, int) {}, 512, false },
    { "steady ports, in place", [] (Lv2Host&, int) {}, 512, true },
    { "width moves every block", [] (Lv2Host& h, int b) { h.width = std::sin ((float) b * 0.37f); }, 256, false },
    { "width beyond the range", [] (Lv2Host& h, int b) { h.width = (b % 2 == 0) ? 40.0f : -1e30f; }, 128, true },
    { "enabled toggles every block", [] (Lv2Host& h, int b) { h.enabled = (float) (b % 2); }, 64, false },
    { "both move, one frame a block", [] (Lv2Host& h, int b) { h.width = (float) (b % 7) * 0.3f - 1.0f; h.enabled = (float) (b % 3 != 0); }, 1, true },
    { "zero frames", [] (Lv2Host& h, int b) { h.width = (float) (b % 5) * 0.1f; }, 0, false },
    { "longer than announced", [] (Lv2Host& h, int b) { h.width = (float) (b % 3) * -0.4f; }, 16384, false },
};
} // namespace

TEST (Lv2Realtime, RunNeitherAllocatesNorLocks)
{
    for (const auto& regime : regimes)
    {
        Lv2Host host;
        host.activate();

        std::vector<float> l (regime.frames + 1, 0.25f), r (regime.frames + 1, -0.5f), outL (l.size()), outR (l.size());
        // The first run after activation prepares the processor: it is part of what is counted.
        RealtimeCounters::Counts counts;
        long portChanges = 0;
        {
            RealtimeCounters::ScopedProbe probe;
            for (int block = 0; block < 200; ++block)
            {
                const auto before = std::make_pair (host.width, host.enabled);
                regime.changePorts (host, block);
                portChanges += (host.width != before.first) + (host.enabled != before.second);
                if (regime.inPlace)
                    host.run (l.data(), r.data(), l.data(), r.data(), regime.frames);
                else
                    host.run (l.data(), r.data(), outL.data(), outR.data(), regime.frames);
            }
            counts = probe.counts();
        }

        EXPECT_EQ (counts.allocations, 0) << regime.name;
        EXPECT_EQ (counts.frees, 0) << regime.name;
        if (RealtimeCounters::locksAreCounted())
            EXPECT_EQ (counts.locks, 0) << regime.name << ": " << portChanges << " port changes";
    }
}
