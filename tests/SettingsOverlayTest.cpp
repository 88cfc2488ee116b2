/*
 * Tests SettingsOverlay inside an editor-sized window where a full-size control and a gear button
 * lie beneath it. The gear shows the hidden overlay; while shown, the overlay takes every press
 * and closes when the press falls outside its centred 280 x 220 card. Other tests check where the
 * close and Reset Width buttons sit and what colours they carry, that the close button acts on
 * release, and the rendered picture: dimming layer, card outline, divider and five text bands in
 * their colours. Pointer input goes through PointerDispatch and pictures through ComponentRender.
 */
#include <gtest/gtest.h>

#include "GearButton.h"
#include "SettingsOverlay.h"
#include "SharedUI/Colors.h"
#include "SharedUI/SoftwareLookAndFeel.h"
#include "helpers/ComponentRender.h"
#include "helpers/Render.h"
#include "helpers/PointerDispatch.h"

using TestRender::colourNear;

namespace
{
    /** Counts presses that reach it. */
    struct RecordingControl final : juce::Component
    {
        // Fills the whole window, so any press the overlay let through would land here and be
        // counted.
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    /** An editor-sized window: a control, the gear where the editor puts it, and the overlay on top. */
    struct Editor final : juce::Component
    {
        // Children are added in stacking order: the control at the bottom, the gear above it and
        // the overlay last, hidden by addChildComponent, so when shown it sits on top and receives
        // presses first.
        explicit Editor (int width = 350, int height = 303)
        {
            setBounds (0, 0, width, height);
            addAndMakeVisible (control);
            addAndMakeVisible (gear);
            addChildComponent (overlay);
            control.setBounds (0, 0, width, height);
            // The gear spans x 306 to 327 and y 9 to 30; the tests press its centre (317, 20).
            gear.setBounds (width - 44, 9, 22, 22);
            overlay.setBounds (getLocalBounds());
            // The tests expect the gear to act on the press alone and show the overlay;
            // gearPresses reveals whether a press ever reached it.
            gear.onClick = [this] { ++gearPresses; overlay.setVisible (true); };
            setVisible (true);
        }

        RecordingControl control;
        GearButton gear;
        SettingsOverlay overlay;
        int gearPresses = 0;
    };

    // Returns the first TextButton child that is not resetWidthButton, taken as the close button,
    // or nullptr if there is none; each test asserts non-null before using it.
    juce::TextButton* closeButtonOf (SettingsOverlay& overlay)
    {
        for (auto* child : overlay.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button != &overlay.resetWidthButton)
                return button;

        return nullptr;
    }

