#include "PluginProcessor.h"
#include "helpers/PluginUnderTest.h"
#include "helpers/RealtimeCounters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The host's bypass (processBlockBypassed) must fade like switching `enabled` off and on, never
// cut, and never touch `enabled` itself.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 240;
    constexpr int crossfadeSamples = 960;   // 20 ms at 48 kHz

    enum class Entry { process, bypassed };

    struct Block
    {
        Entry entry = Entry::process;
        bool enabled = true;
    };

    void setPlain (QuellmarAudioProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    using Kind = PluginUnderTest::Kind;

    /** Plays the blocks over the input at the given width and returns the output. */
    juce::AudioBuffer<float> play (const std::vector<Block>& blocks, const juce::AudioBuffer<float>& input, float width,
                                   Kind kind = Kind::processor)
    {
        const auto p = PluginUnderTest::make (kind);
        p->set ("width", width);
        p->prepare (sampleRate);

        juce::AudioBuffer<float> output (input);

        for (size_t b = 0; b < blocks.size(); ++b)
        {
            p->set ("enabled", blocks[b].enabled ? 1.0f : 0.0f);
            auto* left = output.getWritePointer (0, (int) b * blockSize);
            auto* right = output.getWritePointer (1, (int) b * blockSize);

            if (blocks[b].entry == Entry::bypassed)
                p->processBypassed (left, right, blockSize);
            else
                p->process (left, right, blockSize);

            EXPECT_EQ (p->plain ("enabled"), blocks[b].enabled ? 1.0f : 0.0f)
                << "block " << b << ": the host's bypass changed `enabled`";
        }

        return output;
    }

    juce::AudioBuffer<float> noise (int numSamples)
    {
        juce::Random random (99);
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }

    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
    {
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c, from), b.getReadPointer (c, from),
                             sizeof (float) * (size_t) (a.getNumSamples() - from)) != 0)
                return false;

        return true;
    }

    /** A bypass pattern: which blocks the host bypasses. */
    struct Pattern
    {
        const char* name;
        std::vector<bool> bypassed;
    };

    const Pattern patterns[] = {
        { "OutAndBackIn", { false, false, true, true, true, true, true, true, false, false, false, false, false, false } },
        { "BackInBeforeFadedOut", { false, true, false, false, false, false, false } },
        { "ToggledEveryBlock", { false, true, false, true, false, true, true, false, true, false, false, false } },
        { "BypassedFromTheStart", { true, true, true, true, true, false, false, false, false, false } },
    };

    // Every pattern against both users of the block rules: the processor and the headless processor.
    class HostBypass : public ::testing::TestWithParam<std::tuple<Pattern, Kind>> {};
}

TEST_P (HostBypass, FadesExactlyAsSwitchingEnabledOffAndOn)
{
    const auto& pattern = std::get<0> (GetParam()).bypassed;
    const auto kind = std::get<1> (GetParam());
    const auto input = noise ((int) pattern.size() * blockSize);

    std::vector<Block> viaBypass, viaEnabled;

    for (const auto bypassed : pattern)
    {
        viaBypass.push_back ({ bypassed ? Entry::bypassed : Entry::process, true });
        viaEnabled.push_back ({ Entry::process, ! bypassed });
    }

    for (const auto width : { 0.8f, -0.9f })
    {
        SCOPED_TRACE (width);
        const auto bypassOutput = play (viaBypass, input, width, kind);
        EXPECT_TRUE (sameBits (bypassOutput, play (viaEnabled, input, width, kind)));
        EXPECT_FALSE (sameBits (bypassOutput, input)) << "the effect never ran: the comparison proves nothing";
    }
}

INSTANTIATE_TEST_SUITE_P (Patterns, HostBypass,
                          ::testing::Combine (::testing::ValuesIn (patterns), ::testing::Values (Kind::processor, Kind::headless)),
                          [] (const auto& info)
                          {
                              return std::string (std::get<0> (info.param).name) + "_" + PluginUnderTest::nameOf (std::get<1> (info.param));
                          });

