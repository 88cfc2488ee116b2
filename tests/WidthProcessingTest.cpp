/*
 * Runs the width processor and the headless processor through parameter scenarios using a
 * ProcessorHarness, whose process call returns an empty string only when a block matches the
 * reference model. One suite crosses every scenario with both kinds of processor. A second suite
 * checks particular outcomes of the law: identity when neutral or off, 1.95 side gain at full
 * width, the low-band gains at full narrowing, the 882-sample fade, mono and extra channels,
 * recovery from NaN input, and unusable sample rates. The order of calls matters: a value set
 * before prepare starts steady, and a value set after prepare starts a ramp.
 */
#include "WidthKernel.h"
#include "helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using Signal = ProcessorHarness::Signal;

// A named recipe that drives a fresh harness with set, prepare and blocks; all checking happens
// inside blocks.
struct Scenario
{
    const char* name;
    std::function<void (ProcessorHarness&)> run;
};

// Every block is checked against the model; a scenario only sets the scene.
void blocks (ProcessorHarness& h, std::initializer_list<int> sizes, Signal signal = Signal::noise)
{
    // The second argument of process is the channel count. An ASSERT failure returns only from
    // this helper, so the scenario carries on, but the test is already marked failed.
    for (auto n : sizes)
        ASSERT_EQ (h.process (n, 2, signal), "") << "block of " << n;
}

const Scenario scenarios[] = {
    { "NeutralOnSteady", [] (auto& h) { h.prepare (44100); blocks (h, { 512, 512 }); } },
    { "OffSteadyWide", [] (auto& h) { h.set ("width", 0.8f); h.set ("enabled", 0); h.prepare (44100); blocks (h, { 512 }); } },
    { "WidenFullSteady", [] (auto& h) { h.set ("width", 1); h.prepare (48000); blocks (h, { 256, 300 }); } },
    { "NarrowFullSteady", [] (auto& h) { h.set ("width", -1); h.prepare (48000); blocks (h, { 1024, 999 }); } },
    { "RampThroughNeutralIntoNarrowing", [] (auto& h) {
          // Width 0.5 is set before prepare, so it starts steady.
          h.set ("width", 0.5f); h.prepare (44100); blocks (h, { 64 });
          // At 44100 the width ramp is 2205 steps. 333+1000+1+7 = 1341 frames leave 864 steps, so
          // the ramp ends inside the 2000-frame block.
          h.set ("width", -0.5f); blocks (h, { 333, 1000, 1, 7, 2000 }); } },
    { "NewTargetMidRamp", [] (auto& h) {
          h.prepare (44100); h.set ("width", 0.5f); blocks (h, { 1000 });
          // Only 1000 of the 2205 steps have elapsed when the target changes to -0.3, so each new
          // ramp starts from a value in mid-ramp.
          h.set ("width", -0.3f); blocks (h, { 500 }); h.set ("width", 0.9f); blocks (h, { 3000 }); } },
    { "CrossfadeOnOffOn", [] (auto& h) {
          h.set ("width", -0.6f); h.prepare (44100); blocks (h, { 100 });
          // The 882-step enabled ramp at 44100 equals two 441-frame blocks, so the fade ends
          // exactly at a block edge and the third block is steady off.
          h.set ("enabled", 0); blocks (h, { 441, 441, 441 });
          h.set ("enabled", 1); blocks (h, { 100, 900 }); } },
    { "SampleRateChange", [] (auto& h) {
          h.prepare (44100); h.set ("width", -0.7f); blocks (h, { 1500 });
          // Preparing again at 96000 while a width ramp may still be running; the 4799- and
          // 2-frame blocks put the new ramp's end just past a block edge.
          h.prepare (96000); h.set ("width", 0.4f); blocks (h, { 4799, 2, 64 }); } },
    { "BeforePrepareJumps", [] (auto& h) { h.set ("width", -0.8f); blocks (h, { 17, 64 }); h.set ("enabled", 0); blocks (h, { 5 }); } },
    { "ZeroSampleBlockKeepsTarget", [] (auto& h) {
          // A zero-frame block must neither consume nor drop the new target, so the ramp still
          // runs through the following 700 and 2000 frames.
          h.prepare (44100); h.set ("width", 0.6f); blocks (h, { 0 }); blocks (h, { 700, 2000 }); } },
    { "OddBlockSizes", [] (auto& h) {
          h.prepare (22050); h.set ("width", -0.25f); blocks (h, { 1, 7, 13, 511, 3, 1025 });
          h.set ("enabled", 0); blocks (h, { 1, 7, 13, 511 }); } },
    { "NonFiniteInputOnSplitPath", [] (auto& h) {
          h.set ("width", -1); h.prepare (44100); blocks (h, { 32 });
          // Three NaN frames on the filtered narrowing path, then noise that must again match the
          // model.
          blocks (h, { 3 }, Signal::nan); blocks (h, { 256 }); } },
};

