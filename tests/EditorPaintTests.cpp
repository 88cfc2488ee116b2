/*
 * Renders the editor to an image and checks its painting by pixel: fills, rules, logo bars,
 * divider fade, footer dashes and the places of its texts. Probes are given in editor coordinates;
 * pixelAt and countColour scale them by probeScale into the rendered image, and near compares
 * colours channel by channel within a tolerance. textConfinedTo combines two counts to show a text
 * is both present in its box and absent from a margin around it. Further tests check that the
 * badge follows the measured title, that labels follow the knob's current bounds and that only the
 * knob and toggle change with parameter values.
 */
#include "helpers/EditorFixture.h"

#include "SharedUI/Colors.h"
#include "SharedUI/Fonts.h"

namespace Colors = TarnwickAudio::Colors;

namespace
{
    // Probes render at four times the size, so one-pixel rules and thin text strokes have
    // solid pixels in their middle instead of only anti-aliased edges.
    constexpr float probeScale = 4.0f;

    // Scales and floors, so a probe on the centre of a one-pixel line lands inside its solid band:
    // (0.5, 150) becomes pixel (2, 600), within the border's pixels 0 to 3.
    juce::Colour pixelAt (const juce::Image& image, juce::Point<float> editorPoint)
    {
        return image.getPixelAt ((int) std::floor (editorPoint.x * probeScale),
                                 (int) std::floor (editorPoint.y * probeScale));
    }

    // All four channels, alpha included, must lie within the tolerance; a tolerance of 0 asks for
    // an exact match.
    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
            && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    /** How many pixels of (nearly) the given colour lie in an area given in editor coordinates. */
    int countColour (const juce::Image& image, juce::Rectangle<float> editorArea, juce::Colour colour, int tolerance)
    {
        // The scaled area is rounded outward to whole pixels and clipped to the image, so margins
        // that reach past the edge are counted only where pixels exist: the brand box (60, 0, 160,
        // 40) becomes pixels (240, 0, 640, 160).
        const auto area = (editorArea * probeScale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, tolerance))
                    ++count;

        return count;
    }

    /** Text drawn in `colour` lies inside `box` and nowhere in a margin around it. */
    ::testing::AssertionResult textConfinedTo (const juce::Image& image, juce::Rectangle<float> box, juce::Colour colour)
    {
        constexpr int tolerance = 4;   // the panel's faint white fill lies over the knob labels
        const auto inside = countColour (image, box, colour, tolerance);
        // The expanded count includes the box itself, so subtracting the inside leaves only the
        // six-unit ring around it.
        const auto around = countColour (image, box.expanded (6.0f), colour, tolerance) - inside;

        // Requiring at least 20 matching pixels keeps an empty box, or a wrong colour, from
        // passing just because nothing leaked out.
        if (inside < 20)
            return ::testing::AssertionFailure() << "only " << inside << " text pixels inside " << box.toString();
        if (around != 0)
            return ::testing::AssertionFailure() << around << " text pixels around " << box.toString();

        return ::testing::AssertionSuccess();
    }

    // Measures the title's ink at the same height the editor is expected to use: the bounding box
    // of all glyphs with whitespace left out, so its width is where the last letter ends, not the
    // advance.
    float measuredTitleWidth()
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (TarnwickAudio::Fonts::title().withHeight (24.0f), "Quellmar", 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, false).getWidth();
    }
}

using EditorPaint = EditorFixture;

