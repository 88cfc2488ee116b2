// The LV2 UI of the built binary in a window of our own on an X display, driven the way a host
// drives it (idle calls on this thread), with the plug-in's audio running on another thread.
// Pointer input comes from xdotool through the X server, as a user's would. Each case runs for both
// UIs the binary holds: the plug-in's and the one for the plug-in under the earlier builds' URI,
// each with its plug-in's port indices.
#include "Lv2Host.h"
#include "helpers/RealtimeCounters.h"

#include <gtest/gtest.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

// After the test framework, whose names the X headers' macros would clash with.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <iostream>
#include <malloc.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
LV2UI_DescriptorFunction uiEntryPoint()
{
    static const auto entry = []
    {
        auto* library = dlopen (QUELLMAR_LV2_UI_BINARY_PATH, RTLD_NOW | RTLD_LOCAL);
        return library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
    }();
    return entry;
}

/** One UI of the binary: where lv2ui_descriptor gives it, its URI, and the plug-in it belongs to. */
struct UiCase
{
    const char* name;
    uint32_t descriptorIndex;
    const char* uiUri;
    const char* pluginUri;
    const Lv2Ports::Layout& layout;

    const LV2UI_Descriptor* descriptor() const  { return uiEntryPoint() != nullptr ? uiEntryPoint() (descriptorIndex) : nullptr; }
    uint32_t indexOf (uint32_t role) const       { return Lv2Ports::indexOf (layout, role); }
};

// The earlier builds' UI URI is the one their Turtle gave (tests/lv2/earlier-build/Quellmar.lv2).
const UiCase uis[] {
    { "current", 0, QUELLMAR_LV2_URI ":UI", QUELLMAR_LV2_URI, Lv2Ports::current },
    { "earlier", 1, "https://tarnwick.audio/plugins/quellmar:UI", QUELLMAR_LV2_EARLIER_URI, Lv2Ports::earlier },
};

/** The index the other UI's plug-in gives `role`: no control port in this one's layout. */
uint32_t foreignIndexOf (const UiCase& ui, uint32_t role)
{
    return Lv2Ports::indexOf (&ui == &uis[0] ? uis[1].layout : uis[0].layout, role);
}

struct PortWrite
{
    uint32_t port;
    float value;
    bool operator== (const PortWrite& o) const  { return port == o.port && value == o.value; }
};

/** What the host side sees of one UI: its port writes, touches and size requests. */
struct UiHost
{
    explicit UiHost (const UiCase& uiIn) : ui (uiIn) {}

    const UiCase& ui;
    std::vector<std::string> log;   // "touch width on", "write width 0.37", ...; "port 4" for a port that is no control
    int requestedWidth = 0, requestedHeight = 0;

    std::string name (uint32_t port) const
    {
        return port == ui.indexOf (Lv2Ports::width) ? "width"
             : port == ui.indexOf (Lv2Ports::enabled) ? "enabled"
             : "port " + std::to_string (port);
    }
};

class OpenUi
{
public:
    OpenUi (Display* display, UiHost& hostIn, float scale = 1.0f) : host (hostIn)
    {
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        mapFeature.handle = &lv2;
        mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2Host*> (h)->map (uri); };
        touch.handle = &host;
        touch.touch = [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
        {
            auto& self = *static_cast<UiHost*> (h);
            self.log.push_back ("touch " + self.name (port) + (grabbed ? " on" : " off"));
        };
        resize.handle = &host;
        resize.ui_resize = [] (LV2UI_Feature_Handle h, int w, int height)
        {
            static_cast<UiHost*> (h)->requestedWidth = w;
            static_cast<UiHost*> (h)->requestedHeight = height;
            return 0;
        };
        scaleFactor = scale;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, lv2.map (LV2_UI__scaleFactor), sizeof (float), lv2.map ("http://lv2plug.in/ns/ext/atom#Float"), &scaleFactor };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) parent };
        const LV2_Feature mapEntry { LV2_URID__map, &mapFeature };
        const LV2_Feature touchEntry { LV2_UI__touch, &touch };
        const LV2_Feature resizeEntry { LV2_UI__resize, &resize };
        const LV2_Feature optionsEntry { LV2_OPTIONS__options, options };
        const LV2_Feature* features[] { &parentFeature, &mapEntry, &touchEntry, &resizeEntry, &optionsEntry, nullptr };

        const auto write = [] (LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
        {
            auto& h = *static_cast<UiHost*> (c);
            if (size == sizeof (float) && protocol == 0)
                h.log.push_back ("write " + h.name (port) + " " + std::to_string (*static_cast<const float*> (buffer)));
        };
        descriptor = host.ui.descriptor();
        ui = descriptor->instantiate (descriptor, host.ui.pluginUri, "/nonexistent/", write, &host, &widget, features);
        idle = ui != nullptr ? static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface)) : nullptr;
        this->display = display;
    }

    ~OpenUi()
    {
        if (ui != nullptr)
            descriptor->cleanup (ui);
        XDestroyWindow (display, parent);
        XSync (display, False);
    }

    /** Host idle calls for a while, as a host's UI timer makes them. */
    void idleFor (int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 10)
        {
            idle->idle (ui);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    /** A host's port event at `index`, as numbered by the plug-in the host runs. */
    void portEvent (uint32_t index, float value)  { descriptor->port_event (ui, index, sizeof (float), 0, &value); }
    void portEventFor (uint32_t role, float value)  { portEvent (host.ui.indexOf (role), value); }

    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    Window parent {};

private:
    Display* display = nullptr;
    UiHost& host;
    Lv2Host lv2 { false };   // only for its URID map
    LV2_URID_Map mapFeature {};
    LV2UI_Touch touch {};
    LV2UI_Resize resize {};
    float scaleFactor = 1.0f;
    LV2_Options_Option options[2] {};
};