using Kind = PluginUnderTest::Kind;

// Every scenario, against both users of the block rules: the processor and the headless processor.
class WidthProcessing : public ::testing::TestWithParam<std::tuple<Scenario, Kind>> {};

TEST_P (WidthProcessing, MatchesTheReferenceLawBitForBit)
{
    // The harness builds the kind of processor named by the parameter.
    ProcessorHarness harness (std::get<1> (GetParam()));
    std::get<0> (GetParam()).run (harness);
}

INSTANTIATE_TEST_SUITE_P (Scenarios, WidthProcessing,
                          ::testing::Combine (::testing::ValuesIn (scenarios), ::testing::Values (Kind::processor, Kind::headless)),
                          [] (const auto& info)
                          {
                              // Joins the scenario and kind names with '_' (for example
                              // NeutralOnSteady_ plus the kind's name); scenario names are plain
                              // identifiers, so the result is a valid gtest name.
                              return std::string (std::get<0> (info.param).name) + "_" + PluginUnderTest::nameOf (std::get<1> (info.param));
                          });

class WidthProcessingLaw : public ::testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P (BothUsers, WidthProcessingLaw, ::testing::Values (Kind::processor, Kind::headless),
                          [] (const auto& info) { return PluginUnderTest::nameOf (info.param); });

//==============================================================================
TEST_P (WidthProcessingLaw, SteadyNeutralOnAndOffAreIdentity)
{
    // Width 0 while on, and two widths while off; all are set before prepare, so nothing ramps.
    for (const auto& [width, enabled] : { std::pair { 0.0f, 1.0f }, { 0.9f, 0.0f }, { -1.0f, 0.0f } })
    {
        ProcessorHarness h (GetParam());
        h.set ("width", width);
        h.set ("enabled", enabled);
        h.prepare (44100);
        juce::AudioBuffer<float> in (2, 256);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                in.setSample (c, i, std::sin ((float) (i * (c + 1)) * 0.1f));
        auto out = in;
        // Calls processBuffer directly, bypassing the harness model; memcmp then requires the
        // output to be bit-identical to the input.
        h.plugin->processBuffer (out);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (in.getReadPointer (c), out.getReadPointer (c), 256 * sizeof (float)))
                << "width " << width << " enabled " << enabled;
    }
}

TEST_P (WidthProcessingLaw, FullWideScalesSideBy195)
{
    ProcessorHarness h (GetParam());
    h.set ("width", 1);
    h.prepare (44100);
    // With the left channel at 1 and the right at 0, mid and side are both 0.5. Scaling the side
    // by 1.95 gives 0.5+0.975 = 1.475 on the left and -0.475 on the right.
    ASSERT_EQ (h.process (16, 2, Signal::constantLeft), "");
    EXPECT_FLOAT_EQ (h.lastOutput.getSample (0, 15), 0.5f + 0.5f * 1.95f);
    EXPECT_FLOAT_EQ (h.lastOutput.getSample (1, 15), 0.5f - 0.5f * 1.95f);
}

TEST_P (WidthProcessingLaw, FullNarrowConvergesToLowBandGains)
{
    ProcessorHarness h (GetParam());
    h.set ("width", -1);
    h.prepare (44100);
    // One second of input lets the low-pass settle before the last frame is read.
    ASSERT_EQ (h.process (44100, 2, Signal::constantLeft), "");
    EXPECT_NEAR (h.lastOutput.getSample (0, 44099), 0.8f, 1e-5f);
    EXPECT_NEAR (h.lastOutput.getSample (1, 44099), 0.2f, 1e-5f);
}

TEST_P (WidthProcessingLaw, SwitchingOffFadesOver882SamplesThenPassesUntouched)
{
    ProcessorHarness h (GetParam());
    h.set ("width", 1);
    h.prepare (44100);
    ASSERT_EQ (h.process (64), "");
    h.set ("enabled", 0);
    // The preceding 64-frame block leaves the enabled ramp steady at 1, so this block begins the
    // full 882-step fade at 44100.
    ASSERT_EQ (h.process (1000, 2, Signal::constantLeft), "");
    // Sample 880 is the ramp's next-to-last step (e = 1/882), still processed; 881 is exactly dry.
    EXPECT_NE (h.lastOutput.getSample (0, 880), 1.0f);
    // From frame 881 onward the enabled value is exactly 0, so the left channel must equal the
    // constant input exactly.
    for (int i = 881; i < 1000; ++i)
        ASSERT_EQ (h.lastOutput.getSample (0, i), 1.0f) << i;
}

