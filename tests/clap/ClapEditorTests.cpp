/*
 * Tests the plug-in's X11 editor embedded in a host window. They cover its size at scale 1 and 2,
 * its refusal to resize, the window tree after show and after destroy, and a double-click on the
 * knob that resets Width and is reported as one gesture. They also check that the editor is
 * refused without host timers and that the thread count returns to its baseline once the editor
 * closes. ParentWindow owns the host window on one display connection shared by the whole run.
 * Timers fire only when pumpTimers calls runDueTimers on the main thread, so every wait in these
 * tests is a pump. hasGesture then reads the collected output events. Each opening follows the
 * host's order: create, optional set_scale, size queries, set_parent, show, pump, inspect, then
 * hide and destroy.
 */
#include "ClapSessions.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
/** The host's window that the editor goes into, on a display connection of the host's own. */
struct ParentWindow
{
    // One connection for the whole run, as a host keeps one.
    static Display* hostDisplay()
    {
        // A function-local static opens the connection on first use and never closes it. It stays
        // null when no X server is reachable.
        static Display* const display = XOpenDisplay (nullptr);
        return display;
    }

    // Every ParentWindow shares the single connection.
    Display* display = hostDisplay();
    Window window = 0;

    ParentWindow()
    {
        // SetUp only runs after members are built, so the constructor must tolerate a missing
        // display. The window then stays 0.
        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 500, 400, 0, 0, 0);
        XMapWindow (display, window);
        // XSync waits until the server has created and mapped the window, so set_parent gets a
        // window that already exists.
        XSync (display, False);
    }

    ~ParentWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, window);
        // Syncing makes sure the window and the plug-in's child under it are gone before the next
        // test queries the tree.
        XSync (display, False);
    }

    /** The plug-in's window inside ours, or 0. */
    Window child() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        // The plug-in's editor is expected to be the only child, so the first entry is taken.
        // Children are freed whenever Xlib returned a list, even with a count of 0.
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
            found = children[0];

        if (children != nullptr)
            XFree (children);

        return found;
    }

    /** Two clicks in quick succession at a point of the plug-in's window, as the X server delivers them. */
    void doubleClick (Window target, int x, int y) const
    {
        // Two press-and-release pairs give the framework a double-click to count.
        for (int click = 0; click < 2; ++click)
            for (const auto type : { ButtonPress, ButtonRelease })
            {
                XEvent event {};
                event.xbutton.type = type;
                event.xbutton.display = display;
                event.xbutton.window = target;
                event.xbutton.root = DefaultRootWindow (display);
                event.xbutton.subwindow = 0;
                // Real times, as a server stamps them: the framework counts clicks by them.
                event.xbutton.time = (Time) std::chrono::duration_cast<std::chrono::milliseconds> (
                                         std::chrono::steady_clock::now().time_since_epoch()).count();
                event.xbutton.x = x;
                event.xbutton.y = y;
                event.xbutton.same_screen = True;
                event.xbutton.button = Button1;
                // The state field holds the buttons down before the event, so only the release
                // carries Button1Mask.
                event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
                // With propagation on, the event travels up to an ancestor that selects it if the
                // target window does not.
                XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            }

        // Flushing moves the queued events out of the client buffer before the caller starts
        // pumping timers.
        XFlush (display);
    }
};

/** Runs the host's timers for a while on this (the main) thread. */
void pumpTimers (ClapHostedPlugin& hosted, std::chrono::milliseconds duration, int& timerCalls)
{
    // Calls due timers every 2 ms until the deadline. The number of timers fired is added to
    // timerCalls.
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
    {
        timerCalls += hosted.runDueTimers();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

/** Double-clicks the knob until the width is back at its default: a window just mapped may not
    take the first clicks yet, as with a user clicking while it appears. */
bool doubleClickKnobUntilReset (const ParentWindow& parent, Window child, ClapHostedPlugin& hosted, int& timerCalls)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // The coordinates are in the editor's scale-1 pixels; only the first opening
        // double-clicks.
        parent.doubleClick (child, 175, 173);
        pumpTimers (hosted, std::chrono::milliseconds (300), timerCalls);

        // Width's default is exactly 0.0, so any held value other than the default means the reset
        // has not happened yet.
        if (hosted.paramValue (0) == 0.0)
            return true;
    }

    return false;
}

