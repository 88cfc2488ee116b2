// The editor as both our formats embed it, on a HiDPI desktop (Xft.dpi 192: run under
// tests/host/with-hidpi-display.sh): the window the host embeds is the size the plug-in told it,
// and the editor is drawn once at the host's scale, pixel for pixel the editor drawn in this
// process at that scale. The CLAP GUI through our CLAP host, the LV2 UI through its entry point.
#include "ClapHost.h"

#include <gtest/gtest.h>

// After the test framework, whose names the X headers' macros would clash with.
#include "EmbeddedWindowCapture.h"

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <iostream>
#include <map>
#include <thread>

// Both return paths fixed at build time by macros; the state and HiDPI tests load the first file,
// the stress and thread-check tests the second.
std::string builtClapFile()    { return QUELLMAR_CLAP_FILE; }
std::string checkedClapFile()  { return QUELLMAR_CHECKED_CLAP_FILE; }

namespace
{
// Runs the host's due timers about every 2 ms until the time is up, so whatever the plug-in
// scheduled on timers runs on this thread before the window is inspected; 400 ms gives roughly 200
// passes.
void pumpTimers (ClapHostedPlugin& hosted, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
    {
        hosted.runDueTimers();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

// Returns the first child XQueryTree reports, or 0 when the query fails or the window has none.
Window firstChild (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
        found = children[0];

    // Xlib may allocate the list even when the count is zero, so it is freed whenever the pointer
    // is set, not only when a child was found.
    if (children != nullptr)
        XFree (children);

    return found;
}

/** What the host was told, the window it got, and how much of it matches the reference. */
struct Seen
{
    // The told size is what the plug-in reported (get_size or ui:resize); the window size is what
    // X reports for its window. The tests hold matching against 0.98.
    int toldWidth = 0, toldHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    double matching = 0.0;
};

/** A host's window on a HiDPI desktop, and a look at the plug-in's window inside it. */
struct HiDpiDesktop : ::testing::Test
{
    // One connection for the whole suite; it may be null without an X server, and each test's
    // SetUp then fails on that instead of crashing.
    static void SetUpTestSuite()  { display = XOpenDisplay (nullptr); }

    static void TearDownTestSuite()
    {
        if (display != nullptr)
            XCloseDisplay (display);

        display = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE (display, nullptr) << "no X display";
        // The expected sizes in every case assume this desktop setting, so a plain desktop stops
        // the test here.
        ASSERT_TRUE (EmbeddedWindowCapture::desktopHasXftDpi (display, 192)) << "run under tests/host/with-hidpi-display.sh";

        // Large enough to hold the biggest editor the cases expect, 700 x 606. When an assertion
        // above stops SetUp, parent stays 0 and TearDown skips destroying it.
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 800, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);
    }

    void TearDown() override
    {
        if (parent != 0)
            XDestroyWindow (display, parent);

        XSync (display, False);
    }

    /** The plug-in's window (the first child of ours), captured and held against the reference. */
    Seen look (int toldWidth, int toldHeight, float referenceScale, const juce::String& name) const
    {
        // Starts from the told size with window size and match at 0, so a missing child window
        // fails the size checks rather than the capture.
        Seen seen { toldWidth, toldHeight };
        const auto child = firstChild (display, parent);
        XWindowAttributes attributes {};

        if (child == 0 || XGetWindowAttributes (display, child, &attributes) == 0)
            return seen;

        seen.windowWidth = attributes.width;
        seen.windowHeight = attributes.height;

        // The capture is compared with the editor drawn in this process at the scale the host
        // asked for; the share is printed along with where the capture was saved.
        const auto shown = EmbeddedWindowCapture::capture (display, child);
        const auto reference = EmbeddedWindowCapture::renderEditor (referenceScale);
        seen.matching = EmbeddedWindowCapture::matchingShare (shown, reference, 24);

        std::cout << name << ": told " << seen.toldWidth << " x " << seen.toldHeight << ", window "
                  << seen.windowWidth << " x " << seen.windowHeight << ", " << seen.matching * 100.0
                  << " % of pixels as drawn in process at scale " << referenceScale << "; saved "
                  << EmbeddedWindowCapture::save (shown, name) << "\n";
        return seen;
    }

    // Static so the suite-level setup and teardown can open and close it once for all tests.
    static inline Display* display = nullptr;
    Window parent = 0;
};

//==============================================================================
struct ClapEditorHiDpi : HiDpiDesktop
{
    // Runs after the base setup, so the display and parent window are checked first.
    void SetUp() override
    {
        HiDpiDesktop::SetUp();
        ASSERT_TRUE (library.isLoaded()) << library.error();
    }

    // Parents the editor to the fixture's window; show is only called once set_parent has
    // succeeded.
    bool embed (ClapHostedPlugin& hosted)
    {
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        return hosted.gui->set_parent (hosted.plugin, &window) && hosted.gui->show (hosted.plugin);
    }

    // The told size is whatever get_size wrote; its return value is not checked, so a failed call
    // shows up as 0 x 0.
    Seen lookAtGui (ClapHostedPlugin& hosted, float referenceScale, const juce::String& name) const
    {
        uint32_t width = 0, height = 0;
        hosted.gui->get_size (hosted.plugin, &width, &height);
        return look ((int) width, (int) height, referenceScale, name);
    }

    // Loaded when each fixture is constructed, before SetUp checks it.
    ClapLibrary library { builtClapFile() };
};

TEST_F (ClapEditorHiDpi, TheWindowIsTheSizeToldAndDrawnOnceAtTheHostsScale)
{
    struct Case
    {
        const char* name;
        double hostScale;   // 0: the host never calls set_scale
        uint32_t width, height;
    };

    const Case cases[] {
        { "clap-hidpi-no-host-scale", 0.0, 350, 303 },
        { "clap-hidpi-host-scale-1", 1.0, 350, 303 },
        { "clap-hidpi-host-scale-2", 2.0, 700, 606 },
    };

    // Each case uses a fresh instance and keeps the host's order: create, set_scale if any, then
    // embed. Scale 2 doubles 350 x 303 to 700 x 606. Without a set_scale call the expected size
    // stays 350 x 303, even on this 192 dpi desktop.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        ASSERT_TRUE (hosted.gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false));

        if (c.hostScale > 0.0)
            EXPECT_TRUE (hosted.gui->set_scale (hosted.plugin, c.hostScale));

        ASSERT_TRUE (embed (hosted));
        pumpTimers (hosted, std::chrono::milliseconds (400));

        const auto seen = lookAtGui (hosted, c.hostScale > 0.0 ? (float) c.hostScale : 1.0f, c.name);
        EXPECT_EQ (seen.toldWidth, (int) c.width);
        EXPECT_EQ (seen.toldHeight, (int) c.height);
        EXPECT_EQ (seen.windowWidth, (int) c.width);
        EXPECT_EQ (seen.windowHeight, (int) c.height);
        EXPECT_GE (seen.matching, 0.98);

        hosted.gui->destroy (hosted.plugin);
    }
}

// The size is checked before timers run and again after. The scale starts at the unscaled size, so
// doubling it must give 350 x 303 times 2.
TEST_F (ClapEditorHiDpi, ASetScaleAfterEmbeddingAsksTheHostToResize)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_TRUE (hosted.gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (embed (hosted));
    pumpTimers (hosted, std::chrono::milliseconds (300));
    EXPECT_EQ (hosted.resizeRequests.load(), 0) << "nothing to ask before the scale changes";

    // The host's window moved to a screen of twice the density.
    ASSERT_TRUE (hosted.gui->set_scale (hosted.plugin, 2.0));
    // Checked before any timer has run, so the request must come from inside set_scale itself.
    EXPECT_EQ (hosted.resizeRequests.load(), 1);
    EXPECT_EQ (hosted.requestedSize(), std::make_pair (700u, 606u));
    pumpTimers (hosted, std::chrono::milliseconds (400));

    const auto seen = lookAtGui (hosted, 2.0f, "clap-hidpi-rescaled-after-embedding");
    EXPECT_EQ (seen.toldWidth, 700);
    EXPECT_EQ (seen.toldHeight, 606);
    EXPECT_EQ (seen.windowWidth, 700);
    EXPECT_EQ (seen.windowHeight, 606);
    EXPECT_GE (seen.matching, 0.98);

    hosted.gui->destroy (hosted.plugin);
}

//==============================================================================
/** The host side of one LV2 UI: the parent, URID map, the scale-factor option and ui:resize. */
class Lv2UiOnDesktop
{
public:
    Lv2UiOnDesktop (Window parentWindow, float scale)
    {
        // The UI binary is looked up once per process and kept loaded for later instances; the
        // descriptor at index 0 is the one used, and null stops the constructor before any feature
        // is set up.
        static const LV2UI_Descriptor* const descriptor = []() -> const LV2UI_Descriptor*
        {
            auto* library = dlopen (QUELLMAR_LV2_UI_BINARY_PATH, RTLD_NOW | RTLD_LOCAL);
            auto* entry = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
            return entry != nullptr ? entry (0) : nullptr;
        }();

        ui = descriptor;

        if (ui == nullptr)
            return;

        // New URIs get the table's size plus one, so ids start at 1. emplace keeps an existing
        // entry, so asking again for a known URI returns its first id.
        map.handle = &uris;
        map.map = [] (LV2_URID_Map_Handle h, const char* uri)
        {
            auto& table = *static_cast<std::map<std::string, LV2_URID>*> (h);
            return table.emplace (uri, (LV2_URID) table.size() + 1).first->second;
        };
        // Records only the last size the UI asks for and reports success by returning 0.
        resize.handle = this;
        resize.ui_resize = [] (LV2UI_Feature_Handle h, int w, int height)
        {
            static_cast<Lv2UiOnDesktop*> (h)->requestedWidth = w;
            static_cast<Lv2UiOnDesktop*> (h)->requestedHeight = height;
            return 0;
        };

        // The option's value points at this member, so it stays valid as long as the UI object.
        // options[1] stays zeroed and ends the list.
        scaleFactor = scale;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (&uris, LV2_UI__scaleFactor), sizeof (float),
                       map.map (&uris, "http://lv2plug.in/ns/ext/atom#Float"), &scaleFactor };

