#include "HostedPlugin.h"
#include "Rendering.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

// The hosted plug-in must produce exactly what the processor produces in-process for the same
// session: same input, same automation, same prepare calls. Any difference is the wrapper's doing.
class HostedProcessing : public ::testing::TestWithParam<PluginFormatKind>
{
protected:
    /** Plays the plan on a fresh hosted instance and on the in-process processor, prepared the
        way this format's host and wrapper prepare it; both outputs must be the same bits and
        free of NaN, Inf and subnormals. */
    void expectSameAsInProcess (const RenderPlan& plan, juce::int64 seed)
    {
        const auto plugin = createHostedInstance (GetParam(), plan.sampleRate, plan.announcedBlockSize);
        ASSERT_NE (plugin, nullptr);

        const auto input = makeNoise (plan.totalSamples(), seed);
        const auto hosted = render (*plugin, plan, input);
        const auto expected = renderInProcess (plan, input, prepareForwardingOf (GetParam()));

        EXPECT_TRUE (bitIdentical (hosted, expected));
        EXPECT_TRUE (allNormalOrZero (hosted));

        // Guards the comparison itself: every session here changes the audio somewhere.
        EXPECT_FALSE (bitIdentical (expected, input));
    }
};

namespace
{
    constexpr auto widthParameter = QuellmarParameter::width;
    constexpr auto enabledParameter = QuellmarParameter::enabled;

    /** Normalised value of a plain width in -1..1. */
    float widthValue (float plain) { return (plain + 1.0f) * 0.5f; }
}

TEST_P (HostedProcessing, MatchesInProcessForEachSetting)
{
    // Each setting is held for 4096 samples, longer than both ramps at 48 kHz, so the steady
    // states are compared as well as the ramps between them.
    struct Setting
    {
        float width;
        bool enabled;
    };

    const Setting settings[] = {
        { 0.0f, true }, { 1.0f, true }, { -1.0f, true }, { -0.5f, true }, { 0.75f, true },
        { 0.75f, false }, { -0.25f, false }, { -0.25f, true }, { 0.0f, true }, { -0.01f, true },
    };

    RenderPlan plan;
    plan.sampleRate = 48000.0;
    plan.announcedBlockSize = 512;

    for (const auto& setting : settings)
    {
        plan.steps.push_back ({ 512, { { widthParameter, widthValue (setting.width) },
                                       { enabledParameter, setting.enabled ? 1.0f : 0.0f } } });

        for (int i = 1; i < 8; ++i)
            plan.steps.push_back ({ 512 });
    }

    expectSameAsInProcess (plan, 1);
}

TEST_P (HostedProcessing, MatchesInProcessAtEverySampleRateAndBlockSize)
{
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
    const int blockSizes[] = { 1, 7, 64, 512, 1024, 4096, 8192 };
    juce::Random random (7);

    for (const auto sampleRate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));

            // A few blocks, at least a few hundred samples; width moves at the start and in the
            // middle, and about every other combination switches off on the way.
            auto plan = RenderPlan::uniform (sampleRate, blockSize, juce::jmax (3 * blockSize, 700));
            const auto middle = plan.steps.size() / 2;
            plan.steps.front().changes = { { widthParameter, random.nextFloat() }, { enabledParameter, 1.0f } };
            plan.steps[middle].changes = { { widthParameter, random.nextFloat() } };

            if (random.nextBool())
                plan.steps[middle].changes.push_back ({ enabledParameter, 0.0f });

            expectSameAsInProcess (plan, random.nextInt64());
        }
    }
}

