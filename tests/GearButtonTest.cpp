/*
 * Checks the gear button's drawing and its pointer handling. The outline test reads the path from
 * createGearPath point by point, the pixel tests sample images from drawGear at chosen radii and
 * angles, and the paint test compares the component's own render with drawGear. Header places the
 * gear inside a parent so PointerDispatch can route presses to it through that parent. The pointer
 * tests then count onClick calls across press, drag, release and double-click.
 */
#include <gtest/gtest.h>

#include "GearButton.h"
#include "SharedUI/Colors.h"
#include "helpers/ComponentRender.h"
#include "helpers/Render.h"
#include "helpers/PointerDispatch.h"

using TestRender::colourNear;

namespace
{
    // Opaque colour the idle gear is expected to be drawn in; the hovered gear uses the palette's
    // textLabel instead.
    const juce::Colour idleGear { 0xFF2E4454u };

    // Walks the path once, counting sub-paths and closes through the out-parameters and collecting
    // the points of starts and straight lines. A curve element fails the test, and a close adds no
    // point.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path, int& subPaths, int& closes)
    {
        std::vector<juce::Point<float>> points;
        subPaths = closes = 0;

        for (juce::Path::Iterator it (path); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++subPaths;
            else if (it.elementType == juce::Path::Iterator::closePath)
                ++closes;

            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });
            else if (it.elementType != juce::Path::Iterator::closePath)
                ADD_FAILURE() << "only straight lines expected";
        }

        return points;
    }

    /** A header with a gear where the editor puts it. */
    struct Header final : juce::Component
    {
        Header()
        {
            // A 350 x 40 parent; the gear's 22 x 22 bounds put its centre at (317, 20), the point
            // the pointer tests press.
            setBounds (0, 0, 350, 40);
            addAndMakeVisible (gear);
            gear.setBounds (306, 9, 22, 22);
            setVisible (true);
        }

        GearButton gear;
    };
}

TEST (GearButton, OutlineHasEightTeethOfEightyEightPoints)
{
    constexpr auto pi = juce::MathConstants<double>::pi;
    // Half the angular width of a tip arc, 12.6 degrees: each tip spans 2 * delta around its
    // tooth's centre angle, and the teeth sit pi / 4 apart.
    const auto delta = 0.07 * pi;

    // Editor size and a wide box, where the shorter side sets the radii and the centre moves.
    struct Case { float w, h, cx, cy, tip, root; };

    // The radii are 0.44 and 0.28 of the shorter side. 22 gives 9.68 and 6.16, which stay the same
    // for the 40 x 22 box whose centre moves to (20, 11), and 100 gives 44 and 28.
    for (const auto& c : { Case { 22.0f, 22.0f, 11.0f, 11.0f, 9.68f, 6.16f },
                           Case { 40.0f, 22.0f, 20.0f, 11.0f, 9.68f, 6.16f },
                           Case { 100.0f, 100.0f, 50.0f, 50.0f, 44.0f, 28.0f } })
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        int subPaths = 0, closes = 0;
        const auto points = pointsOf (GearButton::createGearPath (c.w, c.h), subPaths, closes);

        // Eight teeth of eleven points each: five along the tip arc, five along the root arc and
        // one at the top of the rising flank. It is asserted so the indexing below stays in range.
        ASSERT_EQ (points.size(), 88u);
        EXPECT_EQ (subPaths, 1);
        EXPECT_EQ (closes, 1);

        // Maps a polar position about the case's centre to screen coordinates; with y pointing
        // down, a growing angle turns clockwise.
        const auto at = [&c] (double radius, double angle)
        {
            return juce::Point<float> ((float) (c.cx + radius * std::cos (angle)), (float) (c.cy + radius * std::sin (angle)));
        };

        const auto expectNear = [] (juce::Point<float> actual, juce::Point<float> expected, const char* what)
        {
            EXPECT_NEAR (actual.x, expected.x, 1.0e-4f) << what;
            EXPECT_NEAR (actual.y, expected.y, 1.0e-4f) << what;
        };

        // Tooth 0 starts just before angle 0 (clockwise on screen), its tip ends at +delta,
        // the flank falls to the root, and the next tooth starts where this one ended.
        expectNear (points[0], at (c.tip, -delta), "first point");
        expectNear (points[2], at (c.tip, 0.0), "middle of the first tip");
        expectNear (points[4], at (c.tip, delta), "end of the first tip");
        expectNear (points[5], at (c.root, delta), "falling flank");
        expectNear (points[9], at (c.root, pi / 4.0 - delta), "end of the first root");
        expectNear (points[10], at (c.tip, pi / 4.0 - delta), "rising flank");
        // Each tooth starts on the tip point where the previous one rose, so the path carries that
        // point twice.
        expectNear (points[11], points[10], "second tooth repeats the last point");
        expectNear (points[13], at (c.tip, pi / 4.0), "middle of the second tip (clockwise)");
        // Index 87 is the eighth tooth's rising flank at 2 pi - delta, which lands on point 0, so
        // the close draws a segment of zero length.
        expectNear (points[87], points[0], "last point is the first one a turn later");

        // Every point lies on one of the two radii: six tip points and five root points per tooth.
        int onTip = 0, onRoot = 0;

        for (const auto& p : points)
        {
            const auto r = p.getDistanceFrom ({ c.cx, c.cy });
            onTip += std::abs (r - c.tip) < 1.0e-3f ? 1 : 0;
            onRoot += std::abs (r - c.root) < 1.0e-3f ? 1 : 0;
        }

        // Per tooth, indices 0 to 4 and 10 lie on the tip and 5 to 9 on the root, giving 8 x 6 and
        // 8 x 5.
        EXPECT_EQ (onTip, 48);
        EXPECT_EQ (onRoot, 40);
    }
}