/** Gesture begin, a value of `value`, gesture end for the parameter, in that order among the events. */
::testing::AssertionResult hasGesture (const std::vector<ClapOutputEvent>& events, clap_id id, double value)
{
    // Stage 0 waits for a begin, stage 1 for the matching value, and stage 2 for the end. An end
    // at stage 1 starts over. For example, begin, value 0.3, end, begin, value 0.0, end fails the
    // first gesture and passes on the second.
    int stage = 0;

    for (const auto& e : events)
    {
        if (e.paramId != id)
            continue;

        if (stage == 0 && e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
            stage = 1;
        else if (stage == 1 && e.type == CLAP_EVENT_PARAM_VALUE && e.value == value)
            stage = 2;
        else if (stage == 2 && e.type == CLAP_EVENT_PARAM_GESTURE_END)
            return ::testing::AssertionSuccess();
        else if (stage == 1 && e.type == CLAP_EVENT_PARAM_GESTURE_END)
            stage = 0;
    }

    // On failure every event is listed, including those of other parameters, to show what arrived
    // instead.
    std::string seen;
    for (const auto& e : events)
        seen += " (" + std::to_string (e.type) + ", " + std::to_string (e.paramId) + ", " + std::to_string (e.value) + ")";

    return ::testing::AssertionFailure() << "no begin/value " << value << "/end for " << id << " among" << seen;
}

/** The host's window and the loaded plug-in file. */
struct ClapEditor : ::testing::Test
{
    // Fails each test early when no X display could be opened.
    void SetUp() override  { ASSERT_NE (parent.display, nullptr) << "no X display"; }

    ParentWindow parent;
    ClapLibrary library { builtClapFile() };
};

TEST_F (ClapEditor, EmbedsAtItsSizeWhileAudioRunsAndReportsGestures)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    const auto* gui = hosted.gui;
    ASSERT_NE (gui, nullptr);

    // Only embedding into an X11 window is supported: floating windows and Wayland are refused.
    EXPECT_TRUE (gui->is_api_supported (hosted.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (hosted.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (hosted.plugin, CLAP_WINDOW_API_WAYLAND, false));

    // Width away from its default, so the knob's double-click has something to reset.
    ClapEventList events;
    // Moves Width from its default of 0 so the reset is visible.
    events.addParamValue (0, 0, 0.5);
    hosted.params->flush (hosted.plugin, events.input(), nullptr);
    // The audio thread below runs 256-frame blocks, matching the maximum given here.
    ASSERT_TRUE (hosted.activate (48000.0, 256));

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Audio runs on its own thread during every editor call. Each process call is marked as an
    // audio-thread call, so the plug-in's thread checks tell the two threads apart.
    std::thread audio ([&]
    {
        auto buffer = makeStereoNoise (256, 9);

        while (running)
        {
            // A null event list makes the host pass its empty list.
            hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, nullptr);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    int timerCalls = 0;

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        // A full create-to-destroy cycle runs twice on the same instance.
        ASSERT_TRUE (gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false));

        // The second opening is on a host that asks for its scale of 2: the same editor, magnified.
        const auto scale = opening == 0 ? 1u : 2u;
        // Scale 1 gives 350 by 303 pixels, and scale 2 gives 700 by 606.
        const auto expectedWidth = 350u * scale, expectedHeight = 303u * scale;

        // The scale is set before get_size, so the reported size already includes it.
        if (scale != 1)
            EXPECT_TRUE (gui->set_scale (hosted.plugin, (double) scale));

        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (hosted.plugin, &width, &height));
        EXPECT_EQ (width, expectedWidth);
        EXPECT_EQ (height, expectedHeight);
        EXPECT_FALSE (gui->can_resize (hosted.plugin));
        // The size is fixed: set_size is refused, and adjust_size rewrites any proposal, such as
        // 500 by 100, to the editor's own size.
        EXPECT_FALSE (gui->set_size (hosted.plugin, 500, 400));
        uint32_t proposedWidth = 500, proposedHeight = 100;
        EXPECT_TRUE (gui->adjust_size (hosted.plugin, &proposedWidth, &proposedHeight));
        EXPECT_EQ (proposedWidth, expectedWidth);
        EXPECT_EQ (proposedHeight, expectedHeight);

        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.window;
        ASSERT_TRUE (gui->set_parent (hosted.plugin, &window));
        ASSERT_TRUE (gui->show (hosted.plugin));
        // The wait lets the editor's timer-driven work create and map its window before the tree
        // is inspected.
        pumpTimers (hosted, std::chrono::milliseconds (400), timerCalls);

        const auto child = parent.child();
        ASSERT_NE (child, 0u) << "the editor is not inside the host's window";
        XWindowAttributes attributes {};
        ASSERT_NE (XGetWindowAttributes (parent.display, child, &attributes), 0);
        EXPECT_EQ (attributes.width, (int) expectedWidth);
        EXPECT_EQ (attributes.height, (int) expectedHeight);
        // IsViewable requires that both the editor and the host window are mapped.
        EXPECT_EQ (attributes.map_state, IsViewable);

        if (opening == 0)
        {
            // A double-click on the knob returns the width to its default, as one gesture.
            hosted.takeOutputEvents();
            const auto flushesBefore = hosted.flushRequests.load();
            EXPECT_TRUE (doubleClickKnobUntilReset (parent, child, hosted, timerCalls));
            // The editor must also ask the host for a flush, counted by the host's request_flush.
            EXPECT_GT (hosted.flushRequests.load(), flushesBefore);
            EXPECT_TRUE (hasGesture (hosted.takeOutputEvents(), 0, 0.0));
        }

        EXPECT_TRUE (gui->hide (hosted.plugin));
        gui->destroy (hosted.plugin);
        // After destroy the editor's window must leave the host's tree within this pump.
        pumpTimers (hosted, std::chrono::milliseconds (50), timerCalls);
        EXPECT_EQ (parent.child(), 0u) << "the editor's window outlived it";
    }

    // Stops and joins the audio thread before the final counts, so no block runs during them.
    running = false;
    audio.join();

    // More than 10 timer calls over both openings shows the editor ran from the host's timers.
    EXPECT_GT (timerCalls, 10) << "the host's timer did not drive the editor";
    EXPECT_GT (blocks.load(), 10);
    // runDueTimers returns how many timers fired, so 0 means none was due at this moment.
    EXPECT_EQ (hosted.runDueTimers(), 0) << "a timer is still registered after the editor closed";
}

TEST_F (ClapEditor, GesturesReachAnInactiveHostThroughFlush)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());

    ClapEventList events;
    // Any non-default Width works; the double-click must bring it back to 0.
    events.addParamValue (0, 0, -0.4);
    hosted.params->flush (hosted.plugin, events.input(), nullptr);

    ASSERT_TRUE (hosted.gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (hosted.gui->set_parent (hosted.plugin, &window));
    ASSERT_TRUE (hosted.gui->show (hosted.plugin));

    int timerCalls = 0;
    pumpTimers (hosted, std::chrono::milliseconds (300), timerCalls);
    const auto child = parent.child();
    ASSERT_NE (child, 0u);

    // The instance is never activated, so no process call can carry the gesture out.
    ASSERT_TRUE (doubleClickKnobUntilReset (parent, child, hosted, timerCalls));
    ASSERT_GT (hosted.flushRequests.load(), 0);
    // Answers the editor's flush request the way a host does while inactive, passing the output
    // list so the gesture events arrive.
    hosted.flushParams();
    EXPECT_TRUE (hasGesture (hosted.takeOutputEvents(), 0, 0.0));

    hosted.gui->destroy (hosted.plugin);
}

