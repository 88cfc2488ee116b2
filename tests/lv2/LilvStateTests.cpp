// States the earlier build (the framework's LV2 client) saved, as jalv saves them, loaded through
// lilv as jalv loads them (instantiate the plug-in the state names, restore, activate): that is
// this bundle's plug-in under the earlier URI, and the saved width and enabled are what it plays.
#include "LilvHost.h"

#include <gtest/gtest.h>


namespace
{
    constexpr uint32_t block = 512;
    constexpr int blocks = 8;   // the last one well after every ramp and crossfade

    void fillInput (LilvPluginInstance& p)
    {
        for (uint32_t i = 0; i < block; ++i)
        {
            p.inLeft[i] = 0.4f * (float) ((i * 7) % 23) / 23.0f - 0.2f;
            p.inRight[i] = 0.3f * (float) ((i * 5) % 19) / 19.0f - 0.1f;
        }
    }

    /** The last block's output after `blocks` blocks of the same input. */
    std::vector<float> lastBlock (LilvPluginInstance& p)
    {
        fillInput (p);

        for (int b = 0; b < blocks; ++b)
            p.run (block);

        auto out = p.outLeft;
        out.insert (out.end(), p.outRight.begin(), p.outRight.end());
        return out;
    }

    std::vector<float> reference (LilvHost& host, float width, float enabled)
    {
        LilvPluginInstance p (host, 48000.0);
        *p.control ("width") = width;
        *p.control ("enabled") = enabled;
        p.activate();
        return lastBlock (p);
    }

    LilvState* loadEarlierState (LilvHost& host, const char* name)
    {
        const auto path = std::string (QUELLMAR_LV2_EARLIER_STATES_PATH "/") + name + "/state.ttl";
        const std::lock_guard<std::mutex> guard (host.worldLock());
        return lilv_state_new_from_file (host.world(), host.map(), nullptr, path.c_str());
    }
}

struct EarlierState
{
    const char* name;
    float width, enabled;
};

class Lv2EarlierStates : public ::testing::TestWithParam<EarlierState> {};

TEST_P (Lv2EarlierStates, LoadAsSavedAndPlayTheirSettings)
{
    const auto& saved = GetParam();
    LilvHost host (QUELLMAR_LV2_EARLIER_URI);
    ASSERT_NE (host.plugin(), nullptr);
    auto* state = loadEarlierState (host, saved.name);
    ASSERT_NE (state, nullptr) << saved.name;

    LilvPluginInstance p (host, 48000.0);
    ASSERT_TRUE (p.valid());
    p.restore (state);
    lilv_state_free (state);
    p.activate();
    const auto played = lastBlock (p);

    if (saved.enabled == 0.0f)
    {
        // Switched off: the input untouched, although the saved width would change it.
        auto input = p.inLeft;
        input.insert (input.end(), p.inRight.begin(), p.inRight.end());
        EXPECT_EQ (played, input);
        ASSERT_NE (reference (host, saved.width, 1.0f), input);

        // Switched on by the host afterwards, it plays at the saved width.
        *p.control ("enabled") = 1.0f;
        EXPECT_EQ (lastBlock (p), reference (host, saved.width, 1.0f));
    }
    else
    {
        EXPECT_EQ (played, reference (host, saved.width, saved.enabled));
        ASSERT_NE (played, reference (host, 0.0f, 1.0f));
    }
}

INSTANTIATE_TEST_SUITE_P (JalvStates, Lv2EarlierStates,
                          ::testing::Values (EarlierState { "wide-on", 1.0f, 1.0f },
                                             EarlierState { "wide-off", 0.7f, 0.0f }),
                          [] (const auto& info) { return std::string (info.param.name).replace (4, 1, "_"); });
