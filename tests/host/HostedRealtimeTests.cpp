#include "HostedPlugin.h"
#include "Rendering.h"
#include "helpers/RealtimeCounters.h"

#include <gtest/gtest.h>

// What the plug-in's process call costs on the audio thread, seen from the host: the wrapper's
// work counts as much as the processor's. The framework's hosting calls the plug-in's process
// function on this thread, so the counters see every allocation the plug-in makes.
class HostedRealtime : public ::testing::TestWithParam<PluginFormatKind> {};

TEST_P (HostedRealtime, ProcessAllocatesNothing)
{
    const auto plugin = createHostedInstance (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    auto* width = findParameter (*plugin, QuellmarParameter::width);
    auto* enabled = findParameter (*plugin, QuellmarParameter::enabled);
    ASSERT_NE (width, nullptr);
    ASSERT_NE (enabled, nullptr);

    auto buffer = makeNoise (512, 23);
    juce::MidiBuffer midi;

    // Blocks of every size up to the announced one, with automation and switching on the way.
    const auto play = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            if (i % 4 == 0)
                width->setValueNotifyingHost ((float) (i % 9) / 8.0f);

            if (i % 16 == 8)
                enabled->setValueNotifyingHost (i % 32 == 8 ? 0.0f : 1.0f);

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 1 + (i * 37) % 512);
            plugin->processBlock (block, midi);
        }
    };

    play (64);   // the first blocks may set up what the host keeps for good

    const RealtimeCounters::ScopedProbe probe;
    play (256);
    EXPECT_EQ (probe.counts().allocations, 0);
    EXPECT_EQ (probe.counts().frees, 0);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRealtime, ::testing::Values (PluginFormatKind::vst3), FormatNamer());
