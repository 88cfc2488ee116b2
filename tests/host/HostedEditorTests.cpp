#include "HostedPlugin.h"
#include "PluginProcessor.h"
#include "Rendering.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <thread>

// Opening and closing the plug-in's window through the hosts, as a user clicking the host's
// editor button would, with and without audio running at the same time.
class HostedEditor : public ::testing::TestWithParam<PluginFormatKind>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display; ctest runs these cases through tests/host/with-display.sh";

        plugin = createHostedInstance (GetParam());
        ASSERT_NE (plugin, nullptr);

        QuellmarAudioProcessor inProcess;
        const std::unique_ptr<juce::AudioProcessorEditor> ownEditor (inProcess.createEditorIfNeeded());
        ASSERT_NE (ownEditor, nullptr);
        ownEditorSize = ownEditor->getLocalBounds();
    }

    /** Shows the editor in a desktop window long enough for both sides to paint, then deletes
        it as a host does when its window closes. */
    void openAndClose()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // The host's window must take the size the plug-in's own editor asks for.
        EXPECT_EQ (editor->getLocalBounds(), ownEditorSize);

        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
        EXPECT_EQ (plugin->getActiveEditor(), editor.get());

        // The framework's window embedding answers the plug-in window's resize events with
        // callbacks holding a raw pointer to itself; deleting it with one still queued crashes the
        // host. Hiding first and letting the queue drain keeps this test about the plug-in.
        editor->setVisible (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Rectangle<int> ownEditorSize;
};

TEST_P (HostedEditor, OpensAndClosesRepeatedly)
{
    for (int round = 0; round < 8 && ! HasFatalFailure(); ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        openAndClose();
    }
}

TEST_P (HostedEditor, OpensAndClosesWhileAudioRuns)
{
    constexpr int blockSize = 256;
    plugin->prepareToPlay (44100.0, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        allFinite = false;

            ++blocks;

            // Roughly the pace of a real audio callback, leaving the message thread room to run.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    auto* width = findParameter (*plugin, QuellmarParameter::width);
    juce::Random random (9);

    for (int round = 0; round < 8 && ! HasFatalFailure(); ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        width->setValueNotifyingHost (random.nextFloat());
        openAndClose();
    }

    stop = true;
    audio.join();
    plugin->releaseResources();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (allFinite.load());
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::ValuesIn (allFormats), FormatNamer());