/** Heap in use by the whole process, mapped blocks (an editor's images) included. */
size_t heapBytes()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void xdotool (const std::string& args)
{
    ASSERT_EQ (std::system (("xdotool " + args).c_str()), 0) << args;
}

/** The size and position of the UI's window, as the X server has it. */
XWindowAttributes attributesOf (Display* display, LV2UI_Widget widget)
{
    XWindowAttributes a {};
    XGetWindowAttributes (display, (Window) (uintptr_t) widget, &a);
    return a;
}
} // namespace

class Lv2Ui : public ::testing::Test
{
protected:
    // One connection for all cases: a virtual display that loses its last client resets itself.
    static void SetUpTestSuite()
    {
        display = XOpenDisplay (nullptr);
        // Hosts' toolkits install an X error handler of their own, and so does this host: on a
        // display without a window manager the framework sets window-manager properties whose
        // atoms do not exist, which Xlib's default handler would answer by ending the process.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    static void TearDownTestSuite()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        display = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE (display, nullptr) << "no X display: run under tests/host/with-display.sh";
        for (const auto& ui : uis)
            ASSERT_NE (ui.descriptor(), nullptr) << ui.name;
    }

    static inline Display* display = nullptr;
};

// Each UI under its URI, for its own plug-in only: paired with the other plug-in, its port indices
// would be wrong, so it refuses.
TEST_F (Lv2Ui, EachUiHasItsUriAndOpensOnlyForItsPlugin)
{
    EXPECT_EQ (uiEntryPoint() (2), nullptr) << "two UIs, no more";

    for (const auto& ui : uis)
    {
        SCOPED_TRACE (ui.name);
        EXPECT_STREQ (ui.descriptor()->URI, ui.uiUri);

        for (const auto& other : uis)
        {
            UiHost host (ui);
            auto* descriptor = ui.descriptor();
            const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) DefaultRootWindow (display) };
            const LV2_Feature* features[] { &parentFeature, nullptr };
            LV2UI_Widget widget = nullptr;
            const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
            auto* handle = descriptor->instantiate (descriptor, other.pluginUri, "/nonexistent/", write, &host, &widget, features);
            EXPECT_EQ (handle != nullptr, &other == &ui) << "for the plug-in " << other.pluginUri;
            if (handle != nullptr)
                descriptor->cleanup (handle);
        }
    }
}

TEST_F (Lv2Ui, EmbedsTheEditorAtItsFixedSizeScaledByTheHostsFactor)
{
    for (const auto& ui : uis)
    {
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (std::string (ui.name) + " UI, scale " + std::to_string (scale));
            UiHost host (ui);
            OpenUi open (display, host, scale);
            ASSERT_NE (open.ui, nullptr);
            open.idleFor (200);

            const auto expectedWidth = (int) (350 * scale), expectedHeight = (int) (303 * scale);
            const auto attributes = attributesOf (display, open.widget);
            EXPECT_EQ (attributes.width, expectedWidth);
            EXPECT_EQ (attributes.height, expectedHeight);
            EXPECT_EQ (attributes.map_state, IsViewable);
            EXPECT_EQ (host.requestedWidth, expectedWidth) << "the size asked of the host";
            EXPECT_EQ (host.requestedHeight, expectedHeight) << "the size asked of the host";

            Window root {}, parent {}, *children = nullptr;
            unsigned count = 0;
            XQueryTree (display, (Window) (uintptr_t) open.widget, &root, &parent, &children, &count);
            XFree (children);
            EXPECT_EQ (parent, open.parent) << "the editor's window is a child of the host's";
        }
    }
}

