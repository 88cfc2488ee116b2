// The audio side of the bundle, driven through lilv as jalv and Ardour drive it: it starts no
// thread in any of its calls, and instances made, run and destroyed on several threads at once
// neither race nor crash (these two run under the sanitizers too).
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cmath>
#include <random>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;

    void fillNoise (LilvPluginInstance& p, std::mt19937& random)
    {
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);

        for (uint32_t i = 0; i < LilvHost::maxBlock; ++i)
        {
            p.inLeft[i] = sample (random);
            p.inRight[i] = sample (random);
        }
    }

    /** Whether every output frame of the last n is finite and within what the law can make of
        inputs of at most 0.5 (side gain below 2, mid gain below 1.1). */
    bool outputSane (const LilvPluginInstance& p, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            for (const auto v : { p.outLeft[i], p.outRight[i] })
                if (! std::isfinite (v) || std::abs (v) > 2.0f)
                    return false;
        return true;
    }
}

TEST (Lv2Threads, NoCallStartsAThread)
{
    const auto before = threadsInProcess();
    LilvHost host;
    ASSERT_NE (host.plugin(), nullptr) << "bundle " QUELLMAR_LV2_BUNDLE_PATH " did not load";

    std::vector<std::pair<std::string, int>> counts;
    const auto count = [&counts] (const char* step)  { counts.emplace_back (step, threadsInProcess()); };
    {
        LilvPluginInstance p (host, sampleRate);
        ASSERT_TRUE (p.valid());
        count ("instantiate");
        p.activate();
        count ("activate");
        std::mt19937 random (7);
        fillNoise (p, random);
        *p.control ("width") = 0.7f;
        p.run (LilvHost::maxBlock);
        count ("run");
        auto* state = p.save();
        ASSERT_NE (state, nullptr);
        count ("state save");
        p.restore (state);
        lilv_state_free (state);
        count ("state restore");
        p.run (64);
        p.deactivate();
        count ("deactivate");
    }
    count ("cleanup");

    for (const auto& [step, threads] : counts)
        EXPECT_EQ (threads, before) << "threads after " << step;
}

// Four hosts' worth of instances, each thread its own: made, run with moving controls, saved and
// restored now and then, and destroyed at a random point of its life (before activation, before
// any run, mid-run, right after a restore). Seeded, so a failure repeats.
TEST (Lv2Threads, FourThreadsOfShortLives)
{
    LilvHost host;
    ASSERT_NE (host.plugin(), nullptr);
    constexpr int threads = 4, cycles = 200;
    std::atomic<int> insane { 0 }, failedInstances { 0 }, restoredWrong { 0 };

    const auto life = [&] (unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> blocksToLive (-2, 12), frames (0, (int) LilvHost::maxBlock);
        std::uniform_real_distribution<float> width (-1.0f, 1.0f);

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            LilvPluginInstance p (host, cycle % 3 == 0 ? 44100.0 : sampleRate);

            if (! p.valid())
            {
                ++failedInstances;
                continue;
            }

            const auto blocks = blocksToLive (random);

            if (blocks < -1)
                continue;   // destroyed before activation

            p.activate();

            for (int b = 0; b < blocks; ++b)
            {
                *p.control ("width") = width (random);
                *p.control ("enabled") = random() % 4 == 0 ? 0.0f : 1.0f;
                fillNoise (p, random);
                const auto n = (uint32_t) frames (random);
                p.run (n);

                if (! outputSane (p, n))
                    ++insane;

                if (random() % 5 == 0)
                {
                    auto* state = p.save();
                    const auto saved = *p.control ("width");
                    *p.control ("width") = 0.0f;
                    p.restore (state);
                    lilv_state_free (state);

                    if (*p.control ("width") != saved)
                        ++restoredWrong;
                }
            }
        }
    };

    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back (life, 1000u + (unsigned) t);

    for (auto& w : workers)
        w.join();

    EXPECT_EQ (failedInstances.load(), 0);
    EXPECT_EQ (insane.load(), 0) << "blocks with non-finite or out-of-range output";
    EXPECT_EQ (restoredWrong.load(), 0) << "restores that did not bring the saved width back";
}

// LV2 lets a host instantiate on any thread: four threads make and destroy instances at the same
// moment, through the plug-in's own entry points (lilv's world is no place for concurrency).
TEST (Lv2Threads, FourThreadsInstantiateAtOnce)
{
    LilvHost host;
    ASSERT_NE (host.plugin(), nullptr);
    const LV2_Descriptor* descriptor = nullptr;
    {
        LilvPluginInstance first (host, sampleRate);
        ASSERT_TRUE (first.valid());
    }
    {
        auto* instance = lilv_plugin_instantiate (host.plugin(), sampleRate, host.features());
        ASSERT_NE (instance, nullptr);
        descriptor = lilv_instance_get_descriptor (instance);
        lilv_instance_free (instance);
    }
    // The library stays loaded while one instance lives.
    auto* keeper = lilv_plugin_instantiate (host.plugin(), sampleRate, host.features());
    ASSERT_NE (keeper, nullptr);
    descriptor = lilv_instance_get_descriptor (keeper);

    constexpr int threads = 4, rounds = 25;
    std::barrier start (threads);
    std::atomic<int> failed { 0 };
    const auto bundle = std::string (QUELLMAR_LV2_BUNDLE_PATH) + "/";

    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&]
        {
            float width = 0.5f, enabled = 1.0f, left[64] {}, right[64] {};

            for (int r = 0; r < rounds; ++r)
            {
                start.arrive_and_wait();
                auto* handle = descriptor->instantiate (descriptor, sampleRate, bundle.c_str(), host.features());

                if (handle == nullptr)
                {
                    ++failed;
                    continue;
                }

                start.arrive_and_wait();
                descriptor->connect_port (handle, 0, left);
                descriptor->connect_port (handle, 1, right);
                descriptor->connect_port (handle, 2, left);
                descriptor->connect_port (handle, 3, right);
                descriptor->connect_port (handle, 4, &width);
                descriptor->connect_port (handle, 5, &enabled);
                descriptor->activate (handle);
                descriptor->run (handle, 64);
                descriptor->deactivate (handle);
                descriptor->cleanup (handle);
            }
        });

    for (auto& w : workers)
        w.join();

    lilv_instance_free (keeper);
    EXPECT_EQ (failed.load(), 0);
}