    // The card at the editor's size 350 x 303.
    const juce::Rectangle<int> card { 35, 41, 280, 220 };
}

TEST (SettingsOverlay, StartsHiddenAndShowsWhenTheGearIsPressed)
{
    Editor editor;
    EXPECT_FALSE (editor.overlay.isVisible());

    // press returns the component that took the press; the gear must act with no release.
    EXPECT_EQ (PointerDispatch::press (editor, { 317, 20 }), &editor.gear);
    EXPECT_TRUE (editor.overlay.isVisible());
}

TEST (SettingsOverlay, PressOutsideTheCardClosesItAndInsideLeavesItOpen)
{
    // Left and top card edges belong to the card; right and bottom edges (X + 280, Y + 220) do not.
    struct Case { juce::Point<int> at; bool staysOpen; const char* name; };

    // Rectangle containment is half-open, so 35 and 41 lie inside while 315 (35 + 280) and 261 (41
    // + 220) lie outside.
    for (const auto& c : { Case { { 175, 230 }, true, "inside the card, on no button" },
                           Case { { 35, 41 }, true, "top-left corner pixel of the card" },
                           Case { { 314, 260 }, true, "bottom-right corner pixel of the card" },
                           Case { { 34, 150 }, false, "one pixel left of the card" },
                           Case { { 175, 40 }, false, "one pixel above the card" },
                           Case { { 315, 150 }, false, "right edge X + 280" },
                           Case { { 175, 261 }, false, "bottom edge Y + 220" },
                           Case { { 0, 0 }, false, "window corner" },
                           Case { { 317, 20 }, false, "where the gear lies beneath" } })
    {
        SCOPED_TRACE (c.name);
        Editor editor;
        editor.overlay.setVisible (true);

        // In every case, inside or outside the card, the overlay itself must take the press, not a
        // button and not the components beneath.
        EXPECT_EQ (PointerDispatch::press (editor, c.at), &editor.overlay) << "the overlay takes the press";
        EXPECT_EQ (editor.overlay.isVisible(), c.staysOpen);
        EXPECT_EQ (editor.gearPresses, 0) << "the gear beneath never hears of it";
        EXPECT_EQ (editor.control.presses, 0) << "nor does the control beneath";
    }
}

TEST (SettingsOverlay, ButtonsSitOnTheCard)
{
    struct Case { juce::Point<int> size; juce::Rectangle<int> close, reset; };

    // Integer halving truncates toward zero, also when the overlay is smaller than the card.
    for (const auto& c : { Case { { 350, 303 }, { 285, 49, 22, 22 }, { 100, 96, 150, 30 } },
                           Case { { 280, 220 }, { 250, 8, 22, 22 }, { 65, 55, 150, 30 } },
                           Case { { 201, 201 }, { 211, -1, 22, 22 }, { 26, 46, 150, 30 } } })
    {
        SCOPED_TRACE (c.size.toString());
        SettingsOverlay overlay;
        overlay.setSize (c.size.x, c.size.y);

        auto* close = closeButtonOf (overlay);
        ASSERT_NE (close, nullptr);
        EXPECT_EQ (close->getBounds(), c.close);
        EXPECT_EQ (overlay.resetWidthButton.getBounds(), c.reset);
    }
}

TEST (SettingsOverlay, CloseButtonHidesOnReleaseNotOnPress)
{
    Editor editor;
    editor.overlay.setVisible (true);
    auto* close = closeButtonOf (editor.overlay);
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), juce::String::charToString (0x00D7)) << "multiplication sign";

    // Centre of the close button's expected bounds (285, 49, 22, 22).
    const juce::Point<int> onClose { 296, 60 };
    auto* pressed = PointerDispatch::press (editor, onClose);
    ASSERT_EQ (pressed, close);
    // Pressing alone must not close the overlay; only the release below may.
    EXPECT_TRUE (editor.overlay.isVisible()) << "still shown while the button is held";

    PointerDispatch::release (*pressed, editor, onClose);
    EXPECT_FALSE (editor.overlay.isVisible());
}

TEST (SettingsOverlay, ResetWidthRunsItsActionAndTheCardStays)
{
    Editor editor;
    editor.overlay.setVisible (true);
    // Centre of the reset button's bounds (100, 96, 150, 30).
    const juce::Point<int> onReset { 175, 111 };

    // With no action yet the click does nothing else.
    EXPECT_EQ (PointerDispatch::click (editor, onReset), &editor.overlay.resetWidthButton);
    EXPECT_TRUE (editor.overlay.isVisible());

    int resets = 0;
    // The action is attached only after the first click, and after it runs the card must still be
    // shown.
    editor.overlay.resetWidthButton.onClick = [&resets] { ++resets; };
    PointerDispatch::click (editor, onReset);
    EXPECT_EQ (resets, 1);
    EXPECT_TRUE (editor.overlay.isVisible());
}

TEST (SettingsOverlay, OverlaySmallerThanTheCardKeepsEveryPressInsideIt)
{
    // At 200 x 150 the card is (-40, -35, 280, 220): it covers the whole overlay.
    SettingsOverlay overlay;
    // (200 - 280) / 2 = -40 and (150 - 220) / 2 = -35, so every overlay pixel lies on the card and
    // no press here may close it.
    overlay.setSize (200, 150);

    for (const auto& p : { juce::Point<int> (0, 0), { 199, 0 }, { 0, 149 }, { 199, 149 }, { 100, 75 } })
    {
        // Shown again on each pass so that each probe starts from a visible overlay.
        overlay.setVisible (true);
        // mouseDown is called directly with an event built for the overlay, bypassing hit-testing
        // in a parent.
        overlay.mouseDown (PointerDispatch::eventFor (overlay, overlay, p, PointerDispatch::leftButton));
        EXPECT_TRUE (overlay.isVisible()) << "press at " << p.toString();
    }

    // Only one dimension smaller: the other still has space outside the card.
    overlay.setSize (350, 150);
    // At 350 x 150 the card covers x 35 to 314, so x = 20 lies left of it and the press closes the
    // overlay, even though the card covers the full height.
    overlay.mouseDown (PointerDispatch::eventFor (overlay, overlay, { 20, 75 }, PointerDispatch::leftButton));
    EXPECT_FALSE (overlay.isVisible());
}