TEST (GearButton, HoverBrightensTheGearButNotTheHole)
{
    // 88 x 88: tips at 38.72, roots at 24.64, hole 11.44, centre (44, 44).
    struct Case { bool hovered; juce::Colour gear; const char* name; };

    for (const auto& c : { Case { false, idleGear, "idle" }, Case { true, TarnwickAudio::Colors::textLabel, "hovered" } })
    {
        SCOPED_TRACE (c.name);
        juce::Image image (juce::Image::ARGB, 88, 88, true);
        {
            juce::Graphics g (image);
            GearButton::drawGear (g, 88.0f, 88.0f, c.hovered);
        }

        // Returns the pixel holding the polar point about the centre (44, 44), flooring each
        // coordinate to its integer pixel.
        const auto at = [&image] (double radius, double degrees)
        {
            const auto a = juce::degreesToRadians (degrees);
            return image.getPixelAt ((int) std::floor (44.0 + radius * std::cos (a)), (int) std::floor (44.0 + radius * std::sin (a)));
        };

        // The hole is painted in the shell colour rather than left transparent, and it keeps that
        // colour when hovered.
        EXPECT_TRUE (colourNear (image.getPixelAt (44, 44), TarnwickAudio::Colors::bgShellTop)) << "hole";
        EXPECT_TRUE (colourNear (at (8.0, 30.0), TarnwickAudio::Colors::bgShellTop)) << "hole off-centre";

        // At radius 32, between root 24.64 and tip 38.72, each tooth's centre angle is solid and
        // the angle 22.5 degrees on, half way to the next tooth, is transparent. Radius 18 lies
        // between hole and root and is solid at every angle.
        for (const double degrees : { 0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0 })
        {
            EXPECT_TRUE (colourNear (at (32.0, degrees), c.gear)) << "tooth at " << degrees;
            EXPECT_TRUE (colourNear (at (18.0, degrees + 22.5), c.gear)) << "body at " << degrees + 22.5;
            EXPECT_EQ (at (32.0, degrees + 22.5).getAlpha(), 0) << "gap at " << degrees + 22.5;
        }

        // (1, 1) is about 60 pixels from the centre, far beyond the tips.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "corner outside the gear";
    }
}

TEST (GearButton, WideGearSizesFromTheShorterSideAndStaysCentred)
{
    // 80 x 40: s = 40, centre (40, 20), tips 17.6, roots 11.2, hole 5.2.
    juce::Image image (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (image);
        GearButton::drawGear (g, 80.0f, 40.0f, false);
    }

    EXPECT_TRUE (colourNear (image.getPixelAt (40, 20), TarnwickAudio::Colors::bgShellTop)) << "hole at the centre";
    // (47, 19) and (32, 19) lie about 7 and 8 pixels from the centre, between the hole and the
    // roots; (54, 19) and (25, 20), at about 14 and 15, lie in the teeth on the horizontal axis.
    EXPECT_TRUE (colourNear (image.getPixelAt (47, 19), idleGear)) << "body just outside the hole, right";
    EXPECT_TRUE (colourNear (image.getPixelAt (32, 19), idleGear)) << "body just outside the hole, left";
    EXPECT_TRUE (colourNear (image.getPixelAt (54, 19), idleGear)) << "right-hand tooth";
    EXPECT_TRUE (colourNear (image.getPixelAt (25, 20), idleGear)) << "left-hand tooth";
    // These pixels are 22 and 23 out, past the 17.6 tip radius; a gear sized from the longer side,
    // with tips at 35.2, would still cover them.
    EXPECT_EQ (image.getPixelAt (62, 20).getAlpha(), 0) << "beyond the right-hand tip";
    EXPECT_EQ (image.getPixelAt (17, 20).getAlpha(), 0) << "beyond the left-hand tip";
}