TEST_F (EditorPaint, ShellRulesLogoAndFooterSitAtTheirCoordinates)
{
    const auto image = render (probeScale);

    struct Probe
    {
        const char* what;
        juce::Point<float> at;
        juce::Colour expected;
        int tolerance;
    };

    // Line probes sit on half-pixel centres of one-pixel rules, such as 0.5 and 349.5 for a
    // 350-wide shell and 302.5 for the bottom edge. The 60 % probe follows from a height of 303:
    // 0.6 × 303 = 181.8. Gradient fills get a tolerance of 1; every rule and mark must match
    // exactly.
    const Probe probes[] = {
        { "shell fill at the top",          { 175.0f, 2.0f },    Colors::bgShellTop,    1 },
        { "shell fill at 60 % height",      { 5.0f, 181.8f },    Colors::bgShellMid,    1 },
        { "shell fill at the bottom",       { 175.0f, 300.5f },  Colors::bgShellBottom, 1 },
        { "shell border, top",              { 175.0f, 0.5f },    Colors::borderShell,   0 },
        { "shell border, left",             { 0.5f, 150.0f },    Colors::borderShell,   0 },
        { "shell border, right",            { 349.5f, 150.0f },  Colors::borderShell,   0 },
        { "shell border, bottom",           { 175.0f, 302.5f },  Colors::borderShell,   0 },
        { "rounded corner left open",       { 1.0f, 1.0f },      juce::Colours::transparentBlack, 0 },
        { "header rule",                    { 100.0f, 40.0f },   Colors::borderHeader,  0 },
        { "header rule at the far right",   { 345.0f, 40.0f },   Colors::borderHeader,  0 },
        { "tallest logo bar",               { 30.6f, 12.0f },    Colors::logoFill,      0 },
        { "shortest logo bar",              { 49.2f, 21.5f },    Colors::logoFill,      0 },
        { "divider, solid middle start",    { 130.0f, 85.0f },   Colors::borderDivider, 0 },
        { "divider, centre",                { 175.0f, 85.0f },   Colors::borderDivider, 0 },
        { "divider, solid middle end",      { 220.0f, 85.0f },   Colors::borderDivider, 0 },
        { "footer rule",                    { 100.0f, 288.0f },  Colors::bgShellMid,    0 },
        { "left footer dash",               { 162.0f, 295.0f },  juce::Colour (0xFF121C26), 0 },
        { "middle footer dash",             { 175.0f, 295.0f },  juce::Colour (0xFF121C26), 0 },
        { "right footer dash",              { 188.0f, 295.0f },  juce::Colour (0xFF121C26), 0 },
    };

    // Failures print the colour found and the one wanted.
    for (const auto& p : probes)
        EXPECT_TRUE (near (pixelAt (image, p.at), p.expected, p.tolerance))
            << p.what << ": 0x" << pixelAt (image, p.at).toDisplayString (true)
            << ", wanted 0x" << p.expected.toDisplayString (true);

    // Where the marks are not: beside the rules, between the bars and dashes, at the
    // divider's faded ends, which show the shell just above them.
    struct Gap
    {
        const char* what;
        juce::Point<float> at;
        juce::Colour mark;
    };

    const Gap gaps[] = {
        { "above the header rule",     { 100.0f, 38.0f },  Colors::borderHeader },
        { "between logo bars 4 and 5", { 32.2f, 20.0f },   Colors::logoFill },
        { "above the shortest bar",    { 49.2f, 17.5f },   Colors::logoFill },
        { "above the footer rule",     { 100.0f, 286.0f }, Colors::bgShellMid },
        { "between the first dashes",  { 168.5f, 295.0f }, juce::Colour (0xFF121C26) },
        { "right of the last dash",    { 194.0f, 295.0f }, juce::Colour (0xFF121C26) },
    };

    // An exact mismatch with the mark's colour is enough here; the neighbouring colour is not
    // pinned.
    for (const auto& g : gaps)
        EXPECT_FALSE (near (pixelAt (image, g.at), g.mark, 0)) << g.what;

    // The divider fades over its outer 35 % on each side: gone at its ends, half-way
    // through the fade at 17.5 % and 82.5 % of its length.
    struct Fade
    {
        float x, opacity;
    };

    // The divider runs from x = 20 to 330, 310 units long: 17.5 % is 54.25 units, giving 74.25 and
    // 275.75. Its fade covers 108.5 units at each end, so the solid probes at 130 and 220 lie
    // inside the middle. The ends are probed one unit inside, at 21 and 329.
    for (const auto f : { Fade { 21.0f, 0.0f }, Fade { 74.25f, 0.5f }, Fade { 275.75f, 0.5f }, Fade { 329.0f, 0.0f } })
    {
        const auto shell = pixelAt (image, { f.x, 83.0f });
        // The expected colour is the shell just above, read at y = 83, blended towards the divider
        // colour by the opacity, so the check does not depend on the shell gradient's exact value.
        EXPECT_TRUE (near (pixelAt (image, { f.x, 85.0f }), shell.interpolatedWith (Colors::borderDivider, f.opacity), 2))
            << "divider at x = " << f.x << ": 0x" << pixelAt (image, { f.x, 85.0f }).toDisplayString (true);
    }
}