TEST_P (WidthProcessingLaw, FewerThanTwoChannelsIsUntouchedAndDoesNotAdvanceRamps)
{
    ProcessorHarness h (GetParam());
    h.prepare (44100);
    h.set ("width", 1);
    // Width is set after prepare, so it begins a 2205-step ramp that the mono block must leave
    // untouched.
    ASSERT_EQ (h.process (4096, 1), "");   // mono: unchanged, model not stepped either
    // The full 2205-step ramp still starts at the next stereo block.
    ASSERT_EQ (h.process (2205, 2, Signal::constantLeft), "");
    // The first stereo frame is the ramp's first step, so it is not yet at full width. Frame 2204
    // is step 2205, the last one, and must reach the full value.
    EXPECT_NE (h.lastOutput.getSample (0, 0), 0.5f + 0.5f * 1.95f);
    EXPECT_FLOAT_EQ (h.lastOutput.getSample (0, 2204), 0.5f + 0.5f * 1.95f);
}

TEST_P (WidthProcessingLaw, ChannelsBeyondTheFirstTwoAreLeftAlone)
{
    ProcessorHarness h (GetParam());
    h.set ("width", -0.5f);
    h.prepare (48000);
    // Three and five channels; the harness's model check covers the channels beyond the first two.
    EXPECT_EQ (h.process (300, 3), "");
    EXPECT_EQ (h.process (300, 5), "");
}

TEST_P (WidthProcessingLaw, FilterRecoversAfterNonFiniteInput)
{
    ProcessorHarness h (GetParam());
    h.set ("width", -1);
    h.prepare (44100);
    // At full narrowing NaN input reaches the low-pass state. The following noise block must then
    // give only finite samples, which shows the filter was reset.
    ASSERT_EQ (h.process (8, 2, Signal::nan), "");
    ASSERT_EQ (h.process (64), "");
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (h.lastOutput.getSample (c, i))) << "channel " << c << " sample " << i;
}
}

// A rate no host can mean would overflow the ramp lengths' conversion to int (undefined behaviour)
// or make a NaN or unstable filter. Such a rate prepares the processor as it was before any
// preparation: values jump and the low-pass rests, exactly like a processor never prepared.
TEST_P (WidthProcessingLaw, UnusableSampleRatesPrepareNoRampsAndARestingFilter)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    // Zero, negative values, negative zero, a rate below 1 Hz, NaN and the infinities, and rates
    // so high that the ramp length overflows int: 5e10 times 0.05 s is 2.5e9, above the int
    // maximum of about 2.147e9.
    const double unusable[] = { 0.0, -44100.0, -0.0, 0.5, std::numeric_limits<double>::quiet_NaN(), inf, -inf,
                                1e300, std::numeric_limits<double>::max(), 5e10 };

    for (const auto rate : unusable)
    {
        SCOPED_TRACE ("sample rate " + juce::String (rate));
        ProcessorHarness prepared (GetParam()), neverPrepared (GetParam());
        // Only this processor sees the rate; the other one is never prepared.
        prepared.plugin->prepare (rate);

        // Narrowing takes the filtered path, so a NaN or unstable coefficient would show.
        for (auto* h : { &prepared, &neverPrepared })
            h->set ("width", -0.9f);

        juce::AudioBuffer<float> a (2, 300), b (2, 300);
        juce::Random random (5);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                a.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        // Both processors get the same random input, so only their preparation differs.
        b.makeCopyOf (a);

        prepared.plugin->processBuffer (a);
        neverPrepared.plugin->processBuffer (b);

        // The comparison uses exact float equality, not a tolerance.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }

    // The highest usable rate still gives a ramp whose length fits an int; a usable rate is unchanged.
    const auto highest = (double) std::numeric_limits<int>::max() / WidthKernel::widthRampSeconds;
    // The largest usable rate still gives a ramp of exactly the int maximum, and the next double
    // above it is treated as unusable (0 steps).
    EXPECT_EQ (WidthKernel::widthRampSteps (highest), std::numeric_limits<int>::max());
    EXPECT_EQ (WidthKernel::widthRampSteps (std::nextafter (highest, inf)), 0);
    // 2205 and 882 steps are 0.05 s and 0.02 s at 44100.
    EXPECT_EQ (WidthKernel::widthRampSteps (44100.0), 2205);
    EXPECT_EQ (WidthKernel::enabledRampSteps (44100.0), 882);
    // A zero coefficient is what leaves the low-pass at rest, as in the never-prepared case.
    EXPECT_EQ (WidthKernel::lowpassCoefficientFor (0.0), 0.0f);
    EXPECT_GT (WidthKernel::lowpassCoefficientFor (1.0), 0.0f);
}