        // The window id travels in the pointer itself. The map, resize and options data these
        // features point at are members, not locals.
        const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) parentWindow };
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        const LV2_Feature* withScale[] { &parentFeature, &mapFeature, &resizeFeature, &optionsFeature, nullptr };
        const LV2_Feature* withoutScale[] { &parentFeature, &mapFeature, &resizeFeature, nullptr };

        // Port writes from the UI are ignored, and the bundle path given is one that does not
        // exist.
        const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
        // A zero scale leaves the options feature out entirely, which is the "no ui:scaleFactor"
        // case.
        handle = ui->instantiate (ui, QUELLMAR_LV2_URI, "/nonexistent/", write, this, &widget,
                                  scale > 0.0f ? withScale : withoutScale);
        // isOpen requires both the handle and the idle interface, because idleFor calls idle
        // without checking.
        idleInterface = handle != nullptr ? static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface)) : nullptr;
    }

    ~Lv2UiOnDesktop()
    {
        // cleanup only runs for a UI that instantiate returned.
        if (handle != nullptr)
            ui->cleanup (handle);
    }

    bool isOpen() const  { return handle != nullptr && idleInterface != nullptr; }

    void idleFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            idleInterface->idle (handle);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // These stay 0 until the UI calls ui:resize.
    int requestedWidth = 0, requestedHeight = 0;