TEST_F (EditorPaint, TextsSitInTheirBoxes)
{
    const auto image = render (probeScale);
    // The title box starts at x = 20 and the badge 8 units after the title's ink, with the width
    // truncated to whole units: a width of 100.7 puts the badge at 128.
    const auto badgeX = 28.0f + (float) (int) measuredTitleWidth();

    struct Text
    {
        const char* what;
        juce::Rectangle<float> box;
        juce::Colour colour;
    };

    // Boxes are in editor coordinates; each text must lie wholly inside its box in its own colour.
    const Text texts[] = {
        { "brand",   { 60.0f, 0.0f, 160.0f, 40.0f },  Colors::textBrand },
        { "title",   { 20.0f, 52.0f, 220.0f, 24.0f }, Colors::textTitle },
        { "FREE",    { badgeX, 56.0f, 36.0f, 15.0f }, juce::Colour (0xFF080E14) },
        { "version", { 290.0f, 58.0f, 40.0f, 14.0f }, Colors::textMuted },
        { "WIDTH",   { 135.0f, 221.0f, 80.0f, 11.0f }, Colors::textLabel },
        { "NARROW",  { 75.0f, 167.0f, 52.0f, 12.0f },  Colors::textLabel },
        { "WIDE",    { 223.0f, 167.0f, 52.0f, 12.0f }, Colors::textLabel },
    };

    for (const auto& t : texts)
        EXPECT_TRUE (textConfinedTo (image, t.box, t.colour)) << t.what;
}