TEST (SettingsOverlay, ButtonColoursForTheLookAndFeel)
{
    SettingsOverlay overlay;
    auto* close = closeButtonOf (overlay);
    ASSERT_NE (close, nullptr);
    auto& reset = overlay.resetWidthButton;

    EXPECT_EQ (reset.getButtonText(), "Reset Width");
    EXPECT_TRUE (close->isVisible());
    EXPECT_TRUE (reset.isVisible());

    struct Case { juce::TextButton* button; int id; juce::Colour expected; const char* name; };

    // isColourSpecified requires each colour to be set on the button itself, so it holds whatever
    // look-and-feel draws it.
    for (const auto& c : { Case { close, juce::TextButton::buttonColourId, juce::Colour (0x00000000u), "close fill" },
                           Case { close, juce::TextButton::textColourOffId, TarnwickAudio::Colors::textLabel, "close text" },
                           Case { &reset, juce::TextButton::buttonColourId, TarnwickAudio::Colors::bgInput, "reset fill" },
                           Case { &reset, juce::TextButton::textColourOffId, TarnwickAudio::Colors::textLabel, "reset text" },
                           Case { &reset, juce::TextButton::buttonOnColourId, TarnwickAudio::Colors::teal, "reset fill on" },
                           Case { &reset, juce::TextButton::textColourOnId, juce::Colour (0xFF080E14u), "reset text on" } })
    {
        EXPECT_TRUE (c.button->isColourSpecified (c.id)) << c.name;
        EXPECT_TRUE (colourNear (c.button->findColour (c.id), c.expected)) << c.name;
    }
}

TEST (SettingsOverlay, PictureAtEditorSize)
{
    Editor editor;
    editor.overlay.pluginName = "Quellmar";
    editor.overlay.setVisible (true);
    // Rendered with no look-and-feel set; this is the image the probes below read.
    const auto image = ComponentRender::render (editor.overlay);

    // For review, as the editor shows it: buttons drawn by the plug-in's look-and-feel.
    {
        TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
        // The look-and-feel is detached before it goes out of scope at the closing brace, so the
        // editor and its children keep no reference to it.
        editor.setLookAndFeel (&lookAndFeel);
        ComponentRender::saveRender (ComponentRender::render (editor.overlay), "settings-overlay", TarnwickAudio::Colors::bgShellMid);
        editor.setLookAndFeel (nullptr);
    }

    const auto dim = TarnwickAudio::Colors::bgDeep.withAlpha ((juce::uint8) 0xB2);
    const auto cardFill = TarnwickAudio::Colors::bgShellTop;

    // Points near the window's corners lie outside the card and show the dimming colour within
    // tolerance 1.
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 5), dim, 1)) << "dimming layer";
    EXPECT_TRUE (colourNear (image.getPixelAt (340, 290), dim, 1)) << "dimming layer";
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 240), cardFill)) << "card";
    EXPECT_TRUE (colourNear (image.getPixelAt (36, 150), cardFill)) << "card just inside its left edge";

    // The outline is centred on the card's own edge, not inset: it shades both neighbouring columns
    // by half (an inset outline would leave column 34 plain dimming).
    EXPECT_FALSE (colourNear (image.getPixelAt (34, 150), dim, 8)) << "outline reaches outside the card";
    EXPECT_FALSE (colourNear (image.getPixelAt (35, 150), cardFill, 2)) << "outline reaches inside the card";
    // Column 33 lies past the outline's reach, so it shows plain dimming.
    EXPECT_TRUE (colourNear (image.getPixelAt (33, 150), dim, 1)) << "nothing further out";

    // Divider at y = 141 from x = 55 to 295: a one-pixel line on a pixel boundary shades rows 140 and 141.
    EXPECT_FALSE (colourNear (image.getPixelAt (175, 140), cardFill, 1)) << "divider";
    EXPECT_FALSE (colourNear (image.getPixelAt (175, 141), cardFill, 1)) << "divider";
    EXPECT_TRUE (colourNear (image.getPixelAt (175, 139), cardFill)) << "divider is one pixel thick";
    // x = 50 and x = 300 lie just past each end of the divider, on plain card.
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 141), cardFill)) << "divider starts at x = 55";
    EXPECT_TRUE (colourNear (image.getPixelAt (300, 141), cardFill)) << "divider ends at x = 295";

    // Each text leaves ink in its band and nowhere between bands.
    struct Band { int top, height; const char* name; };

    // Ink is counted against the card fill with tolerance 8 in a strip from x 55 to 294; more than
    // 20 differing pixels shows that the text was drawn.
    for (const auto& b : { Band { 55, 20, "SETTINGS" }, Band { 153, 18, "brand" }, Band { 175, 16, "plug-in name" },
                           Band { 193, 14, "version" }, Band { 209, 14, "credit" } })
        EXPECT_GT (ComponentRender::countPixelsUnlike (image, { 55, b.top, 240, b.height }, cardFill, 8), 20) << b.name;

    // With tolerance 0, rows 226 to 255 must be exactly card fill, so nothing is drawn between the
    // credit line and the card's bottom edge at 260.
    EXPECT_EQ (ComponentRender::countPixelsUnlike (image, { 45, 226, 260, 30 }, cardFill, 0), 0) << "below the credit line";
}

