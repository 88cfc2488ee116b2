#include <gtest/gtest.h>

#include "SharedUI/Colors.h"
#include "SharedUI/SectionPanel.h"
#include "helpers/ComponentRender.h"
#include "helpers/Render.h"
#include "helpers/PointerDispatch.h"

using TestRender::colourNear;
using TarnwickAudio::SectionPanel;

namespace
{
    /** Counts every kind of mouse event it takes. */
    struct RecordingControl : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override  { ++presses; }
        void mouseDrag (const juce::MouseEvent&) override  { ++drags; }
        void mouseUp (const juce::MouseEvent&) override    { ++releases; }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }

        int presses = 0, drags = 0, releases = 0, wheels = 0;
    };

    /** A face with a control, and a panel laid over it that also reaches over bare face. */
    struct Face final : RecordingControl
    {
        Face()
        {
            setBounds (0, 0, 300, 200);
            addAndMakeVisible (control);
            addAndMakeVisible (panel);
            control.setBounds (100, 60, 60, 60);
            panel.setBounds (20, 20, 260, 160);
            setVisible (true);
        }

        RecordingControl control;
        SectionPanel panel { "Stereo Width", TarnwickAudio::Colors::teal };
    };

    juce::Image renderPanel (const juce::String& title, int width = 322, int height = 175)
    {
        SectionPanel panel (title, TarnwickAudio::Colors::teal);
        panel.setSize (width, height);
        return ComponentRender::render (panel);
    }

    // The title band: below the top border, above anything else the panel draws.
    juce::Rectangle<int> titleBand (const juce::Image& image)
    {
        return { 2, 8, image.getWidth() - 4, 28 };
    }
}

TEST (SectionPanel, PointerEventsOverThePanelReachWhatLiesBeneath)
{
    Face face;
    const juce::Point<int> overControl { 130, 90 };
    const juce::Point<int> overBareFace { 40, 150 };

    // The control is hit through the panel; where nothing lies beneath, the face itself is.
    EXPECT_EQ (PointerDispatch::targetAt (face, overControl), &face.control);
    EXPECT_EQ (PointerDispatch::targetAt (face, overBareFace), &face);

    auto* pressed = PointerDispatch::press (face, overControl);
    ASSERT_EQ (pressed, &face.control);
    PointerDispatch::drag (*pressed, face, overControl + juce::Point<int> (5, 5));
    PointerDispatch::release (*pressed, face, overControl + juce::Point<int> (5, 5));
    EXPECT_EQ (PointerDispatch::wheel (face, overControl), &face.control);

    EXPECT_EQ (face.control.presses, 1);
    EXPECT_EQ (face.control.drags, 1);
    EXPECT_EQ (face.control.releases, 1);
    EXPECT_EQ (face.control.wheels, 1);

    EXPECT_EQ (PointerDispatch::press (face, overBareFace), &face);
    EXPECT_EQ (face.presses, 1);
}

TEST (SectionPanel, ChildrenOfThePanelTakeNoPointerEventsEither)
{
    Face face;
    RecordingControl child;
    face.panel.addAndMakeVisible (child);
    child.setBounds (0, 0, 60, 60);   // face coordinates (20..80, 20..80)

    EXPECT_EQ (PointerDispatch::press (face, { 50, 50 }), &face);
    EXPECT_EQ (child.presses, 0);
}

TEST (SectionPanel, RealButtonBeneathThePanelIsClickedThroughIt)
{
    Face face;
    juce::TextButton button ("beneath");
    face.addAndMakeVisible (button, 0);   // at the back, under the panel
    button.setBounds (200, 120, 60, 30);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    EXPECT_EQ (PointerDispatch::click (face, { 230, 135 }), &button);
    EXPECT_EQ (clicks, 1);
}

TEST (SectionPanel, TitleIsDrawnUpperCased)
{
    const auto upper = renderPanel ("STEREO WIDTH");
    ComponentRender::saveRender (upper, "section-panel", TarnwickAudio::Colors::bgShellMid);

    ASSERT_GT (ComponentRender::countPixelsUnlike (upper, titleBand (upper), juce::Colour (0x04FFFFFFu), 4), 50)
        << "the title should leave ink in its band";

    for (const auto* given : { "Stereo Width", "stereo width", "sTeReO wIdTh" })
        EXPECT_EQ (0, TestRender::countDifferingPixels (renderPanel (given), upper)) << "title \"" << given << "\"";

    EXPECT_NE (0, TestRender::countDifferingPixels (renderPanel ("STEREO WIDE"), upper))
        << "a different title must show up in the picture";
}

