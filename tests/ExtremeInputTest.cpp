#include "helpers/ProcessingRegimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto tiny = std::numeric_limits<float>::denorm_min();

/** One block of hostile input: a constant pair over the whole block, or a single bad frame in the test signal. */
struct Burst
{
    const char* name;
    float left, right;
    bool wholeBlock;
};

const Burst bursts[] {
    { "NaN", nan, nan, true },
    { "NaN on the left only", nan, 0.3f, true },
    { "+Inf", inf, inf, true },
    { "-Inf on the left, +Inf on the right", -inf, inf, true },
    { "denormals", tiny * 3.0f, -tiny * 1000.0f, true },
    { "+1e30 against -5e29", 1.0e30f, -5.0e29f, true },
    { "-1e30 against +1e30", -1.0e30f, 1.0e30f, true },
    { "silence", 0.0f, 0.0f, true },
    { "one NaN frame in the signal", nan, nan, false },
    { "one +Inf frame in the signal", inf, -inf, false },
};

constexpr int numBlocks = 32;
constexpr int firstSettledBlock = 20;   // 10240 frames: any trace of the burst has decayed below float resolution

void fillBurst (juce::AudioBuffer<float>& buffer, const Burst& burst, bool hit)
{
    ProcessingRegimes::fillTestSignal (buffer, 0);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto value = hit ? (c == 0 ? burst.left : burst.right) : 0.0f;

        if (burst.wholeBlock)
            buffer.clear (c, 0, buffer.getNumSamples());

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (burst.wholeBlock || i == 100)
                buffer.setSample (c, i, value);
    }
}

bool sameBits (float a, float b)  { return std::memcmp (&a, &b, sizeof (float)) == 0; }

class ExtremeInput : public ::testing::TestWithParam<ProcessingRegimes::Regime> {};

// Each burst goes to one processor while a twin in the same regime gets silence (or the signal unharmed).
// Afterwards both get the same finite signal: the hit one must give finite output at once, never a
// subnormal it computed itself, and after the filter's settling time the same output as its twin.
TEST_P (ExtremeInput, BurstLeavesNoTrace)
{
    const auto& regime = GetParam();

    for (const auto& burst : bursts)
    {
        SCOPED_TRACE (burst.name);

        QuellmarAudioProcessor hit, twin;
        regime.setUp (hit);
        regime.setUp (twin);

        juce::AudioBuffer<float> hitBuffer (regime.numChannels, regime.numSamples);
        juce::AudioBuffer<float> twinBuffer (regime.numChannels, regime.numSamples);
        juce::AudioBuffer<float> input (regime.numChannels, regime.numSamples);
        juce::MidiBuffer midi;
        float largestSettledDifference = 0.0f;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (block == 0)
            {
                fillBurst (hitBuffer, burst, true);
                fillBurst (twinBuffer, burst, false);
            }
            else
            {
                ProcessingRegimes::fillTestSignal (hitBuffer, (juce::int64) block * regime.numSamples);
                twinBuffer.makeCopyOf (hitBuffer, true);
            }

            input.makeCopyOf (hitBuffer, true);
            hit.processBlock (hitBuffer, midi);
            twin.processBlock (twinBuffer, midi);

            for (int c = 0; c < regime.numChannels; ++c)
            {
                for (int i = 0; i < regime.numSamples; ++i)
                {
                    const auto in = input.getSample (c, i);
                    const auto out = hitBuffer.getSample (c, i);

                    // Flushing means a computed sample is never subnormal; an untouched one keeps its bits.
                    if (std::fpclassify (out) == FP_SUBNORMAL && ! sameBits (in, out))
                        ADD_FAILURE() << "block " << block << " channel " << c << " frame " << i
                                      << ": computed a subnormal " << out << " from " << in;

                    if (block > 0 && ! std::isfinite (out))
                        FAIL() << "block " << block << " channel " << c << " frame " << i
                               << ": finite input " << in << " gave " << out;

                    if (block >= firstSettledBlock)
                        largestSettledDifference = std::max (largestSettledDifference,
                                                             std::abs (out - twinBuffer.getSample (c, i)));
                }
            }
        }

        EXPECT_LE (largestSettledDifference, 1.0e-5f) << "the burst still shows " << numBlocks - firstSettledBlock
                                                      << " blocks after it";
    }
}

INSTANTIATE_TEST_SUITE_P (Regimes, ExtremeInput, ::testing::ValuesIn (ProcessingRegimes::all()),
                          [] (const auto& info) { return ProcessingRegimes::identifierFor (info.param); });
}