TEST (SettingsOverlay, TextsHaveTheirColours)
{
    // Four times larger so letter stems have solid middles; the most text-like pixel of each band is probed.
    Editor editor;
    editor.overlay.pluginName = "Quellmar";
    // The overlay is rendered without being shown; every band coordinate below is multiplied by 4
    // to match the scale.
    const auto image = ComponentRender::render (editor.overlay, 4.0f);
    const auto cardFill = TarnwickAudio::Colors::bgShellTop;

    struct Band { int top, height; juce::Colour colour; const char* name; };

    for (const auto& b : { Band { 55, 20, TarnwickAudio::Colors::textTitle, "SETTINGS" },
                           Band { 153, 18, TarnwickAudio::Colors::textBrand, "brand" },
                           Band { 175, 16, TarnwickAudio::Colors::textTitle, "plug-in name" },
                           Band { 193, 14, TarnwickAudio::Colors::textMuted, "version" },
                           Band { 209, 14, TarnwickAudio::Colors::textLabel, "credit" } })
    {
        // Starts at the card fill and is replaced only by a strictly more distant pixel, so the
        // first of equally distant pixels is kept.
        juce::Colour furthest = cardFill;

        for (int y = b.top * 4; y < (b.top + b.height) * 4; ++y)
            for (int x = 55 * 4; x < 295 * 4; ++x)
                if (TestRender::channelDistance (image.getPixelAt (x, y), cardFill) > TestRender::channelDistance (furthest, cardFill))
                    furthest = image.getPixelAt (x, y);

        EXPECT_TRUE (colourNear (furthest, b.colour, 3)) << b.name;
    }
}

TEST (SettingsOverlay, EmptyPluginNameBlanksOnlyItsLine)
{
    Editor named;
    named.overlay.pluginName = "Quellmar";
    // pluginName is left unset here; the test expects its line to come out blank.
    Editor unnamed;

    const auto withName = ComponentRender::render (named.overlay);
    const auto withoutName = ComponentRender::render (unnamed.overlay);
    // The name line across the card's full width, rows 175 to 190.
    const juce::Rectangle<int> nameBand { 35, 175, 280, 16 };

    // Inside the card's outline the blank line is plain card.
    EXPECT_EQ (ComponentRender::countPixelsUnlike (withoutName, nameBand.reduced (2, 0), TarnwickAudio::Colors::bgShellTop), 0);
    EXPECT_GT (ComponentRender::countPixelsUnlike (withName, nameBand.reduced (2, 0), TarnwickAudio::Colors::bgShellTop), 20);

    // Every pixel outside the band must match exactly, so leaving the name empty moves nothing
    // else.
    for (int y = 0; y < withName.getHeight(); ++y)
        for (int x = 0; x < withName.getWidth(); ++x)
            if (! nameBand.contains (x, y) && withName.getPixelAt (x, y) != withoutName.getPixelAt (x, y))
                FAIL() << "pixel (" << x << ", " << y << ") changed outside the name band";
}