TEST_P (HostedProcessing, MatchesInProcessThroughRepeatedPrepares)
{
    // Prepares with and without releaseResources in between, new rates, and blocks both smaller
    // and larger than the size announced at the last prepare.
    RenderPlan plan;
    plan.sampleRate = 44100.0;
    plan.announcedBlockSize = 512;

    RenderStep prepareAgain { 256, { { widthParameter, widthValue (-0.6f) } } };
    prepareAgain.prepare = true;

    RenderStep releaseAndPrepare { 1024, { { widthParameter, widthValue (0.4f) } } };
    releaseAndPrepare.prepare = true;
    releaseAndPrepare.releaseFirst = true;
    releaseAndPrepare.sampleRate = 48000.0;
    releaseAndPrepare.announcedBlockSize = 256;

    RenderStep newRateNoRelease { 7, { { enabledParameter, 0.0f } } };
    newRateNoRelease.prepare = true;
    newRateNoRelease.sampleRate = 96000.0;
    newRateNoRelease.announcedBlockSize = 2048;

    RenderStep shrink { 64, { { widthParameter, widthValue (-1.0f) }, { enabledParameter, 1.0f } } };
    shrink.prepare = true;
    shrink.releaseFirst = true;
    shrink.sampleRate = 44100.0;
    shrink.announcedBlockSize = 64;

    plan.steps = {
        { 512, { { widthParameter, widthValue (0.8f) } } }, { 100 }, { 512 },
        prepareAgain, { 512 }, { 33 },
        releaseAndPrepare, { 64 }, { 256 },
        newRateNoRelease, { 4096 }, { 2048 },
        shrink, { 64 }, { 1000 }, { 64 },
    };

    // VST3 forbids blocks larger than announced, but some hosts send them: our VST3 client plays
    // them in slices of the announced size, which must sound the same as one block.
    expectSameAsInProcess (plan, 3);
}

TEST_P (HostedProcessing, MatchesInProcessUnderRandomAutomation)
{
    // Both parameters automated between 32-sample blocks, as a host with sample-accurate
    // automation would slice its buffer.
    juce::Random random (11);
    RenderPlan plan;
    plan.sampleRate = 44100.0;
    plan.announcedBlockSize = 512;

    for (int block = 0; block < 600; ++block)
    {
        RenderStep step { 32 };

        if (random.nextInt (2) == 0)
            step.changes.push_back ({ widthParameter, random.nextFloat() });

        if (random.nextInt (8) == 0)
            step.changes.push_back ({ enabledParameter, random.nextBool() ? 1.0f : 0.0f });

        plan.steps.push_back (step);
    }

    expectSameAsInProcess (plan, 5);
}

TEST_P (HostedProcessing, HostBypassFadesOutAndBackInAsInProcess)
{
    // The host's bypass switch, toggled mid-signal at a wide setting: the plug-in must fade as
    // the processor's own bypassed processing does (20 ms each way, never a cut), and it must
    // stay put in `enabled`.
    constexpr auto bypassParameter = QuellmarParameter::hostBypass;
    RenderPlan plan = RenderPlan::uniform (48000.0, 256, 256 * 40);
    plan.steps[0].changes = { { widthParameter, widthValue (0.9f) } };
    plan.steps[4].changes = { { bypassParameter, 1.0f } };
    plan.steps[14].changes = { { bypassParameter, 0.0f } };
    plan.steps[20].changes = { { bypassParameter, 1.0f } };      // back in for less than a fade
    plan.steps[22].changes = { { bypassParameter, 0.0f } };

    const auto plugin = createHostedInstance (GetParam(), plan.sampleRate, plan.announcedBlockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (plugin->getBypassParameter(), nullptr) << "the host sees no bypass switch";

    const auto input = makeNoise (plan.totalSamples(), 17);
    const auto hosted = render (*plugin, plan, input);
    EXPECT_TRUE (bitIdentical (hosted, renderInProcess (plan, input, prepareForwardingOf (GetParam()))));

    // Our LV2 designates `enabled` as the host's bypass, so there the switch is `enabled` itself.
    if (auto* enabled = findParameter (*plugin, enabledParameter))
        EXPECT_EQ (enabled->getValue(), 1.0f);
    else
        EXPECT_EQ (GetParam(), PluginFormatKind::lv2);

    // Faded out fully while bypassed: those samples are the input's own bits.
    const auto dryFrom = 4 * 256 + 960;
    juce::AudioBuffer<float> dryPart (2, 14 * 256 - dryFrom), inputPart (2, 14 * 256 - dryFrom);

    for (int ch = 0; ch < 2; ++ch)
    {
        dryPart.copyFrom (ch, 0, hosted, ch, dryFrom, dryPart.getNumSamples());
        inputPart.copyFrom (ch, 0, input, ch, dryFrom, inputPart.getNumSamples());
    }

    EXPECT_TRUE (bitIdentical (dryPart, inputPart));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedProcessing, ::testing::ValuesIn (allFormats), FormatNamer());

//==============================================================================
namespace
{
    /** The in-process processor at this rate, steady at this width from a fresh prepare. */
    juce::AudioBuffer<float> steadyInProcess (double rate, int blockSize, float normalisedWidth, const juce::AudioBuffer<float>& input)
    {
        QuellmarAudioProcessor reference;
        reference.getParameters()[0]->setValueNotifyingHost (normalisedWidth);
        reference.prepareToPlay (rate, blockSize);
        auto buffer = input;
        juce::MidiBuffer midi;
        reference.processBlock (buffer, midi);
        return buffer;
    }
}

// The framework's LV2 hosting makes a new instance at every prepare: it saves the old one's state
// (the blob and the port values), makes the new one, restores the blob, then the ports. Whatever
// the host shows is what the first block at the new rate plays, starting steady. (A value set
// after the last block is lost by that host itself: it saves and restores the port as it was.)
TEST (HostedLv2, FirstBlockAfterARateChangePlaysWhatTheHostShows)
{
    constexpr int blockSize = 512;
    const auto plugin = createHostedInstance (PluginFormatKind::lv2, 48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);

    const auto width = hostParameter (*plugin, QuellmarParameter::width);
    const auto input = makeNoise (blockSize, 7);
    juce::MidiBuffer midi;
    juce::Random random (48000);

    // A random session at 48 kHz: the width moves every few blocks.
    plugin->prepareToPlay (48000.0, blockSize);
    for (int block = 0; block < 40; ++block)
    {
        if (block % 4 == 0)
            width.setValueNotifyingHost (random.nextFloat());

        auto buffer = input;
        plugin->processBlock (buffer, midi);
    }

    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        width.setValueNotifyingHost (random.nextFloat());
        plugin->prepareToPlay (rate, blockSize);

        auto hosted = input;
        plugin->processBlock (hosted, midi);
        EXPECT_TRUE (bitIdentical (hosted, steadyInProcess (rate, blockSize, width.getValue(), input)));

        for (int block = 0; block < 12; ++block)
        {
            if (block % 4 == 1)
                width.setValueNotifyingHost (random.nextFloat());

            auto buffer = input;
            plugin->processBlock (buffer, midi);
        }
    }
}

