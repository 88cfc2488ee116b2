/*
 * Checks that SectionToggle flips its state on a full click and calls onClick, and that it draws a
 * solid accent core inside a translucent glow when on and a hollow ring when off. renderToggle
 * builds a parent and toggle, can move or press the pointer through PointerDispatch, and renders
 * the toggle to an image that the tests probe pixel by pixel. The held picture must equal the
 * hovered one, non-square bounds use the shorter side centred, and 12 x 12 renders at editor size
 * are also saved for review.
 */
#include <gtest/gtest.h>

#include "SharedUI/Colors.h"
#include "SharedUI/SectionToggle.h"
#include "helpers/ComponentRender.h"
#include "helpers/Render.h"
#include "helpers/PointerDispatch.h"

using TestRender::colourNear;
using TarnwickAudio::SectionToggle;

namespace
{
    // Passed to every toggle's constructor; the on core is expected in exactly this colour, and
    // the glow in this colour once its alpha is raised to full.
    const auto accent = TarnwickAudio::Colors::teal;

    // How renderToggle leaves the pointer before rendering: away sends nothing, over sends an
    // enter at the centre, held sends a press that is never released.
    enum class Pointer { away, over, held };

    /** Renders a toggle of the given size and state, with the pointer away, over it or held down on it. */
    juce::Image renderToggle (int width, int height, bool on, Pointer pointer, float scale = 1.0f)
    {
        // Parent and toggle live only for this call and the image is returned before they are
        // destroyed; pointer events go to the parent so that the hit-test at the centre finds the
        // toggle.
        juce::Component parent;
        parent.setBounds (0, 0, width, height);
        parent.setVisible (true);

        SectionToggle toggle (accent);
        parent.addAndMakeVisible (toggle);
        toggle.setBounds (0, 0, width, height);
        // dontSendNotification sets the state without calling onClick.
        toggle.setToggleState (on, juce::dontSendNotification);

        const juce::Point<int> centre { width / 2, height / 2 };

        // A press alone leaves the toggle state unchanged (ClickFlipsStateAndNotifiesListeners
        // checks this), so the held picture still shows the state set above.
        if (pointer == Pointer::over)
            PointerDispatch::enter (parent, centre);
        else if (pointer == Pointer::held)
            PointerDispatch::press (parent, centre);

        return ComponentRender::render (toggle, scale);
    }
}

TEST (SectionToggle, ClickFlipsStateAndNotifiesListeners)
{
    juce::Component parent;
    parent.setBounds (0, 0, 40, 40);
    parent.setVisible (true);

    SectionToggle toggle (accent);
    parent.addAndMakeVisible (toggle);
    // The toggle covers 14 to 25 on each axis, so the pointer at (20, 20) lands on it and not on
    // the parent.
    toggle.setBounds (14, 14, 12, 12);

    std::vector<bool> statesSeen;
    // The listener reads the state when it runs, so it records the state after each flip: true
    // after the first release, false after the second click.
    toggle.onClick = [&] { statesSeen.push_back (toggle.getToggleState()); };

    EXPECT_FALSE (toggle.getToggleState()) << "starts off";

    auto* pressed = PointerDispatch::press (parent, { 20, 20 });
    ASSERT_EQ (pressed, &toggle);
    EXPECT_FALSE (toggle.getToggleState()) << "a press alone does not flip it";

    PointerDispatch::release (*pressed, parent, { 20, 20 });
    EXPECT_TRUE (toggle.getToggleState());

    PointerDispatch::click (parent, { 20, 20 });
    EXPECT_FALSE (toggle.getToggleState());

    EXPECT_EQ (statesSeen, (std::vector<bool> { true, false }));
    EXPECT_EQ (toggle.getName(), "SectionToggle");
    EXPECT_EQ (toggle.getButtonText(), "SectionToggle");
}

TEST (SectionToggle, OnPictureIsGlowWithSolidCore)
{
    // 60 x 60: r = 29, core radius 16.82, so the probes sit well inside each zone.
    struct Case { Pointer pointer; juce::uint8 glowAlpha; const char* name; };

    // The probes at (30, 7) and its three mirrors lie 23 from the centre (30, 30), between the
    // core radius 16.82 and r = 29; (2, 2) lies about 39.6 away, beyond r.
    for (const auto& c : { Case { Pointer::away, 0x2E, "idle" },
                           Case { Pointer::over, 0x4C, "hovered" },
                           Case { Pointer::held, 0x4C, "held down" } })
    {
        SCOPED_TRACE (c.name);
        const auto image = renderToggle (60, 60, true, c.pointer);

        EXPECT_TRUE (colourNear (image.getPixelAt (30, 30), accent)) << "core centre";
        EXPECT_TRUE (colourNear (image.getPixelAt (30 + 10, 30), accent)) << "core off-centre";

        for (const auto& p : { juce::Point<int> (30, 7), { 52, 30 }, { 7, 30 }, { 30, 52 } })
        {
            const auto glow = image.getPixelAt (p.x, p.y);
            EXPECT_EQ (glow.getAlpha(), c.glowAlpha) << "glow at " << p.toString();
            // Raising the alpha to full compares only the glow's hue with the accent, within
            // tolerance 6, since its alpha was checked on the line above.
            EXPECT_TRUE (colourNear (glow.withAlpha ((juce::uint8) 0xFF), accent, 6)) << "glow at " << p.toString();
        }

        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "outside the glow";
    }
}

