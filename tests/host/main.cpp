#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <set>
#include <utility>

namespace
{
    // A host application gets both of these from the framework's application class, which a test
    // runner lacks: without them the plug-in's own copy of the framework would share Xlib unguarded,
    // and the first X error anywhere (the default handler exits) would end the run unreported.
    int reportXError (Display* display, XErrorEvent* event)
    {
        // Windows without a window manager draw many of the same error: each kind is told once.
        static std::set<std::pair<int, int>> seen;

        if (seen.insert ({ (int) event->error_code, (int) event->request_code }).second)
        {
            char text[128] = {};
            XGetErrorText (display, event->error_code, text, (int) sizeof (text));
            std::fprintf (stderr, "X error ignored, as a host does: %s (request %d)\n", text, (int) event->request_code);
        }

        return 0;
    }

    void prepareXlibAsAHostApplicationDoes()
    {
        XInitThreads();
        XSetErrorHandler (reportXError);
    }
}

// Hosting, parameter state and editors need a live framework with this thread as its message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    prepareXlibAsAHostApplicationDoes();
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