TEST (HostBypassSteps, NoStepLargerThanTheCrossfadeGives)
{
    // A constant pair at width 1: processed it is (1.475, -0.475), dry (1, 0). Any step in the
    // output comes from the on-state alone, and the 20 ms crossfade moves it by 0.475 / 960 per
    // sample; the framework's default bypass jumps by the whole 0.475 at once.
    const int numBlocks = 24;
    juce::AudioBuffer<float> input (2, numBlocks * blockSize);
    input.clear();
    juce::FloatVectorOperations::fill (input.getWritePointer (0), 1.0f, input.getNumSamples());

    std::vector<Block> blocks (numBlocks);
    for (int b = 3; b < 9; ++b)     blocks[(size_t) b].entry = Entry::bypassed;   // out, fully
    for (int b = 14; b < 16; ++b)   blocks[(size_t) b].entry = Entry::bypassed;   // out, back in half way

    const auto output = play (blocks, input, 1.0f);
    // The ramp adds its step in float and snaps to the target on the last sample: that rounding
    // stays well under 1 % of a step.
    const auto allowedStep = 0.475f / (float) crossfadeSamples * 1.01f;

    for (int c = 0; c < 2; ++c)
    {
        float largestStep = 0.0f;

        for (int i = 1; i < output.getNumSamples(); ++i)
            largestStep = std::max (largestStep, std::abs (output.getSample (c, i) - output.getSample (c, i - 1)));

        EXPECT_LE (largestStep, allowedStep) << "channel " << c;
        EXPECT_GT (largestStep, allowedStep * 0.9f) << "channel " << c << ": no crossfade ran";
    }

    // Fully dry once faded out, fully processed again once faded back in.
    const auto dryFrom = 3 * blockSize + crossfadeSamples;
    EXPECT_EQ (output.getSample (0, dryFrom), 1.0f);
    EXPECT_EQ (output.getSample (1, dryFrom), 0.0f);
    EXPECT_NEAR (output.getSample (0, 9 * blockSize + crossfadeSamples), 1.475f, 1e-6f);
    EXPECT_NEAR (output.getSample (1, output.getNumSamples() - 1), -0.475f, 1e-6f);
}

TEST (HostBypassSteps, PrepareWhileBypassedStaysFadedOut)
{
    // A host that bypasses, stops and prepares again (new rate) must not hear the effect fade out
    // a second time: the output is dry from the first sample after the prepare.
    for (const auto kind : { Kind::processor, Kind::headless })
    {
        SCOPED_TRACE (PluginUnderTest::nameOf (kind));
        const auto p = PluginUnderTest::make (kind);
        p->set ("width", 1.0f);
        p->prepare (sampleRate);

        juce::AudioBuffer<float> block (2, 2 * crossfadeSamples);
        block.clear();
        p->processBypassed (block.getWritePointer (0), block.getWritePointer (1), block.getNumSamples());

        p->prepare (44100.0);
        juce::AudioBuffer<float> after (2, 64);
        after.clear();
        juce::FloatVectorOperations::fill (after.getWritePointer (0), 1.0f, 64);
        const auto input = after;
        p->processBypassed (after.getWritePointer (0), after.getWritePointer (1), 64);
        EXPECT_TRUE (sameBits (after, input));

        // Back from the bypass it fades in rather than jumping.
        p->process (after.getWritePointer (0), after.getWritePointer (1), 64);
        EXPECT_LT (after.getSample (0, 0), 1.001f);
    }
}

TEST (HostBypassSteps, BypassedBlocksAllocateAndLockNothing)
{
    QuellmarAudioProcessor p;
    setPlain (p, "width", -0.7f);
    p.prepareToPlay (sampleRate, blockSize);
    auto buffer = noise (blockSize);
    juce::MidiBuffer midi;

    const RealtimeCounters::ScopedProbe probe;

    for (int i = 0; i < 8; ++i)
        p.processBlockBypassed (buffer, midi);

    p.processBlock (buffer, midi);
    EXPECT_EQ (probe.counts().allocations, 0);
    EXPECT_EQ (probe.counts().frees, 0);

    if (RealtimeCounters::locksAreCounted())
        EXPECT_EQ (probe.counts().locks, 0);
}
