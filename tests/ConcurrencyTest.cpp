#include "PluginProcessor.h"
#include "StateBlob.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

namespace juce
{
    // The framework's own message pump, which the test's main thread runs as the message thread.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// The threads a host and an open editor put to work at once: the audio thread processes blocks,
// the host's automation and the editor's controls write both parameters, the host saves and
// restores state on a thread of its own, and the message thread runs the parameter state's timer
// and the editor's attachments. Run under ThreadSanitizer, this must draw no report; in any build
// the audio stays finite and every saved blob can be restored.
TEST (Concurrency, AudioParametersAndStateFromTheirOwnThreads)
{
    constexpr auto runFor = std::chrono::seconds (3);
    constexpr int minimumRounds = 50;   // so every thread's work overlaps the others', however slow the build

    QuellmarAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    auto* width = processor.parameters.getParameter ("width");
    auto* enabled = processor.parameters.getParameter ("enabled");

    // What an open editor holds: controls attached on the message thread.
    juce::Slider widthKnob;
    juce::ToggleButton powerToggle;
    juce::AudioProcessorValueTreeState::SliderAttachment knobAttachment (processor.parameters, "width", widthKnob);
    juce::AudioProcessorValueTreeState::ButtonAttachment toggleAttachment (processor.parameters, "enabled", powerToggle);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, writes { 0 }, saves { 0 };
    std::atomic<int> nonFiniteSamples { 0 }, unreadableSaves { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                buffer.setSample (0, i, std::sin ((float) (block * 256 + i) * 0.01f));
                buffer.setSample (1, i, 0.5f * std::cos ((float) (block * 256 + i) * 0.003f));
            }

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFiniteSamples;

            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (7);

        while (! stop)
        {
            // The editor wraps its changes in a gesture; host automation just sets the value.
            width->beginChangeGesture();
            width->setValueNotifyingHost (random.nextFloat());
            width->endChangeGesture();
            enabled->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
            width->setValueNotifyingHost (random.nextFloat());
            ++writes;
        }
    });

    std::thread host ([&]
    {
        const juce::String partial ("<parameters><PARAM id=\"width\" value=\"-0.5\"/><Extra a=\"b\"/></parameters>");
        juce::MemoryOutputStream partialBlob;
        partialBlob.writeInt (0x21324356);
        partialBlob.writeInt ((int) partial.getNumBytesAsUTF8());
        partialBlob.writeString (partial);

        for (int round = 0; ! stop; ++round)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            if (StateBlob::read (saved.getData(), (int) saved.getSize()) == nullptr)
                ++unreadableSaves;

            if (round % 2 == 0)
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
            else
                processor.setStateInformation (partialBlob.getData(), (int) partialBlob.getDataSize());

            ++saves;
        }
    });

    const auto start = std::chrono::steady_clock::now();

    while (std::chrono::steady_clock::now() - start < runFor
           || blocks < minimumRounds || writes < minimumRounds || saves < minimumRounds)
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    stop = true;
    audio.join();
    automation.join();
    host.join();

    std::cout << blocks << " blocks, " << writes << " rounds of parameter writes, " << saves
              << " saves and restores" << std::endl;
    EXPECT_EQ (nonFiniteSamples, 0) << "in " << blocks << " blocks";
    EXPECT_EQ (unreadableSaves, 0) << "of " << saves << " saves";

    const auto finalWidth = processor.parameters.getRawParameterValue ("width")->load();
    EXPECT_TRUE (finalWidth >= -1.0f && finalWidth <= 1.0f) << finalWidth;
}
}
