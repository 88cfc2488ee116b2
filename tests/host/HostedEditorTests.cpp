#include "HostedPlugin.h"
#include "PluginProcessor.h"
#include "Rendering.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <functional>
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

namespace
{
    // What the host sees of change gestures, through its own listener on the plug-in instance.
    struct GestureCounter final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { count (begins, index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { count (ends, index); }

        // Width and enabled; the client's own bypass parameter comes after them.
        static void count (std::atomic<int> (&counts)[2], int index)
        {
            if (index == 0 || index == 1)
                ++counts[index];
        }

        std::atomic<int> begins[2] {}, ends[2] {};
    };

    // The plug-in draws its editor into an X window of its own below the host's: the deepest
    // window of the editor's size.
    ::Window findPluginWindow (Display* display, ::Window window, juce::Rectangle<int> size, int level = 0, int* foundLevel = nullptr)
    {
        int deepest = -1;
        foundLevel = foundLevel != nullptr ? foundLevel : &deepest;
        ::Window found = 0, root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;

        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.width == size.getWidth()
            && attributes.height == size.getHeight() && level > *foundLevel)
        {
            found = window;
            *foundLevel = level;
        }

        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) != 0)
        {
            for (unsigned int i = 0; i < numChildren; ++i)
                if (const auto w = findPluginWindow (display, children[i], size, level + 1, foundLevel))
                    found = w;

            XFree (children);
        }

        return found;
    }

    // Pointer events as the X server delivers them to the plug-in's window.
    void sendPointer (Display* display, ::Window window, int type, juce::Point<int> at)
    {
        XEvent event {};
        event.xany.type = type;
        event.xany.display = display;
        event.xany.window = window;

        if (type == MotionNotify)
        {
            event.xmotion.root = DefaultRootWindow (display);
            event.xmotion.x = event.xmotion.x_root = at.x;
            event.xmotion.y = event.xmotion.y_root = at.y;
            event.xmotion.state = Button1Mask;
            event.xmotion.same_screen = True;
        }
        else
        {
            event.xbutton.root = DefaultRootWindow (display);
            event.xbutton.x = event.xbutton.x_root = at.x;
            event.xbutton.y = event.xbutton.y_root = at.y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
        }

        const long mask = type == MotionNotify ? (PointerMotionMask | ButtonMotionMask)
                                               : (type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
        XSendEvent (display, window, True, mask, &event);
        XFlush (display);
    }
}

namespace
{
    // Runs the message loop until the condition holds, for at most two seconds.
    void pumpUntil (const std::function<bool()>& condition)
    {
        for (int waited = 0; waited < 2000 && ! condition(); waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}

// A host keeps a parameter touched from a gesture's begin to its end (and in touch automation keeps
// writing it): closing the window in the middle of a knob drag must end the gesture the drag began.
TEST (HostedEditorGestures, ClosingMidDragEndsTheKnobsGesture)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display; ctest runs these cases through tests/host/with-display.sh";

    auto plugin = createHostedInstance (PluginFormatKind::vst3);
    ASSERT_NE (plugin, nullptr);
    GestureCounter gestures;
    plugin->addListener (&gestures);

    // The knob's centre, from the plug-in's own editor.
    juce::Point<int> knob;
    {
        QuellmarAudioProcessor inProcess;
        const std::unique_ptr<juce::AudioProcessorEditor> ownEditor (inProcess.createEditorIfNeeded());
        for (auto* child : ownEditor->getChildren())
            if (dynamic_cast<juce::Slider*> (child) != nullptr)
                knob = child->getBounds().getCentre();
    }
    ASSERT_NE (knob, juce::Point<int>());

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    for (const auto releaseFirst : { true, false })
    {
        SCOPED_TRACE (releaseFirst ? "released before closing" : "held while closing");
        const int beginsBefore = gestures.begins[0], endsBefore = gestures.ends[0];

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        ::Window window = 0;
        pumpUntil ([&]
        {
            window = findPluginWindow (display, (::Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle(),
                                       editor->getLocalBounds());
            return window != 0;
        });
        ASSERT_NE (window, 0u) << "the plug-in's window below the host's";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        sendPointer (display, window, ButtonPress, knob);
        pumpUntil ([&] { return gestures.begins[0] - beginsBefore > 0; });

        for (int dy = 5; dy <= 40; dy += 5)
        {
            sendPointer (display, window, MotionNotify, knob - juce::Point<int> (0, dy));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        if (releaseFirst)
        {
            sendPointer (display, window, ButtonRelease, knob - juce::Point<int> (0, 40));
            pumpUntil ([&] { return gestures.ends[0] - endsBefore > 0; });
        }

        EXPECT_EQ (gestures.begins[0] - beginsBefore, 1) << "the press on the knob began width's gesture";
        EXPECT_EQ (gestures.ends[0] - endsBefore, releaseFirst ? 1 : 0);

        // Closed as in openAndClose above: hidden, the queue drained, then deleted.
        editor->setVisible (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        editor.reset();
        pumpUntil ([&] { return gestures.ends[0] - endsBefore > 0; });

        EXPECT_EQ (gestures.begins[0] - beginsBefore, 1);
        EXPECT_EQ (gestures.ends[0] - endsBefore, 1) << "every gesture begun has ended once the window is closed";
        EXPECT_EQ (gestures.begins[1] + gestures.ends[1], 0) << "enabled was not touched";
    }

    XCloseDisplay (display);
    plugin->removeListener (&gestures);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::ValuesIn (allFormats), FormatNamer());