private:
    const LV2UI_Descriptor* ui = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map {};
    LV2UI_Resize resize {};
    float scaleFactor = 1.0f;
    LV2_Options_Option options[2] {};
};

using Lv2UiHiDpi = HiDpiDesktop;

TEST_F (Lv2UiHiDpi, TheWindowIsTheSizeToldAndDrawnOnceAtTheHostsScale)
{
    struct Case
    {
        const char* name;
        float hostScale;   // 0: the host gives no ui:scaleFactor
        int width, height;
    };

    const Case cases[] {
        { "lv2-hidpi-no-host-scale", 0.0f, 350, 303 },
        { "lv2-hidpi-host-scale-1", 1.0f, 350, 303 },
        { "lv2-hidpi-host-scale-2", 2.0f, 700, 606 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case builds and tears down its own UI inside the shared parent; the destructor runs
        // at the end of each iteration, before the next case instantiates.
        Lv2UiOnDesktop open (parent, c.hostScale);
        ASSERT_TRUE (open.isOpen());
        open.idleFor (std::chrono::milliseconds (400));

        // The told size is what the UI asked for through ui:resize, not something queried
        // afterwards.
        const auto seen = look (open.requestedWidth, open.requestedHeight, c.hostScale > 0.0f ? c.hostScale : 1.0f, c.name);
        EXPECT_EQ (seen.toldWidth, c.width);
        EXPECT_EQ (seen.toldHeight, c.height);
        EXPECT_EQ (seen.windowWidth, c.width);
        EXPECT_EQ (seen.windowHeight, c.height);
        EXPECT_GE (seen.matching, 0.98);
    }
}
}