TEST (GearButton, PaintShowsTheIdleGearWhileNoPointerIsOverIt)
{
    for (const auto& [w, h] : { std::pair { 22, 22 }, std::pair { 40, 22 } })
    {
        GearButton gear;
        gear.setSize (w, h);

        juce::Image expected (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (expected);
            GearButton::drawGear (g, (float) w, (float) h, false);
        }

        // With no pointer over it, the component paints exactly what drawGear draws for its size
        // with hovered false, pixel for pixel, for both square and wide bounds.
        EXPECT_EQ (0, TestRender::countDifferingPixels (ComponentRender::render (gear), expected)) << w << "x" << h;
    }
}

TEST (GearButton, EditorSizeGear)
{
    Header header;
    const auto image = ComponentRender::render (header.gear);

    // At 22 x 22 the centre is (11, 11) and the hole radius 2.86. Pixel (10, 10) lies inside the
    // hole, (11, 7) about 3.5 out in the body, and (19, 10) about 8.5 out in the right-hand tooth.
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 10), TarnwickAudio::Colors::bgShellTop)) << "hole";
    EXPECT_TRUE (colourNear (image.getPixelAt (11, 7), idleGear)) << "body above the hole";
    EXPECT_TRUE (colourNear (image.getPixelAt (19, 10), idleGear)) << "right-hand tooth";

    // Pictures for review, at size and four times larger.
    for (const auto scale : { 1.0f, 4.0f })
    {
        const auto suffix = scale > 1.0f ? "-x4" : "";
        ComponentRender::saveRender (ComponentRender::render (header.gear, scale), juce::String ("gear-idle") + suffix, TarnwickAudio::Colors::bgShellTop);

        // The hovered look is drawn straight from drawGear and scaled by the transform, because
        // the component render shows the idle state with no pointer over it.
        juce::Image hovered (juce::Image::ARGB, juce::roundToInt (22 * scale), juce::roundToInt (22 * scale), true);
        juce::Graphics g (hovered);
        g.addTransform (juce::AffineTransform::scale (scale));
        GearButton::drawGear (g, 22.0f, 22.0f, true);
        ComponentRender::saveRender (hovered, juce::String ("gear-hover") + suffix, TarnwickAudio::Colors::bgShellTop);
    }
}

TEST (GearButton, PressFiresOnClickWithAnyButtonAndReleaseDoesNot)
{
    using MK = juce::ModifierKeys;

    struct Case { const char* name; int mods; };

    for (const auto& c : { Case { "left", MK::leftButtonModifier },
                           Case { "right", MK::rightButtonModifier },
                           Case { "middle", MK::middleButtonModifier },
                           Case { "shift+left", MK::leftButtonModifier | MK::shiftModifier },
                           Case { "ctrl+right", MK::rightButtonModifier | MK::ctrlModifier } })
    {
        SCOPED_TRACE (c.name);
        Header header;
        int calls = 0;
        header.gear.onClick = [&calls] { ++calls; };

        // (317, 20) is in header coordinates, inside the gear's bounds from (306, 9) to (328, 31).
        // The press must land on the gear itself, and onClick must fire at once for every button
        // and modifier.
        auto* pressed = PointerDispatch::press (header, { 317, 20 }, MK (c.mods));
        ASSERT_EQ (pressed, &header.gear);
        EXPECT_EQ (calls, 1) << "on the press itself";

        // The drag stays inside the gear, so a button that fired on release would count a click
        // here; the count must stay at one.
        PointerDispatch::drag (*pressed, header, { 320, 22 }, MK (c.mods));
        PointerDispatch::release (*pressed, header, { 320, 22 }, MK (c.mods));
        EXPECT_EQ (calls, 1) << "drag and release add nothing";
    }
}

TEST (GearButton, EveryPressCountsAndAnEmptyCallbackDoesNothing)
{
    Header header;
    const juce::Point<int> onGear { 317, 20 };

    // No callback yet: a full click is harmless.
    EXPECT_EQ (PointerDispatch::click (header, onGear), &header.gear);

    int calls = 0;
    header.gear.onClick = [&calls] { ++calls; };

    // A double-click is two presses.
    auto& gear = header.gear;
    // Events go straight to the gear with click counts 1 and 2. The double-click event between the
    // second press and its release must add no call, so onClick follows mouseDown alone.
    gear.mouseDown (PointerDispatch::eventFor (gear, header, onGear, PointerDispatch::leftButton, 1));
    gear.mouseUp (PointerDispatch::eventFor (gear, header, onGear, {}, 1));
    gear.mouseDown (PointerDispatch::eventFor (gear, header, onGear, PointerDispatch::leftButton, 2));
    gear.mouseDoubleClick (PointerDispatch::eventFor (gear, header, onGear, PointerDispatch::leftButton, 2));
    gear.mouseUp (PointerDispatch::eventFor (gear, header, onGear, {}, 2));
    EXPECT_EQ (calls, 2);
}