TEST_F (ClapEditor, NoEditorWithoutTheHostsTimer)
{
    // This host is built with its options from false. For that host, both the API query and create
    // must fail.
    ClapHostedPlugin hosted (library, quellmarClapId, false);
    ASSERT_TRUE (hosted.isValid());
    EXPECT_FALSE (hosted.gui->is_api_supported (hosted.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (hosted.gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false));
}

// The framework runs for the editor only: whatever threads it needs while the editor is open are
// gone when the editor is.
TEST_F (ClapEditor, TheEditorsThreadsEndWithIt)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    // The baseline is counted from /proc/self/task before any editor exists.
    const auto withoutEditor = threadsInProcess();

    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        ASSERT_TRUE (hosted.gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.window;
        ASSERT_TRUE (hosted.gui->set_parent (hosted.plugin, &window));
        ASSERT_TRUE (hosted.gui->show (hosted.plugin));

        int timerCalls = 0;
        pumpTimers (hosted, std::chrono::milliseconds (200), timerCalls);
        const auto withEditor = threadsInProcess();

        hosted.gui->destroy (hosted.plugin);
        // Counted right after destroy with no pumping, so the editor's threads must have ended
        // inside destroy.
        const auto afterEditor = threadsInProcess();

        std::cout << "threads without the editor " << withoutEditor << ", with it " << withEditor
                  << ", after closing it " << afterEditor << "\n";
        // Three openings show whether threads pile up across openings. The count with the editor
        // open is only printed.
        EXPECT_EQ (afterEditor, withoutEditor);
    }
}
}