// A state whose port value differs from its blob (a preset edited by hand, or a session saved
// while a port had not yet reached the plug-in): the host shows the port. At the next prepare the
// new instance is restored from a blob that disagrees with its port; it must play the port.
TEST (HostedLv2, NewInstanceAfterARateChangePlaysThePortNotTheBlob)
{
    constexpr int blockSize = 512;
    const auto plugin = createHostedInstance (PluginFormatKind::lv2, 48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);

    const auto width = hostParameter (*plugin, QuellmarParameter::width);
    const auto input = makeNoise (blockSize, 11);
    juce::MidiBuffer midi;

    plugin->prepareToPlay (48000.0, blockSize);
    width.setValueNotifyingHost (widthValue (-0.5f));
    auto played = input;
    plugin->processBlock (played, midi);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto text = saved.toString();
    const auto portValue = text.fromFirstOccurrenceOf ("lv2:symbol \"width\"", false, false)
                               .fromFirstOccurrenceOf ("pset:value", false, false).upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_EQ (portValue.trim(), "-0.5") << text;
    const auto edited = text.replace ("lv2:symbol \"width\" ;\n\t\tpset:value -0.5", "lv2:symbol \"width\" ;\n\t\tpset:value 0.75");
    ASSERT_NE (edited, text);

    plugin->setStateInformation (edited.toRawUTF8(), (int) edited.getNumBytesAsUTF8());
    ASSERT_EQ (width.getValue(), widthValue (0.75f)) << "the host shows the port";

    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE ("at " + juce::String (rate) + " Hz");
        plugin->prepareToPlay (rate, blockSize);
        auto hosted = input;
        plugin->processBlock (hosted, midi);

        EXPECT_TRUE (bitIdentical (hosted, steadyInProcess (rate, blockSize, widthValue (0.75f), input)));
        EXPECT_FALSE (bitIdentical (hosted, steadyInProcess (rate, blockSize, widthValue (-0.5f), input))) << "the blob's width";
    }
}
