// The Standalone's entry point, in place of the framework's own: the framework's window code
// dereferences the display without checking it, so started without one the program would crash.
// Here it says so in one line and exits instead; otherwise the framework's application runs as usual.
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    bool displayIsReachable()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XCloseDisplay (display);
        return true;
    }
}

int main (int argc, char* argv[])
{
    if (! displayIsReachable())
    {
        const auto* name = std::getenv ("DISPLAY");
        std::fprintf (stderr, "Quellmar: cannot open the display %s%s%s; the Standalone needs a graphical session "
                              "(quellmar-render processes files without one)\n",
                      name != nullptr ? "\"" : "(DISPLAY is not set", name != nullptr ? name : "", name != nullptr ? "\"" : ")");
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