TEST_F (EditorPaint, FreeBadgeStartsEightPixelsAfterTheMeasuredTitle)
{
    const auto image = render (probeScale);
    const auto titleWidth = measuredTitleWidth();
    const auto left = 28.0f + (float) (int) titleWidth;

    // Guards that the measurement found any glyphs before the edges are derived from it.
    ASSERT_GT (titleWidth, 40.0f);
    // The badge's outline is probed half a pixel inside each edge, 36 units apart, matching the
    // 36-wide FREE box used above.
    EXPECT_TRUE (near (pixelAt (image, { left + 0.5f, 63.5f }), Colors::mint, 0)) << "badge's left edge";
    EXPECT_TRUE (near (pixelAt (image, { left + 35.5f, 63.5f }), Colors::mint, 0)) << "badge's right edge";
    // The outside probes use a tolerance of 8, so only a colour close to the outline counts as a
    // leak.
    EXPECT_FALSE (near (pixelAt (image, { left - 0.5f, 63.5f }), Colors::mint, 8)) << "left of the badge";
    EXPECT_FALSE (near (pixelAt (image, { left + 36.5f, 63.5f }), Colors::mint, 8)) << "right of the badge";
    EXPECT_TRUE (near (pixelAt (image, { left + 18.0f, 56.5f }), Colors::mint, 0)) << "badge's top edge";
    EXPECT_FALSE (near (pixelAt (image, { left + 18.0f, 55.5f }), Colors::mint, 8)) << "above the badge";

    // The drawn title really ends where it was measured: its last ink lies within the
    // 8-pixel gap's reach and never under the badge.
    int lastInkColumn = -1;
    // Scans the title's rows, 52 to 76 scaled, from its box's left edge up to the badge, and keeps
    // the rightmost column with any pixel brighter than half as the end of the ink.
    for (int x = 20 * (int) probeScale; x < (int) (left * probeScale); ++x)
        for (int y = 52 * (int) probeScale; y < 76 * (int) probeScale; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                lastInkColumn = x;

    // Converts the column after the last ink back to editor units: with the badge at 128 and last
    // ink at column 475, the gap is 128 - 476 / 4 = 9.
    const auto gap = left - (float) (lastInkColumn + 1) / probeScale;
    EXPECT_GE (gap, 7.0f);
    EXPECT_LE (gap, 11.0f);
}

TEST_F (EditorPaint, KnobLabelsAreLaidOutFromTheKnobAsItIsNow)
{
    // Moving only the knob (no editor resize) must carry its labels along.
    knob().setBounds (80, 140, 84, 84);
    // Relative to the moved knob at (80, 140, 84, 84), each label sits 6 units outside it: WIDTH
    // at 224 + 6 below, NARROW ending at 80 - 6, WIDE starting at 164 + 6.
    const auto image = render (probeScale);

    EXPECT_TRUE (textConfinedTo (image, { 82.0f, 230.0f, 80.0f, 11.0f }, Colors::textLabel)) << "WIDTH";
    EXPECT_TRUE (textConfinedTo (image, { 22.0f, 176.0f, 52.0f, 12.0f }, Colors::textLabel)) << "NARROW";
    EXPECT_TRUE (textConfinedTo (image, { 170.0f, 176.0f, 52.0f, 12.0f }, Colors::textLabel)) << "WIDE";
    // The label's former place must now be empty, so labels are laid out afresh from the knob and
    // not kept from earlier layout.
    EXPECT_EQ (countColour (image, { 223.0f, 167.0f, 52.0f, 12.0f }, Colors::textLabel, 4), 0) << "old WIDE place";
}

TEST_F (EditorPaint, FaceIsTheSameForEveryParameterValue)
{
    struct State
    {
        float width;
        bool enabled;
    };

    const State states[] = { { -1.0f, false }, { 1.0f, true }, { 0.0f, true }, { 0.37f, false } };

    // The first state also serves as the reference, so the loop's first pass checks that rendering
    // the same state twice gives identical pixels.
    setFromHost (widthParameter(), states[0].width);
    setFromHost (enabledParameter(), states[0].enabled ? 1.0f : 0.0f);
    const auto reference = render();

    // The knob and the toggle change with the values; everything else must not.
    const auto knobArea = knob().getBounds();
    // Bounds are in editor coordinates, and the loops below index image pixels with them, which
    // assumes render() without an argument gives one pixel per editor unit.
    const auto toggleArea = toggle().getBounds();

    for (const auto& s : states)
    {
        SCOPED_TRACE ("width " + juce::String (s.width) + (s.enabled ? ", on" : ", off"));
        setFromHost (widthParameter(), s.width);
        setFromHost (enabledParameter(), s.enabled ? 1.0f : 0.0f);
        const auto image = render();

        int differing = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! knobArea.contains (x, y) && ! toggleArea.contains (x, y)
                    && image.getPixelAt (x, y) != reference.getPixelAt (x, y))
                    ++differing;

        EXPECT_EQ (differing, 0);
    }

    // ...and the knob itself does follow the value.
    const auto last = render();
    // The last render holds width 0.37, against -1 in the reference, so the knob area must differ
    // somewhere.
    int knobDiffering = 0;
    for (int y = knobArea.getY(); y < knobArea.getBottom(); ++y)
        for (int x = knobArea.getX(); x < knobArea.getRight(); ++x)
            if (last.getPixelAt (x, y) != reference.getPixelAt (x, y))
                ++knobDiffering;

    EXPECT_GT (knobDiffering, 0);
}