// Knob drags and toggle clicks reach the host as port writes at the plug-in's indices, inside
// touch gestures; port values from the host at those indices move the controls without being
// written back, and values at the other plug-in's indices (no control port in this one) are
// ignored.
TEST_F (Lv2Ui, EditorChangesAreWrittenInsideTouchesAndHostValuesAreNotEchoed)
{
    for (const auto& ui : uis)
    {
        SCOPED_TRACE (std::string (ui.name) + " UI");
        UiHost host (ui);
        OpenUi open (display, host);
        ASSERT_NE (open.ui, nullptr);
        open.idleFor (300);

        open.portEventFor (Lv2Ports::width, 0.5f);
        open.portEvent (foreignIndexOf (ui, Lv2Ports::width), -1.0f);
        open.portEventFor (Lv2Ports::enabled, 1.0f);
        open.portEvent (foreignIndexOf (ui, Lv2Ports::enabled), 0.0f);
        open.idleFor (100);
        EXPECT_TRUE (host.log.empty()) << "first entry: " << host.log.front();

        // Drag the knob (centre 175, 173) upwards, then click the toggle (320, 115).
        xdotool ("mousemove --sync 175 173");
        open.idleFor (100);
        xdotool ("mousedown 1");
        open.idleFor (100);
        xdotool ("mousemove --sync 175 120");
        open.idleFor (100);
        xdotool ("mouseup 1");
        open.idleFor (100);
        xdotool ("mousemove --sync 320 115 click 1");
        open.idleFor (200);

        ASSERT_GE (host.log.size(), 6u);
        EXPECT_EQ (host.log.front(), "touch width on");
        const auto widthEnd = std::find (host.log.begin(), host.log.end(), "touch width off");
        ASSERT_NE (widthEnd, host.log.end());
        for (auto it = host.log.begin() + 1; it != widthEnd; ++it)
            EXPECT_EQ (it->rfind ("write width ", 0), 0u) << *it;
        EXPECT_GT (std::stof ((widthEnd - 1)->substr (12)), 0.5f) << "dragged up from 0.5, the knob ends wider";

        const std::vector<std::string> toggle (widthEnd + 1, host.log.end());
        EXPECT_EQ (toggle, (std::vector<std::string> { "touch enabled on", "write enabled 0.000000", "touch enabled off" }))
            << "the toggle was on: the host's 1 at enabled's index held, its 0 at the other index did not count";

        // Then, toggle off: a host value at the other plug-in's index leaves it off, so a click
        // turns it on; one at this plug-in's index turns it off again, so the next click turns
        // it on once more.
        const struct { uint32_t index; float value; const char* written; } hostValues[] {
            { foreignIndexOf (ui, Lv2Ports::enabled), 1.0f, "write enabled 1.000000" },
            { ui.indexOf (Lv2Ports::enabled), 0.0f, "write enabled 1.000000" },
        };
        for (const auto& hostValue : hostValues)
        {
            host.log.clear();
            open.portEvent (hostValue.index, hostValue.value);
            open.idleFor (100);
            xdotool ("click 1");
            open.idleFor (200);
            EXPECT_EQ (host.log, (std::vector<std::string> { "touch enabled on", hostValue.written, "touch enabled off" }))
                << "after the host's " << hostValue.value << " at index " << hostValue.index;
        }
    }
}

// Twenty openings and closings while audio runs, the two UIs in turn: the audio thread takes no lock and allocates
// nothing throughout (so nothing the UI does can hold it up), and every closing takes the
// editor's window out of the host's. The heap in use is printed for the record.
TEST_F (Lv2Ui, OpeningAndClosingTwentyTimesWhileAudioRunsNeverTouchesTheAudioThread)
{
    Lv2Host plugin;
    plugin.width = 0.6f;
    plugin.activate();

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    RealtimeCounters::Counts audioCounts;
    std::thread audio ([&]
    {
        std::vector<float> l (256, 0.1f), r (256, -0.1f), outL (256), outR (256);
        plugin.run (l.data(), r.data(), outL.data(), outR.data(), 256);   // takes the port values in
        RealtimeCounters::ScopedProbe probe;
        while (! stop)
        {
            plugin.run (l.data(), r.data(), outL.data(), outR.data(), 256);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        audioCounts = probe.counts();
    });

    std::vector<size_t> heap;
    for (int i = 0; i < 20; ++i)
    {
        UiHost host (uis[i % 2]);
        auto open = std::make_unique<OpenUi> (display, host);
        ASSERT_NE (open->ui, nullptr) << "opening " << i;
        open->portEventFor (Lv2Ports::width, 0.6f);
        open->idleFor (60);
        EXPECT_EQ (host.requestedWidth, 350) << "opening " << i;

        open->descriptor->cleanup (open->ui);
        open->ui = nullptr;
        Window root {}, parent {}, *children = nullptr;
        unsigned count = 0;
        XQueryTree (display, open->parent, &root, &parent, &children, &count);
        XFree (children);
        EXPECT_EQ (count, 0u) << "the editor's window outlived closing " << i;

        if (i % 4 == 3)
            heap.push_back (heapBytes());
    }

    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 100) << "audio kept running";
    EXPECT_EQ (audioCounts.allocations, 0);
    if (RealtimeCounters::locksAreCounted())
        EXPECT_EQ (audioCounts.locks, 0);

    std::cout << "heap in use after every 4th opening:";
    for (auto bytes : heap)
        std::cout << ' ' << bytes;
    std::cout << '\n';
}