TEST (SectionToggle, OffPictureIsHollowRing)
{
    // 44 x 44: r = 21, ring radius 14.7 with a 1.4 stroke covering rows 6.6 to 8.0 at the top.
    struct Case { Pointer pointer; juce::Colour ring; const char* name; };

    for (const auto& c : { Case { Pointer::away, TarnwickAudio::Colors::textMuted, "idle" },
                           Case { Pointer::over, TarnwickAudio::Colors::textLabel, "hovered" },
                           Case { Pointer::held, TarnwickAudio::Colors::textLabel, "held down" } })
    {
        SCOPED_TRACE (c.name);
        const auto image = renderToggle (44, 44, false, c.pointer);

        EXPECT_TRUE (colourNear (image.getPixelAt (21, 7), c.ring, 6)) << "top of ring";
        EXPECT_TRUE (colourNear (image.getPixelAt (7, 21), c.ring, 6)) << "left of ring";
        // The centre (22, 22) lies 14.7 inside the ring and must stay transparent; row 3 lies
        // above the ring's top edge at 6.6.
        EXPECT_EQ (image.getPixelAt (22, 22).getAlpha(), 0) << "hollow centre";
        EXPECT_EQ (image.getPixelAt (22, 3).getAlpha(), 0) << "nothing outside the ring";
    }
}

TEST (SectionToggle, HeldDownLooksExactlyLikeHovered)
{
    // Any pixel that differs between the held and hovered renders fails the test, for both states.
    for (const bool on : { false, true })
        EXPECT_EQ (0, TestRender::countDifferingPixels (renderToggle (12, 12, on, Pointer::held),
                                                        renderToggle (12, 12, on, Pointer::over)))
            << (on ? "on" : "off");
}

TEST (SectionToggle, NonSquareBoundsUseTheShorterSideCentred)
{
    // 80 x 30: r = 14 around (40, 15); core radius 8.12.
    for (const auto& [w, h] : { std::pair { 80, 30 }, std::pair { 30, 80 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        const auto image = renderToggle (w, h, true, Pointer::away);
        const int cx = w / 2, cy = h / 2;

        EXPECT_TRUE (colourNear (image.getPixelAt (cx, cy), accent)) << "core at the centre";

        // Offsets 11 and 12 fall between the core radius 8.12 and r = 14, so only glow shows
        // there, at its idle alpha.
        for (const auto& d : { juce::Point<int> (11, 0), { -12, 0 }, { 0, 11 }, { 0, -12 } })
            EXPECT_EQ (image.getPixelAt (cx + d.x, cy + d.y).getAlpha(), 0x2E) << "glow at offset " << d.toString();

        for (const auto& d : { juce::Point<int> (17, 0), { -18, 0 }, { 0, 17 }, { 0, -18 } })
            if (image.getBounds().contains (cx + d.x, cy + d.y))
                EXPECT_EQ (image.getPixelAt (cx + d.x, cy + d.y).getAlpha(), 0) << "beyond the glow at offset " << d.toString();
    }
}

TEST (SectionToggle, EditorSizePictures)
{
    // The 12 x 12 toggle as the editor shows it: the core covers the centre pixels.
    const auto on = renderToggle (12, 12, true, Pointer::away);
    // The centre falls at 6, between pixels 5 and 6, so both pixels must lie in the core.
    EXPECT_TRUE (colourNear (on.getPixelAt (5, 5), accent));
    EXPECT_TRUE (colourNear (on.getPixelAt (6, 6), accent));

    const auto off = renderToggle (12, 12, false, Pointer::away);
    EXPECT_EQ (off.getPixelAt (5, 5).getAlpha(), 0) << "ring is hollow";
    // Transparent black with tolerance 0 counts every drawn pixel, which shows the off ring still
    // draws something at this size.
    EXPECT_GT (ComponentRender::countPixelsUnlike (off, off.getBounds(), juce::Colour (0x00000000u), 0), 0);

    // Enlarged copies for review; the pictures themselves are checked above.
    for (const auto& [name, state, pointer] : { std::tuple { "toggle-on", true, Pointer::away },
                                                std::tuple { "toggle-on-hover", true, Pointer::over },
                                                std::tuple { "toggle-off", false, Pointer::away },
                                                std::tuple { "toggle-off-hover", false, Pointer::over } })
    {
        ComponentRender::saveRender (renderToggle (12, 12, state, pointer), name, TarnwickAudio::Colors::bgShellMid);
        // The -x8 copies are the same picture rendered at scale 8.
        ComponentRender::saveRender (renderToggle (12, 12, state, pointer, 8.0f), juce::String (name) + "-x8", TarnwickAudio::Colors::bgShellMid);
    }
}