TEST (SectionPanel, TitleInkIsAccentAtReducedAlpha)
{
    // Scaled up so letter stems are several pixels wide and have a solid middle.
    SectionPanel panel ("Stereo Width", TarnwickAudio::Colors::teal);
    panel.setSize (322, 175);
    const auto image = ComponentRender::render (panel, 4.0f);

    const auto ink = ComponentRender::mostOpaquePixel (image, { 8, 40, image.getWidth() - 16, 96 });

    // Alpha 0x8C text over the 4/255 glass fill.
    EXPECT_NEAR ((int) ink.getAlpha(), 0x8C + 2, 2);
    EXPECT_TRUE (colourNear (ink.withAlpha ((juce::uint8) 0xFF), TarnwickAudio::Colors::teal, 8));
}

TEST (SectionPanel, EmptyTitleDrawsOnlyFillAndBorder)
{
    const auto image = renderPanel ({});

    // Nothing above the glass fill in the title band...
    EXPECT_EQ (ComponentRender::countPixelsUnlike (image, titleBand (image), juce::Colour (0x04FFFFFFu), 1), 0);

    // ...while the border and the fill are still there.
    const int w = image.getWidth(), h = image.getHeight();

    for (const auto& p : { juce::Point<int> (w / 2, 0), { w / 2, h - 1 }, { 0, h / 2 }, { w - 1, h / 2 } })
        EXPECT_TRUE (colourNear (image.getPixelAt (p.x, p.y), TarnwickAudio::Colors::borderSection, 3)) << "border at " << p.toString();

    EXPECT_GT (image.getPixelAt (w / 2, h / 2).getAlpha(), 0) << "glass fill";
}

TEST (SectionPanel, GlassFillFadesFromTopToBottomAcrossTheWholeWidth)
{
    const auto image = renderPanel ("Stereo Width");
    const int w = image.getWidth(), h = image.getHeight();

    // A vertical linear fade: the same alpha all along a row, 4/255 at the top, 1/255 at the bottom
    // (just below the top, the gradient has already dropped a fraction under 4).
    for (const int x : { 12, w / 2, w - 12 })
    {
        const auto top = image.getPixelAt (x, 3);
        const auto bottom = image.getPixelAt (x, h - 4);
        EXPECT_EQ (top, image.getPixelAt (w / 2, 3)) << "top row uniform, x=" << x;
        EXPECT_GE ((int) top.getAlpha(), 3) << "top at x=" << x;
        EXPECT_LE ((int) top.getAlpha(), 4) << "top at x=" << x;
        EXPECT_EQ ((int) bottom.getAlpha(), 1) << "bottom at x=" << x;
        EXPECT_TRUE (colourNear (top.withAlpha ((juce::uint8) 0xFF), juce::Colours::white, 0)) << "top at x=" << x;
    }

    // Rounded corners: the very corner pixel stays clear.
    EXPECT_EQ ((int) image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ ((int) image.getPixelAt (w - 1, h - 1).getAlpha(), 0);
}

TEST (SectionPanel, OverlongTitleEndsInAnEllipsisInsideThePanel)
{
    // Ink runs are the letters (or dots) from left to right.
    const auto runsFor = [] (const juce::String& title, int width)
    {
        const auto image = renderPanel (title, width, 60);
        return std::make_pair (image, ComponentRender::inkRuns (image, titleBand (image), juce::Colour (0x04FFFFFFu), 12));
    };

    const auto [fitting, fittingRuns] = runsFor ("STEREO WIDTH", 322);
    ASSERT_FALSE (fittingRuns.empty());
    const auto letterHeight = fittingRuns.back().rows.getLength();
    EXPECT_GE (letterHeight, 7) << "the last letter of a fitting title is a full letter";

    const auto [cut, cutRuns] = runsFor ("Stereo Width Wider Than Its Panel", 120);
    ComponentRender::saveRender (cut, "section-panel-ellipsis", TarnwickAudio::Colors::bgShellMid);
    ASSERT_GE (cutRuns.size(), 4u);

    // The last three runs are dots on one baseline: low, tiny and level with each other.
    const auto dotRows = cutRuns.back().rows;

    for (size_t i = cutRuns.size() - 3; i < cutRuns.size(); ++i)
    {
        EXPECT_LE (cutRuns[i].rows.getLength(), 3) << "run " << i << " should be a dot";
        EXPECT_LE (cutRuns[i].columns.getLength(), 3) << "run " << i << " should be a dot";
        EXPECT_EQ (cutRuns[i].rows, dotRows) << "run " << i << " off the baseline";
    }

    EXPECT_GE (cutRuns[cutRuns.size() - 4].rows.getLength(), 7) << "a whole letter precedes the ellipsis";

    // One line only: nothing below the title band but glass (the corners' border arcs start lower).
    EXPECT_EQ (ComponentRender::countPixelsUnlike (cut, { 2, 36, cut.getWidth() - 4, 14 }, juce::Colour (0x03FFFFFFu), 2), 0)
        << "the title must not wrap onto a second line";
}
