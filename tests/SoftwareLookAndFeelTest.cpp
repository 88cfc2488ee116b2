/*
 * Tests SoftwareLookAndFeel by drawing through its operations onto TestRender canvases and probing
 * pixels. The areas covered are its colour table; the rotary knob's pointer, track, value arc from
 * a bipolar or unipolar origin, ticks, body, cap, shadow and highlight; text and toggle buttons;
 * fonts; popup menus; the combo box; and linear sliders. The fixtures Knob, Button and Toggle each
 * own a look-and-feel and a component wearing it, and detach it in their destructors. KnobGeometry
 * gives the knob's radii so probes land in each part, and the last test writes pictures of every
 * control and checks that the files exist.
 */
#include <optional>

#include <gtest/gtest.h>

#include "SharedUI/Colors.h"
#include "SharedUI/Fonts.h"
#include "SharedUI/SoftwareLookAndFeel.h"
#include "helpers/Render.h"

namespace
{
namespace Colors = TarnwickAudio::Colors;
namespace Fonts = TarnwickAudio::Fonts;
using TestRender::Canvas;
using TestRender::colourNear;
using TestRender::over;
using TestRender::pointOnCircle;

// Angle of the knob's position 0, in radians; draw passes -sweepStart as the end angle, so the
// sweep is symmetric about angle 0, which the tick test names the top.
constexpr float sweepStart = -2.0943952f;
// Width of the sweep in radians: positionFor divides by it, so positionFor (sweepStart) is 0 and
// positionFor (sweepStart + sweep) is 1.
constexpr float sweep = 4.1887903f;
// Converts degrees to radians, since most probe angles are written in degrees.
constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

/** The proportional position that puts the knob's pointer at an angle. */
float positionFor (float angle) { return (angle - sweepStart) / sweep; }

// Light enough to show the knob's shadow and its dark ticks.
const juce::Colour knobBackground { 0xFF8090A0 };

/** The height of the ink of a text set in a font, for comparison with what was drawn. */
float inkHeight (const juce::Font& font, const juce::String& text)
{
    // Lays the text out on one line and takes the height of its outline's bounds, the ink height
    // rather than the font height; tests compare it with the height of the drawn pixels to tell
    // which font was used.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight();
}

//==============================================================================
/** A rotary slider wearing the look-and-feel, drawn through the look-and-feel's knob operation. */
struct Knob
{
    // When an accent is given it becomes the slider's rotary fill colour; bipolar goes into the
    // slider's property set, which MissingBipolarPropertyMeansUnipolar shows changes the drawing.
    explicit Knob (bool bipolar, std::optional<juce::Colour> accent = Colors::teal)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.getProperties().set ("bipolar", bipolar);
        if (accent)
            slider.setColour (juce::Slider::rotarySliderFillColourId, *accent);
    }

    // Detaches the look-and-feel in the destructor body, before the members are destroyed, so the
    // slider never refers to a destroyed look-and-feel.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    Canvas draw (float position, juce::Rectangle<int> area = { 0, 0, 100, 100 },
                 float startAngle = sweepStart, float endAngle = -sweepStart, float scale = 4.0f)
    {
        // The canvas reaches the area's right and bottom edges so an offset area still fits; the
        // light knobBackground lets the shadow and dark ticks show.
        Canvas canvas (area.getRight(), area.getBottom(), scale, knobBackground);
        canvas.paint ([&] (juce::Graphics& g)
        {
            // Calls the look-and-feel directly with the given angles; the slider only supplies its
            // properties and colours.
            lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          position, startAngle, endAngle, slider);
        });
        return canvas;
    }

    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
};

/** Where the knob's parts lie for a given slider area: sized by the shorter side, centred. */
struct KnobGeometry
{
    // Centre is the area's centre in floats and diameter its shorter side; for example, {10, 20,
    // 160, 80} gives centre (90, 60) and diameter 80.
    explicit KnobGeometry (juce::Rectangle<int> area)
        : centre (area.toFloat().getCentre()), diameter ((float) juce::jmin (area.getWidth(), area.getHeight())) {}

    // Probes are placed by pointOnCircle around the centre; the tick test treats angle 0 as the
    // top and pi as the bottom.
    juce::Point<float> at (float radius, float angle) const { return pointOnCircle (centre, radius, angle); }

    // For the 100 x 100 area these give body 31, pointer 10 to 28.5 with middle 19.25, arc 41,
    // track band 42.25, glow band 43.25 and ticks 47.5.
    float bodyRadius() const        { return 0.31f * diameter; }
    float pointerInner() const      { return 0.1f * diameter; }
    float pointerOuter() const      { return bodyRadius() - 2.5f; }
    float pointerMiddle() const     { return (pointerInner() + pointerOuter()) * 0.5f; }
    float arcRadius() const         { return 0.41f * diameter; }
    float trackOuterBand() const    { return arcRadius() + 1.25f; }   // outside the value arc, inside the track
    float glowBand() const          { return arcRadius() + 2.25f; }   // outside the track, inside the glow
    float tickRadius() const        { return 0.475f * diameter; }

    juce::Point<float> centre;
    float diameter;
};

// The default draw area, so a geometry built from it matches knob.draw called with no area.
const juce::Rectangle<int> squareArea { 0, 0, 100, 100 };

//==============================================================================
TEST (SoftwareLookAndFeel, SetsItsColourTable)
{
    // Reads the look-and-feel's own colour table with findColour, with no component involved;
    // EXPECT_EQ compares each colour exactly.
    const TarnwickAudio::SoftwareLookAndFeel lookAndFeel;

    const std::tuple<const char*, int, juce::Colour> cases[] {
        { "slider text",            juce::Slider::textBoxTextColourId,               Colors::textValue },
        { "slider text outline",    juce::Slider::textBoxOutlineColourId,            juce::Colours::transparentBlack },
        { "slider text background", juce::Slider::textBoxBackgroundColourId,         juce::Colours::transparentBlack },
        { "label text",             juce::Label::textColourId,                       Colors::textLabel },
        { "combo background",       juce::ComboBox::backgroundColourId,              Colors::bgInput },
        { "combo text",             juce::ComboBox::textColourId,                    Colors::textValue },
        { "combo outline",          juce::ComboBox::outlineColourId,                 Colors::borderButton },
        { "combo arrow",            juce::ComboBox::arrowColourId,                   Colors::teal },
        { "button",                 juce::TextButton::buttonColourId,                Colors::bgInput },
        { "button text off",        juce::TextButton::textColourOffId,               Colors::textLabel },
        { "button on",              juce::TextButton::buttonOnColourId,              Colors::teal },
        { "button text on",         juce::TextButton::textColourOnId,                juce::Colour (0xFF080E14) },
        { "toggle text",            juce::ToggleButton::textColourId,                Colors::textLabel },
        { "toggle tick",            juce::ToggleButton::tickColourId,                Colors::teal },
        { "menu background",        juce::PopupMenu::backgroundColourId,             Colors::bgShellTop },
        { "menu text",              juce::PopupMenu::textColourId,                   Colors::textValue },
        { "menu highlight",         juce::PopupMenu::highlightedBackgroundColourId,  Colors::bgInput },
        { "menu highlighted text",  juce::PopupMenu::highlightedTextColourId,        Colors::textTitle },
    };

    for (const auto& [name, id, expected] : cases)
        EXPECT_EQ (lookAndFeel.findColour (id), expected) << name;
}

//==============================================================================
TEST (SoftwareLookAndFeelKnob, PointerFollowsThePosition)
{
    // The pointer angle depends only on the position, not on bipolar: both modes put 0, 0.5 and 1
    // at -120, 0 and 120 degrees.
    const std::tuple<const char*, bool, float, float> cases[] {
        { "bipolar at 0",    true,  0.0f, -120.0f * degrees },
        { "bipolar at 0.5",  true,  0.5f,    0.0f },
        { "bipolar at 1",    true,  1.0f,  120.0f * degrees },
        { "unipolar at 0",   false, 0.0f, -120.0f * degrees },
        { "unipolar at 0.5", false, 0.5f,    0.0f },
        { "unipolar at 1",   false, 1.0f,  120.0f * degrees },
    };
    // Each direction is probed at the pointer's middle radius, 19.25, and only the one equal to
    // the case's angle may be teal; the equality is exact because both sides come from the same
    // float expressions.
    const float directions[] { -120.0f * degrees, -90.0f * degrees, 0.0f, 90.0f * degrees, 120.0f * degrees };
    const KnobGeometry geometry (squareArea);

    for (const auto& [name, bipolar, position, pointerAngle] : cases)
    {
        Knob knob (bipolar);
        const auto canvas = knob.draw (position);

        for (const auto direction : directions)
        {
            const auto pixel = canvas.at (geometry.at (geometry.pointerMiddle(), direction));
            if (direction == pointerAngle)
                EXPECT_TRUE (colourNear (pixel, Colors::teal)) << name;
            else
                EXPECT_GT (TestRender::channelDistance (pixel, Colors::teal), 60) << name << ", direction " << direction;
        }

        // The pointer runs from 0.1 of the diameter to 2.5 inside the body's edge, with flat ends.
        const std::pair<const char*, float> alongPointer[] {
            { "before its inner end", geometry.pointerInner() - 0.75f },
            { "after its inner end",  geometry.pointerInner() + 0.75f },
            { "before its outer end", geometry.pointerOuter() - 0.75f },
            { "after its outer end",  geometry.pointerOuter() + 0.75f },
        };
        // With inner end 10 the probes sit at 9.25 (off) and 10.75 (on); with outer end 28.5 at
        // 27.75 (on) and 29.25 (off). Off probes must differ from teal by more than 60, so no cap
        // may reach 0.75 past either end.
        for (const auto& [where, radius] : alongPointer)
        {
            const auto onPointer = radius > geometry.pointerInner() && radius < geometry.pointerOuter();
            const auto pixel = canvas.at (geometry.at (radius, pointerAngle));
            if (onPointer)
                EXPECT_TRUE (colourNear (pixel, Colors::teal)) << name << ", " << where;
            else
                EXPECT_GT (TestRender::channelDistance (pixel, Colors::teal), 60) << name << ", " << where;
        }
    }
}

TEST (SoftwareLookAndFeelKnob, ValueArcRunsFromTheRightOrigin)
{
    struct Case
    {
        const char* name;
        bool bipolar;
        float position;
        std::vector<float> litAngles, darkAngles;   // degrees, probed on the arc's radius
    };

    // Bipolar arcs run from angle 0 to the value and unipolar arcs from the sweep's start.
    // Position 0.25 sits at -60 degrees, a quarter of the way from -120 to 120, so it lights -50
    // and -20 when bipolar but -100 and -70 when unipolar.
    const Case cases[] {
        { "bipolar at 0",      true,  0.0f,  { -100, -60, -20 },     { 20, 60, 100 } },
        { "bipolar at 0.25",   true,  0.25f, { -50, -20 },           { -90, 20, 60 } },
        { "bipolar at 0.5",    true,  0.5f,  {},                     { -100, -60, -20, 20, 60, 100 } },
        { "bipolar at 1",      true,  1.0f,  { 20, 60, 100 },        { -100, -60, -20 } },
        { "unipolar at 0",     false, 0.0f,  {},                     { -100, -60, -20, 20, 60, 100 } },
        { "unipolar at 0.25",  false, 0.25f, { -100, -70 },          { -40, 20, 60 } },
        { "unipolar at 0.5",   false, 0.5f,  { -100, -60, -20 },     { 20, 60, 100 } },
        { "unipolar at 1",     false, 1.0f,  { -100, -60, 0, 60, 100 }, {} },
    };
    const KnobGeometry geometry (squareArea);

    for (const auto& c : cases)
    {
        Knob knob (c.bipolar);
        const auto canvas = knob.draw (c.position);

        // Lit: the accent stroke over its glow. Dark: the deep core of the bare track.
        for (const auto angle : c.litAngles)
        {
            // A lit angle must show the accent at the arc radius and, 2.25 further out, the glow:
            // teal at alpha 0x18 composited over the background, within tolerance 1.
            EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), angle * degrees)), Colors::teal))
                << c.name << " at " << angle << " degrees";
            EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.glowBand(), angle * degrees)),
                                     over (knobBackground, Colors::teal.withAlpha ((juce::uint8) 0x18)), 1))
                << c.name << ", glow at " << angle << " degrees";
        }

        for (const auto angle : c.darkAngles)
        {
            // A dark angle shows the track's deep core at the arc radius and plain background at
            // the glow band.
            EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), angle * degrees)), Colors::knobTrackDeep))
                << c.name << " at " << angle << " degrees";
            EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.glowBand(), angle * degrees)), knobBackground))
                << c.name << ", glow at " << angle << " degrees";
        }
    }
}

TEST (SoftwareLookAndFeelKnob, ArcsHaveRoundedEnds)
{
    const KnobGeometry geometry (squareArea);
    // Turns an arc length along the arc's circle into an angle offset of distance / radius
    // radians; for example, 1.2 / 41 is about 0.029.
    const auto beyond = [&geometry] (float angle, float distance) { return angle + distance / geometry.arcRadius(); };

    // Probes just past an arc's end along its circle: inside the round cap, outside a flat end.
    const std::tuple<const char*, bool, float, float, juce::Colour> cases[] {
        { "track start",                false, 0.0f,  beyond (sweepStart, -1.2f),  Colors::knobTrack },
        { "track end",                  false, 0.0f,  beyond (-sweepStart, 1.2f),  Colors::knobTrack },
        { "unipolar value end",         false, 0.5f,  beyond (0.0f, 0.7f),         Colors::teal },
        { "bipolar value end, left",    true,  0.25f, beyond (-60.0f * degrees, -0.7f), Colors::teal },
        { "bipolar value end, centre",  true,  0.25f, beyond (0.0f, 0.7f),         Colors::teal },
    };

    // The unipolar value at 0.5 ends at angle 0; the bipolar value at 0.25 spans -60 to 0 degrees,
    // so both of its ends are probed.
    for (const auto& [name, bipolar, position, angle, expected] : cases)
    {
        Knob knob (bipolar);
        const auto canvas = knob.draw (position);
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), angle)), expected)) << name;
    }
}

TEST (SoftwareLookAndFeelKnob, NearlyEmptyArcIsNotDrawn)
{
    // |angle from the arc's origin| <= 0.02 draws nothing; just beyond, a short arc appears.
    const std::tuple<const char*, bool, float, bool> cases[] {
        { "bipolar +0.019",  true,  0.019f,               false },
        { "bipolar -0.019",  true,  -0.019f,              false },
        { "bipolar +0.03",   true,  0.03f,                true },
        { "bipolar -0.03",   true,  -0.03f,               true },
        { "unipolar +0.019", false, sweepStart + 0.019f,  false },
        { "unipolar +0.03",  false, sweepStart + 0.03f,   true },
    };
    const KnobGeometry geometry (squareArea);

    for (const auto& [name, bipolar, angle, drawn] : cases)
    {
        Knob knob (bipolar);
        // positionFor turns the case's angle into the position that puts the value there; for
        // example, sweepStart + 0.019 becomes 0.019 / sweep.
        const auto canvas = knob.draw (positionFor (angle));

        // The middle of the arc that would run from the origin to the value.
        const auto origin = bipolar ? 0.0f : sweepStart;
        // Probed at the angular middle of the would-be arc; for bipolar +0.019 that is 0.0095
        // radians, about 0.39 along the circle from the top at radius 41.
        const auto probe = geometry.at (geometry.arcRadius(), (origin + angle) * 0.5f);
        EXPECT_TRUE (colourNear (canvas.at (probe), drawn ? Colors::teal : Colors::knobTrackDeep)) << name;
    }
}

TEST (SoftwareLookAndFeelKnob, DrawsThreeTicksWhenBipolarAndTwoOtherwise)
{
    const std::tuple<const char*, float, bool, bool> ticks[] {
        // name, angle, drawn when bipolar, drawn when unipolar
        { "start",  sweepStart,  true, true },
        { "top",    0.0f,        true, false },
        { "end",    -sweepStart, true, true },
        { "bottom", juce::MathConstants<float>::pi, false, false },
    };
    const KnobGeometry geometry (squareArea);

    for (const auto bipolar : { true, false })
    {
        Knob knob (bipolar);
        const auto canvas = knob.draw (0.3f);

        for (const auto& [name, angle, whenBipolar, whenUnipolar] : ticks)
        {
            // A tick that is not drawn leaves the background showing at the tick radius.
            const auto expected = (bipolar ? whenBipolar : whenUnipolar) ? Colors::tickMark : knobBackground;
            EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.tickRadius(), angle)), expected))
                << name << (bipolar ? " tick, bipolar" : " tick, unipolar");
        }
    }
}

TEST (SoftwareLookAndFeelKnob, TrackBodyCapShadowAndHighlight)
{
    Knob knob (false);
    // Unipolar at position 0 lights no value arc (see ValueArcRunsFromTheRightOrigin), so the bare
    // track shows along the whole sweep.
    const auto canvas = knob.draw (0.0f);
    const KnobGeometry geometry (squareArea);
    const auto c = geometry.centre;
    const auto bodyRadius = geometry.bodyRadius();
    // At diameter 100 the cap radius is 24, so body probes at 27.5 from the centre lie between the
    // cap and the body's edge at 31.
    const auto capRadius = 0.24f * geometry.diameter;

    // The bare track: a broad groove with a deep core, over the whole sweep and nowhere else.
    for (const auto angle : { -110.0f, -45.0f, 0.0f, 45.0f, 110.0f })
    {
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.trackOuterBand(), angle * degrees)), Colors::knobTrack)) << angle;
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), angle * degrees)), Colors::knobTrackDeep)) << angle;
    }
    // 180 degrees lies outside the sweep, where the track must not reach.
    EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), 180.0f * degrees)), knobBackground)) << "below the sweep";

    // Expected colour of a radial gradient at a pixel, stops given as (position, colour).
    const auto radial = [&canvas] (juce::Point<float> from, juce::Point<float> to, juce::Point<float> point,
                                   std::vector<std::pair<float, juce::Colour>> stops)
    {
        // Snaps the point to the centre of the device pixel it falls in at the canvas scale, where
        // that pixel takes its colour; at scale 4, x = 22.55 becomes 90 / 4 + 0.125 = 22.625.
        const auto pixelCentre = (point * canvas.getScale()).toInt().toFloat() / canvas.getScale()
                               + juce::Point<float> (0.5f, 0.5f) / canvas.getScale();
        // t is the distance from the gradient's start divided by its radius, clamped to 1 so that
        // points past the radius take the last stop.
        const auto t = juce::jmin (1.0f, pixelCentre.getDistanceFrom (from) / to.getDistanceFrom (from));
        // Finds the first stop at or past t and interpolates linearly from the stop before it.
        for (size_t i = 1; i < stops.size(); ++i)
            if (t <= stops[i].first)
                return stops[i - 1].second.interpolatedWith (stops[i].second,
                                                             (t - stops[i - 1].first) / (stops[i].first - stops[i - 1].first));
        return stops.back().second;
    };

    // For the 100 x 100 knob the body gradient runs from (45.04, 40.7) to (65.5, 65.5).
    const auto bodyFrom = c + juce::Point<float> (-0.16f, -0.30f) * bodyRadius;
    const auto bodyTo = c + juce::Point<float> (0.5f, 0.5f) * bodyRadius;
    const std::vector<std::pair<float, juce::Colour>> bodyStops { { 0.0f, Colors::knobBodyLight },
                                                                  { 0.6f, Colors::knobBodyMid },
                                                                  { 1.0f, Colors::knobBodyDark } };
    for (const auto& [name, point] : { std::pair { "left of the body", c + juce::Point<float> (-27.5f, 0.0f) },
                                       std::pair { "upper left of the body", c + juce::Point<float> (-19.4f, -19.4f) },
                                       std::pair { "below the cap", c + juce::Point<float> (0.0f, 27.5f) } })
        EXPECT_TRUE (colourNear (canvas.at (point), radial (bodyFrom, bodyTo, point, bodyStops), 3)) << name;

    // With cap radius 24 the cap gradient runs from (47.12, 44.24) to (62, 62).
    const auto capFrom = c + juce::Point<float> (-0.12f, -0.24f) * capRadius;
    const auto capTo = c + juce::Point<float> (0.5f, 0.5f) * capRadius;
    const std::vector<std::pair<float, juce::Colour>> capStops { { 0.0f, Colors::knobInnerLight },
                                                                 { 1.0f, Colors::knobInnerDark } };
    for (const auto& [name, point] : { std::pair { "cap centre", c },
                                       std::pair { "cap lower right", c + juce::Point<float> (6.0f, 6.0f) } })
        EXPECT_TRUE (colourNear (canvas.at (point), radial (capFrom, capTo, point, capStops), 3)) << name;

    // Shadow: a one-unit crescent of translucent black under the body.
    EXPECT_TRUE (colourNear (canvas.at (c.x, c.y + bodyRadius + 0.5f),
                             over (knobBackground, juce::Colours::black.withAlpha ((juce::uint8) 0x59)), 1));
    // 0.8 above the body's top, at y = 18.2, no shadow may reach.
    EXPECT_TRUE (colourNear (canvas.at (c.x, c.y - bodyRadius - 0.8f), knobBackground)) << "no shadow above";

    // Outlines: the body's in its stroke colour, 0.8 wide; the cap's in the track colour, 0.5 wide
    // (probed at a finer scale, where that thin line still fully covers a pixel).
    EXPECT_TRUE (colourNear (canvas.at (c.x - bodyRadius, c.y), Colors::knobStroke)) << "body outline";
    const auto fine = knob.draw (0.0f, squareArea, sweepStart, -sweepStart, 8.0f);
    EXPECT_TRUE (colourNear (fine.at (c.x + capRadius, c.y), Colors::knobTrack)) << "cap outline";
    EXPECT_TRUE (colourNear (fine.at (c.x + capRadius - 0.6f, c.y), radial (capFrom, capTo, { c.x + capRadius - 0.6f, c.y }, capStops), 3))
        << "just inside the cap outline";

    // Highlight: the top of its curve brightens the body by white at alpha 11.
    const auto highlightTop = c + juce::Point<float> (0.0f, -0.93f * bodyRadius);
    // The expected highlight is knobHighlight composited over the body gradient computed at the
    // same point, within tolerance 3.
    EXPECT_TRUE (colourNear (canvas.at (highlightTop),
                             over (radial (bodyFrom, bodyTo, highlightTop, bodyStops), Colors::knobHighlight), 3));
}

TEST (SoftwareLookAndFeelKnob, NonSquareAreaIsSizedByTheShorterSideAndCentred)
{
    // Landscape gives diameter 80 and centre (90, 60); portrait gives diameter 60 and centre (35,
    // 75). Position 1 with bipolar set lights the arc from 0 to 120 degrees and leaves -120 to 0
    // dark.
    const std::pair<const char*, juce::Rectangle<int>> areas[] {
        { "landscape", { 10, 20, 160, 80 } },
        { "portrait",  { 5, 0, 60, 150 } },
    };

    for (const auto& [name, area] : areas)
    {
        Knob knob (true);
        const auto canvas = knob.draw (1.0f, area);
        const KnobGeometry geometry (area);

        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.pointerMiddle(), 120.0f * degrees)), Colors::teal)) << name << ", pointer";
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), 60.0f * degrees)), Colors::teal)) << name << ", arc";
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), -60.0f * degrees)), Colors::knobTrackDeep)) << name << ", track";
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.tickRadius(), sweepStart)), Colors::tickMark)) << name << ", tick";

        // Nothing beyond the ticks, even along the longer side.
        const auto outside = [&] (juce::Colour colour) { return colour != knobBackground; };
        // Bounds of every pixel that is not the background, shadow and ticks included.
        const auto drawn = canvas.boundsOf (outside);
        // For the landscape area the limit is 0.98 * 80 + 1 = 79.4, far below the 160 width, so
        // nothing spreads along the longer side.
        EXPECT_LE (drawn.getWidth(), 0.98f * geometry.diameter + 1.0f) << name;
        EXPECT_LE (drawn.getHeight(), 0.98f * geometry.diameter + 1.0f) << name;
        EXPECT_NEAR (drawn.getCentreX(), geometry.centre.x, 1.0f) << name;
    }
}

TEST (SoftwareLookAndFeelKnob, AccentColourOfZeroFallsBackToTeal)
{
    const juce::Colour warm { 0xFFE0913E };
    // The zero colour falls back to teal, while 0x00FF0000, transparent but not zero, is used as
    // given.
    const std::tuple<const char*, juce::Colour, juce::Colour, std::optional<juce::Colour>> cases[] {
        // name, the slider's fill colour, what the arc shows, what the pointer shows
        { "zero",   juce::Colour (0x00000000), Colors::teal, Colors::teal },
        { "opaque", warm,                      warm,         warm },
        // Used unchanged: the arc and pointer vanish, but the glow takes its own alpha and shows red.
        { "transparent with colour bits", juce::Colour (0x00FF0000),
          over (Colors::knobTrackDeep, juce::Colour (0x18FF0000)), std::nullopt },
    };
    const KnobGeometry geometry (squareArea);

    for (const auto& [name, accent, arcColour, pointerColour] : cases)
    {
        Knob knob (true, accent);
        const auto canvas = knob.draw (1.0f);
        // Tolerance 1 allows for compositing the red glow over the track's deep core.
        EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.arcRadius(), 60.0f * degrees)), arcColour, 1)) << name << ", arc";
        // When the pointer is expected to be invisible it is not probed.
        if (pointerColour)
            EXPECT_TRUE (colourNear (canvas.at (geometry.at (geometry.pointerMiddle(), 120.0f * degrees)), *pointerColour)) << name << ", pointer";
    }
}

TEST (SoftwareLookAndFeelKnob, IgnoresTheSlidersRotaryAngles)
{
    Knob reference (true);
    // Drawn directly with the default angles sweepStart and -sweepStart, on the default 100 x 100
    // area at scale 4.
    const auto expected = reference.draw (0.8f);

    const std::tuple<const char*, float, float> angles[] {
        { "half circle",        0.0f,                           juce::MathConstants<float>::pi },
        { "framework default",  1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi },
    };

    for (const auto& [name, start, end] : angles)
    {
        // Through the slider's own paint, which hands its rotary parameters to the knob.
        Knob knob (true);
        // A range of 0 to 1 with value 0.8 gives the same proportional position as the reference.
        knob.slider.setRange (0.0, 1.0);
        knob.slider.setValue (0.8, juce::dontSendNotification);
        // Neither angle pair matches the knob's own sweep, so a pixel-identical result shows the
        // look-and-feel draws with its own angles.
        knob.slider.setRotaryParameters (start, end, true);
        knob.slider.setBounds (squareArea);

        // Same size, scale and background as the reference canvas, so the images compare pixel for
        // pixel.
        Canvas canvas (squareArea.getWidth(), squareArea.getHeight(), 4.0f, knobBackground);
        canvas.paint (knob.slider);
        EXPECT_EQ (TestRender::countDifferingPixels (canvas.getImage(), expected.getImage()), 0) << name;
    }
}

TEST (SoftwareLookAndFeelKnob, MissingBipolarPropertyMeansUnipolar)
{
    Knob unipolar (false);
    Knob unset (false);
    // With the property removed, the drawing must match bipolar set to false exactly.
    unset.slider.getProperties().remove ("bipolar");
    Knob fromText (false);
    fromText.slider.getProperties().set ("bipolar", "true");   // the framework's variant rules apply
    Knob bipolar (true);

    EXPECT_EQ (TestRender::countDifferingPixels (unset.draw (0.7f).getImage(), unipolar.draw (0.7f).getImage()), 0);
    EXPECT_EQ (TestRender::countDifferingPixels (fromText.draw (0.7f).getImage(), bipolar.draw (0.7f).getImage()), 0);
    // Bipolar and unipolar differ at 0.7, so the two equalities above could have failed.
    EXPECT_GT (TestRender::countDifferingPixels (bipolar.draw (0.7f).getImage(), unipolar.draw (0.7f).getImage()), 0);
}

//==============================================================================
/** A 120 by 32 text button wearing the look-and-feel. */
struct Button
{
    // Bounds match the 120 x 32 canvas, so painting the button covers it exactly.
    Button()
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setBounds (0, 0, 120, 32);
    }

    // Detaches before the members are destroyed, as Knob does.
    ~Button() { button.setLookAndFeel (nullptr); }

    // Calls drawButtonBackground directly with the given colour and flags; the margin probes
    // expect black wherever nothing is drawn.
    Canvas drawBackground (juce::Colour colour, bool highlighted, bool down)
    {
        Canvas canvas (120, 32);
        canvas.paint ([&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, colour, highlighted, down); });
        return canvas;
    }

    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    juce::TextButton button { "RESET" };
};

TEST (SoftwareLookAndFeelButtons, TextButtonFillAndOutlineFollowTheState)
{
    const auto translucentTeal = Colors::teal.withAlpha ((juce::uint8) 0x26);

    struct Case
    {
        const char* name;
        juce::Colour background;
        bool highlighted, down;
        juce::Colour fill;      // darker: each of r, g, b / 1.15; brighter: 255 - (255 - v) / 1.08; truncated
        juce::Colour outline;
    };

    // Worked for grey 0x80: darker gives 128 / 1.15 = 111.3, truncated to 111 = 0x6F; brighter
    // gives 255 - 127 / 1.08 = 137.4, truncated to 137 = 0x89. Down wins over highlighted, and
    // only the plain state keeps the borderButton outline.
    const Case cases[] {
        { "normal",             Colors::bgInput,            false, false, juce::Colour (0xFF162430), Colors::borderButton },
        { "highlighted",        Colors::bgInput,            true,  false, juce::Colour (0xFF27343F), translucentTeal },
        { "down",               Colors::bgInput,            false, true,  juce::Colour (0xFF131F29), translucentTeal },
        { "down, highlighted",  Colors::bgInput,            true,  true,  juce::Colour (0xFF131F29), translucentTeal },
        { "grey, highlighted",  juce::Colour (0xFF808080),  true,  false, juce::Colour (0xFF898989), translucentTeal },
        { "grey, down",         juce::Colour (0xFF808080),  false, true,  juce::Colour (0xFF6F6F6F), translucentTeal },
    };

    for (const auto& c : cases)
    {
        Button fixture;
        const auto canvas = fixture.drawBackground (c.background, c.highlighted, c.down);

        EXPECT_TRUE (colourNear (canvas.at (60.0f, 16.0f), c.fill)) << c.name << ", fill";
        // The outline straddles the edge of the rectangle reduced by 1: inside over the fill, outside over nothing.
        EXPECT_TRUE (colourNear (canvas.at (60.0f, 1.1f), over (c.fill, c.outline), 1)) << c.name << ", outline inside";
        EXPECT_TRUE (colourNear (canvas.at (60.0f, 0.6f), over (juce::Colours::black, c.outline), 1)) << c.name << ", outline outside";
        // x = 0.25 lies in the one-unit margin; (1.6, 1.6) lies inside the reduced rectangle's box
        // but is cut off by its rounded corner.
        EXPECT_TRUE (colourNear (canvas.at (0.25f, 16.0f), juce::Colours::black)) << c.name << ", margin";
        EXPECT_TRUE (colourNear (canvas.at (1.6f, 1.6f), juce::Colours::black)) << c.name << ", rounded corner";
    }
}

TEST (SoftwareLookAndFeelButtons, TextButtonTextIsCentredInItsStateColour)
{
    const std::tuple<const char*, bool, juce::Colour, juce::Colour> cases[] {
        // name, toggle state, text colour, fill
        { "off", false, Colors::textLabel,          Colors::bgInput },
        { "on",  true,  juce::Colour (0xFF080E14),  Colors::teal },
    };

    for (const auto& [name, on, textColour, fill] : cases)
    {
        Button fixture;
        fixture.button.setToggleState (on, juce::dontSendNotification);
        Canvas canvas (120, 32);
        canvas.paint (fixture.button);

        // An exact colour match picks out only the text's ink, and boundsOf gives the box around
        // it.
        const auto isText = [textColour = textColour] (juce::Colour c) { return c == textColour; };
        const auto text = canvas.boundsOf (isText);
        ASSERT_FALSE (text.isEmpty()) << name;
        EXPECT_NEAR (text.getCentreX(), 60.0f, 1.5f) << name;
        EXPECT_NEAR (text.getCentreY(), 16.0f, 2.0f) << name;
        // The ink height must match the outline height of "RESET" in the button font within 1,
        // which identifies the font.
        EXPECT_NEAR (text.getHeight(), inkHeight (Fonts::button(), "RESET"), 1.0f) << name << ", drawn in the button font";
        // x = 8 lies left of the text, in the fill that goes with the toggle state.
        EXPECT_TRUE (colourNear (canvas.at (8.0f, 16.0f), fill)) << name;
    }

    // The text does not change with hover or press.
    Button fixture;
    Canvas plain (120, 32), pressed (120, 32);
    plain.paint ([&] (juce::Graphics& g) { fixture.lookAndFeel.drawButtonText (g, fixture.button, false, false); });
    pressed.paint ([&] (juce::Graphics& g) { fixture.lookAndFeel.drawButtonText (g, fixture.button, true, true); });
    EXPECT_EQ (TestRender::countDifferingPixels (plain.getImage(), pressed.getImage()), 0);
}

TEST (SoftwareLookAndFeelButtons, FontsIgnoreSizeAndOwnFont)
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    // Fonts are separate objects, so the typeface is compared by pointer, along with height,
    // kerning and style.
    const auto expectFont = [] (const juce::Font& font, const juce::Font& expected, const char* name)
    {
        EXPECT_EQ (font.getTypefacePtr().get(), expected.getTypefacePtr().get()) << name;
        EXPECT_EQ (font.getHeight(), expected.getHeight()) << name;
        EXPECT_EQ (font.getExtraKerningFactor(), expected.getExtraKerningFactor()) << name;
        EXPECT_EQ (font.getStyleFlags(), expected.getStyleFlags()) << name;
    };

    juce::TextButton button ("OK");
    // Whatever height is asked for, the button font comes back unchanged.
    for (const auto height : { 10, 32, 200 })
        expectFont (lookAndFeel.getTextButtonFont (button, height), Fonts::button(), "text button");

    juce::ComboBox combo;
    expectFont (lookAndFeel.getComboBoxFont (combo), Fonts::button(), "combo box");

    juce::Label label ("label", "WIDTH");
    // A large bold italic font is set on the label to show that getLabelFont disregards it.
    label.setFont (juce::Font (40.0f, juce::Font::bold | juce::Font::italic));
    expectFont (lookAndFeel.getLabelFont (label), Fonts::label(), "label with its own font");
}

TEST (SoftwareLookAndFeelButtons, LabelIsDrawnInTheLabelFont)
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    juce::Label label ("label", "WIDTH");
    // Attached so the label's own paint goes through the look-and-feel; it is detached after
    // painting, before the look-and-feel goes out of scope.
    label.setLookAndFeel (&lookAndFeel);
    label.setFont (juce::Font (40.0f, juce::Font::bold));
    label.setBounds (0, 0, 120, 60);

    Canvas canvas (120, 60);
    canvas.paint (label);
    label.setLookAndFeel (nullptr);

    const auto text = canvas.boundsOf ([] (juce::Colour c) { return c == Colors::textLabel; });
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getHeight(), inkHeight (Fonts::label(), "WIDTH"), 1.0f) << "the label font, not the label's own";
}

//==============================================================================
/** An 80 by 28 toggle button wearing the look-and-feel. */
struct Toggle
{
    // Bounds are 80 x 28; the draw canvas adds 4 on each side.
    explicit Toggle (bool on)
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setBounds (0, 0, 80, 28);
        button.setToggleState (on, juce::dontSendNotification);
    }

    ~Toggle() { button.setLookAndFeel (nullptr); }

    /** Draws the button with a margin of 4 all round, for its halo. */
    Canvas draw (bool highlighted = false, bool down = false)
    {
        // 88 x 36 is the button plus a margin of 4 on each side, drawn at scale 4 over a dark grey
        // background.
        Canvas canvas (88, 36, 4.0f, background);
        canvas.paint ([&] (juce::Graphics& g)
        {
            // Shifts drawing so the button's (0, 0) lands at canvas (4, 4), leaving room for the
            // halo at negative button coordinates.
            g.setOrigin (4, 4);
            lookAndFeel.drawToggleButton (g, button, highlighted, down);
        });
        return canvas;
    }

    /** A pixel, at a point in the button's own coordinates. */
    static juce::Colour at (const Canvas& canvas, float x, float y) { return canvas.at (x + 4.0f, y + 4.0f); }

    // The tests compose the expected halo colours over this background.
    const juce::Colour background { 0xFF303030 };
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    juce::ToggleButton button { "ON" };
};

TEST (SoftwareLookAndFeelButtons, ToggleButtonOnIsALitBoxWithAHalo)
{
    const juce::Colour warm { 0xFFE0913E };
    // Unset and zero on colours fall back to teal; a set colour replaces it. It is set under
    // TextButton::buttonOnColourId, and the third case shows that this id is the one read.
    const std::tuple<const char*, std::optional<juce::Colour>, juce::Colour> cases[] {
        // name, the button's own on colour, the accent drawn
        { "look-and-feel's on colour", std::nullopt,           Colors::teal },
        { "zero on colour",            juce::Colour (0x0u),    Colors::teal },
        { "own on colour",             warm,                   warm },
    };

    for (const auto& [name, ownColour, accent] : cases)
    {
        Toggle toggle (true);
        if (ownColour)
            toggle.button.setColour (juce::TextButton::buttonOnColourId, *ownColour);
        const auto canvas = toggle.draw();
        // The halo is the accent at alpha 0x20, composited over whatever lies beneath it.
        const auto halo = accent.withAlpha ((juce::uint8) 0x20);

        // The fill covers the bounds reduced by 1; the halo reaches 2 beyond that, with corners of 7.
        EXPECT_TRUE (colourNear (Toggle::at (canvas, 4.0f, 14.0f), over (accent, halo), 1)) << name << ", fill";
        // In button coordinates the fill runs from 1 to 79 and the halo from -1 to 81, so x = 0.3
        // and -0.7 are halo while -1.3 is beyond it.
        EXPECT_TRUE (colourNear (Toggle::at (canvas, 0.3f, 14.0f), over (toggle.background, halo), 1)) << name << ", halo";
        EXPECT_TRUE (colourNear (Toggle::at (canvas, -0.7f, 14.0f), over (toggle.background, halo), 1)) << name << ", halo's edge";
        EXPECT_TRUE (colourNear (Toggle::at (canvas, 40.0f, -0.7f), over (toggle.background, halo), 1)) << name << ", halo above";
        EXPECT_TRUE (colourNear (Toggle::at (canvas, -1.3f, 14.0f), toggle.background)) << name << ", beyond the halo";
        EXPECT_TRUE (colourNear (Toggle::at (canvas, -0.7f, -0.7f), toggle.background)) << name << ", halo's rounded corner";
        // Any pixel of exactly this dark colour, anywhere on the canvas, is counted as text.
        EXPECT_GT (canvas.count ({ 0.0f, 0.0f, 88.0f, 36.0f }, [] (juce::Colour c) { return c == juce::Colour (0xFF080E14); }), 0)
            << name << ", dark text";
    }
}

TEST (SoftwareLookAndFeelButtons, ToggleButtonOffIsOnlyAnOutline)
{
    Toggle toggle (false);
    const auto canvas = toggle.draw();

    EXPECT_TRUE (colourNear (Toggle::at (canvas, 4.0f, 14.0f), toggle.background)) << "transparent fill";
    // 1.1 lies on the outline drawn just inside the bounds, on both the left and the top edge.
    EXPECT_TRUE (colourNear (Toggle::at (canvas, 1.1f, 14.0f), Colors::borderButton)) << "outline";
    EXPECT_TRUE (colourNear (Toggle::at (canvas, 40.0f, 1.1f), Colors::borderButton)) << "outline";
    EXPECT_TRUE (colourNear (Toggle::at (canvas, 0.3f, 14.0f), toggle.background)) << "no halo";
    EXPECT_TRUE (colourNear (Toggle::at (canvas, -0.7f, 14.0f), toggle.background)) << "no halo";

    const auto text = canvas.boundsOf ([] (juce::Colour c) { return c == Colors::textLabel; });
    ASSERT_FALSE (text.isEmpty());
    // Canvas coordinates: the button's centre (40, 14) plus the margin of 4.
    EXPECT_NEAR (text.getCentreX(), 4.0f + 40.0f, 1.5f);
    EXPECT_NEAR (text.getCentreY(), 4.0f + 14.0f, 2.0f);
}

TEST (SoftwareLookAndFeelButtons, ToggleButtonIgnoresHoverAndPress)
{
    for (const auto on : { false, true })
    {
        Toggle toggle (on);
        const auto plain = toggle.draw();
        // For both states, every combination of flags must render pixel-identical to the plain
        // draw.
        for (const auto& [highlighted, down] : { std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
            EXPECT_EQ (TestRender::countDifferingPixels (toggle.draw (highlighted, down).getImage(), plain.getImage()), 0)
                << (on ? "on" : "off") << ", highlighted " << highlighted << ", down " << down;
    }
}

//==============================================================================
TEST (SoftwareLookAndFeelMenus, PopupMenuBackgroundIsARoundedCard)
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    Canvas canvas (160, 100);
    // Drawn directly over the canvas's black, so the rounded corner leaves black at (0.3, 0.3).
    canvas.paint ([&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 160, 100); });

    EXPECT_TRUE (colourNear (canvas.at (80.0f, 50.0f), Colors::bgShellTop)) << "fill";
    EXPECT_TRUE (colourNear (canvas.at (80.0f, 0.5f), Colors::borderShell)) << "top outline";
    EXPECT_TRUE (colourNear (canvas.at (159.5f, 50.0f), Colors::borderShell)) << "right outline";
    EXPECT_TRUE (colourNear (canvas.at (0.3f, 0.3f), juce::Colours::black)) << "rounded corner";
}

// The flags passed to drawPopupMenuItem; name only labels failures.
struct MenuItem
{
    const char* name;
    bool active, highlighted, ticked;
};

// Draws a non-separator item that also carries a shortcut, a sub-menu flag and a magenta custom
// text colour, none of which the tests expect to see drawn.
Canvas drawMenuItem (const MenuItem& item, const juce::String& text = "Reset Width")
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    // Must stay alive during the paint, since only its address is passed.
    const juce::Colour customText { 0xFFFF00FF };
    Canvas canvas (200, 28);
    canvas.paint ([&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 28 }, false, item.active, item.highlighted, item.ticked,
                                       true, text, "Ctrl+R", nullptr, &customText);
    });
    return canvas;
}

TEST (SoftwareLookAndFeelMenus, PopupMenuItemStates)
{
    const MenuItem items[] {
        { "plain",               true,  false, false },
        { "highlighted",         true,  true,  false },
        { "inactive",            false, false, false },
        { "highlighted, ticked", true,  true,  true },
        { "ticked",              true,  false, true },
    };

    for (const auto& item : items)
    {
        const auto canvas = drawMenuItem (item);
        // An item that is not highlighted leaves the canvas black.
        const auto fill = item.highlighted ? Colors::bgInput : juce::Colours::black;
        const auto textColour = item.active ? Colors::textValue : Colors::textMuted;
        const auto isText = [textColour] (juce::Colour c) { return c == textColour; };
        const auto isTeal = [] (juce::Colour c) { return c == Colors::teal; };

        // The item's area reduced by 4 is the highlight; the margin stays empty.
        EXPECT_TRUE (colourNear (canvas.at (150.0f, 5.0f), fill)) << item.name << ", highlight";
        EXPECT_TRUE (colourNear (canvas.at (150.0f, 2.0f), juce::Colours::black)) << item.name << ", margin";

        // Text starts 8 past the highlight's left edge, centred vertically; shortcut, sub-menu arrow
        // and custom colour are not drawn.
        const auto text = canvas.boundsOf (isText);
        ASSERT_FALSE (text.isEmpty()) << item.name;
        // Text starts at 4 + 8 = 12, within 1.5.
        EXPECT_NEAR (text.getX(), 12.0f, 1.5f) << item.name;
        EXPECT_NEAR (text.getCentreY(), 14.0f, 2.0f) << item.name;
        EXPECT_LT (text.getRight(), 120.0f) << item.name;
        EXPECT_EQ (canvas.count ({ 0.0f, 0.0f, 200.0f, 28.0f }, [] (juce::Colour c) { return c == juce::Colour (0xFFFF00FF); }), 0) << item.name;

        // A tick mark, if any, sits in the rightmost 20 of the highlight, in teal.
        const auto tealInTickArea = canvas.count ({ 176.0f, 4.0f, 20.0f, 20.0f }, isTeal);
        const auto tealElsewhere = canvas.count ({ 0.0f, 0.0f, 176.0f, 28.0f }, isTeal);
        if (item.ticked)
            EXPECT_GT (tealInTickArea, 0) << item.name;
        else
            EXPECT_EQ (tealInTickArea, 0) << item.name;
        EXPECT_EQ (tealElsewhere, 0) << item.name;
    }
}

TEST (SoftwareLookAndFeelMenus, PopupSeparatorIsAOnePixelLine)
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    const std::pair<const char*, juce::Rectangle<int>> areas[] {
        { "wide",   { 0, 10, 200, 9 } },
        { "narrow", { 30, 4, 10, 9 } },   // narrower than its insets: nothing drawn
    };

    for (const auto& [name, area] : areas)
    {
        Canvas canvas (200, 28);
        canvas.paint ([&, area = area] (juce::Graphics& g)
        {
            // Highlight and tick flags do not apply to separators.
            lookAndFeel.drawPopupMenuItem (g, area, true, true, true, true, false, "ignored", {}, nullptr, nullptr);
        });

        // The line is inset 8 at each end: wide gives 200 - 16 = 184, and narrow gives 10 - 16 =
        // -6, clamped to 0.
        const auto lineWidth = juce::jmax (area.getWidth() - 16, 0);
        const auto drawn = [] (juce::Colour c) { return c != juce::Colours::black; };
        // Exactly lineWidth * 16 pixels may differ from black: a line one unit tall and lineWidth
        // long, and nothing else, so the narrow area must draw nothing.
        EXPECT_EQ (canvas.count ({ 0.0f, 0.0f, 200.0f, 28.0f }, drawn), lineWidth * 16) << name;

        if (lineWidth > 0)
        {
            EXPECT_TRUE (colourNear (canvas.at ((float) area.getCentreX(), (float) area.getY() + 0.5f), Colors::dividerInner)) << name;
            // For the wide area the line starts at (8, 10) and measures 184 by 1.
            EXPECT_EQ (canvas.boundsOf (drawn), juce::Rectangle<float> ((float) area.getX() + 8.0f, (float) area.getY(), (float) lineWidth, 1.0f)) << name;
        }
    }
}

TEST (SoftwareLookAndFeelMenus, ComboBoxHasADownwardArrowAndNoPressedState)
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    juce::ComboBox combo;
    combo.setBounds (0, 0, 150, 28);

    const auto draw = [&] (bool down)
    {
        Canvas canvas (150, 28);
        // The arrow button spans x 120 to 150 over the full height, so its centre is (135, 14).
        canvas.paint ([&] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 150, 28, down, 120, 0, 30, 28, combo); });
        return canvas;
    };
    const auto canvas = draw (false);

    // Between its top at 12.4 and its tip at 16.4 the arrow narrows from 8 wide to a point. At y =
    // 16.0 it is about 0.8 wide, so x = 133 lies outside it; at y = 12.6 it is 7.6 wide, starting
    // at 131.2, so x = 130.5 lies outside too.
    const std::tuple<const char*, float, float, juce::Colour> probes[] {
        { "fill",                     60.0f,  14.0f, Colors::bgInput },
        { "top outline",              60.0f,  0.5f,  Colors::borderButton },
        { "bottom outline",           60.0f,  27.5f, Colors::borderButton },
        { "rounded corner",           0.3f,   0.3f,  juce::Colours::black },
        // The arrow, centred on (135, 14): 8 wide at y = 12.4, its tip at (135, 16.4).
        { "arrow middle",             135.0f, 13.7f, Colors::teal },
        { "arrow's wide top",         133.0f, 12.8f, Colors::teal },
        { "beside the arrow's tip",   133.0f, 16.0f, Colors::bgInput },
        { "above the arrow",          135.0f, 12.0f, Colors::bgInput },
        { "below the arrow's tip",    135.0f, 16.8f, Colors::bgInput },
        { "left of the arrow",        130.5f, 12.6f, Colors::bgInput },
    };

    for (const auto& [name, x, y, expected] : probes)
        EXPECT_TRUE (colourNear (canvas.at (x, y), expected)) << name;

    // The pressed draw must match the unpressed one pixel for pixel.
    EXPECT_EQ (TestRender::countDifferingPixels (draw (true).getImage(), canvas.getImage()), 0) << "pressed";
}

//==============================================================================
TEST (SoftwareLookAndFeelSliders, LinearSliderOrientationFollowsTheStyle)
{
    TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
    // A default slider only supplies colours; style and positions are passed to drawLinearSlider
    // directly.
    juce::Slider slider;

    const std::pair<juce::Slider::SliderStyle, bool> styles[] {
        { juce::Slider::LinearHorizontal,    false },
        { juce::Slider::LinearBar,           false },
        { juce::Slider::TwoValueHorizontal,  false },
        { juce::Slider::LinearVertical,      true },
        { juce::Slider::LinearBarVertical,   true },
    };

    for (const auto& [style, vertical] : styles)
    {
        // The same 200-long slider along its axis, thumb 60 from the start of the area.
        const auto w = vertical ? 30 : 200, h = vertical ? 200 : 30;
        Canvas canvas (w, h);
        canvas.paint ([&, style = style] (juce::Graphics& g) { lookAndFeel.drawLinearSlider (g, 0, 0, w, h, 60.0f, 0.0f, 200.0f, style, slider); });

        const auto along = [vertical = vertical] (float a, float across) { return vertical ? juce::Point<float> (across, a) : juce::Point<float> (a, across); };
        // Horizontal values fill 0 to 60, so 30 is lit and 150 empty; vertical values fill from
        // 200 up to the thumb at 60, so 150 is lit and 30 empty.
        const auto valueSide = vertical ? 150.0f : 30.0f;   // vertical values grow from the bottom
        const auto emptySide = vertical ? 30.0f : 150.0f;
        const auto name = juce::String ("style ") + juce::String ((int) style);

        EXPECT_TRUE (colourNear (canvas.at (along (valueSide, 15.0f)), Colors::teal)) << name << ", value part";
        EXPECT_TRUE (colourNear (canvas.at (along (emptySide, 15.0f)), Colors::knobTrack)) << name << ", track";
        // 195 lies inside the area but past the track's end, so the track stops short of the
        // area's ends.
        EXPECT_TRUE (colourNear (canvas.at (along (195.0f, 15.0f)), juce::Colours::black)) << name << ", inset end";
        // Probes 6.5 either side of the thumb's centre hit its ring, while 3 from the centre shows
        // the black canvas, so the thumb is hollow.
        EXPECT_TRUE (colourNear (canvas.at (along (60.0f, 15.0f - 6.5f)), Colors::textValue)) << name << ", thumb ring";
        EXPECT_TRUE (colourNear (canvas.at (along (60.0f, 15.0f + 6.5f)), Colors::textValue)) << name << ", thumb ring";
        EXPECT_TRUE (colourNear (canvas.at (along (60.0f, 15.0f - 3.0f)), juce::Colours::black)) << name << ", inside the thumb";
    }
}

//==============================================================================
TEST (SoftwareLookAndFeelRenders, WritesPicturesOfEveryControl)
{
    const auto scale = 2.0f;
    const auto backdrop = Colors::bgShellMid;
    juce::StringArray written;

    for (const auto bipolar : { true, false })
        for (const auto position : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            Knob knob (bipolar);
            Canvas canvas (120, 120, scale, backdrop);
            canvas.paint ([&] (juce::Graphics& g)
            {
                // The angles 0 and 1 have no effect, since the look-and-feel ignores the angles it
                // is given, as IgnoresTheSlidersRotaryAngles shows.
                knob.lookAndFeel.drawRotarySlider (g, 0, 0, 120, 120, position, 0.0f, 1.0f, knob.slider);
            });
            // Names take the form knob-bipolar-0.25, with the position written to two decimals.
            const auto name = juce::String ("knob-") + (bipolar ? "bipolar-" : "unipolar-") + juce::String (position, 2);
            canvas.save (name);
            written.add (name);
        }

    {
        Button fixture;
        // Five rows 39 apart from y = 4, each 32 high: the last ends at 4 + 4 * 39 + 32 = 192,
        // inside the height of 200.
        Canvas canvas (130, 4 * 40 + 40, scale, backdrop);
        const std::tuple<bool, bool, bool> states[] { { false, false, false }, { true, false, false },
                                                      { false, true, false }, { true, true, false }, { false, false, true } };
        canvas.paint ([&] (juce::Graphics& g)
        {
            auto y = 4;
            for (const auto& [highlighted, down, on] : states)
            {
                // The toggle state decides the text colour drawButtonText uses; the background
                // colour passed below follows it too.
                fixture.button.setToggleState (on, juce::dontSendNotification);
                // Saving the state undoes each row's setOrigin before the next row, so the offsets
                // do not add up.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (5, y);
                fixture.lookAndFeel.drawButtonBackground (g, fixture.button, on ? Colors::teal : Colors::bgInput, highlighted, down);
                fixture.lookAndFeel.drawButtonText (g, fixture.button, highlighted, down);
                y += 39;
            }
        });
        canvas.save ("text-buttons");
        written.add ("text-buttons");
    }

    for (const auto on : { false, true })
    {
        Toggle toggle (on);
        Canvas canvas (90, 38, scale, backdrop);
        canvas.paint ([&] (juce::Graphics& g)
        {
            g.setOrigin (5, 5);
            toggle.lookAndFeel.drawToggleButton (g, toggle.button, false, false);
        });
        const auto name = juce::String ("toggle-") + (on ? "on" : "off");
        canvas.save (name);
        written.add (name);
    }

    {
        TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
        Canvas canvas (200, 140, scale, backdrop);
        canvas.paint ([&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuBackground (g, 200, 140);
            lookAndFeel.drawPopupMenuItem (g, { 0, 4, 200, 28 }, false, true, false, false, false, "Reset Width", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem (g, { 0, 32, 200, 28 }, false, true, true, true, false, "Highlighted, ticked", {}, nullptr, nullptr);
            // A separator row 10 high between the items; the separator test shows the flags and
            // text do not apply to it.
            lookAndFeel.drawPopupMenuItem (g, { 0, 60, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem (g, { 0, 70, 200, 28 }, false, false, false, false, false, "Inactive", {}, nullptr, nullptr);
            lookAndFeel.drawPopupMenuItem (g, { 0, 98, 200, 28 }, false, true, false, true, false, "Ticked", {}, nullptr, nullptr);
        });
        canvas.save ("popup-menu");
        written.add ("popup-menu");
    }

    {
        TarnwickAudio::SoftwareLookAndFeel lookAndFeel;
        juce::ComboBox combo;
        // The combo box is painted through its own paintEntireComponent, so the look-and-feel is
        // attached for the paint and detached before it goes out of scope.
        combo.setLookAndFeel (&lookAndFeel);
        combo.addItem ("Stereo", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        combo.setBounds (0, 0, 150, 28);
        Canvas canvas (160, 38, scale, backdrop);
        canvas.paint ([&] (juce::Graphics& g)
        {
            g.setOrigin (5, 5);
            combo.paintEntireComponent (g, true);
        });
        combo.setLookAndFeel (nullptr);
        canvas.save ("combo-box");
        written.add ("combo-box");
    }

    // File::getSize returns 0 for a missing file, so each name must have produced a non-empty PNG
    // in the render directory.
    for (const auto& name : written)
        EXPECT_GT (TestRender::renderDirectory().getChildFile (name + ".png").getSize(), 0) << name;
}
}
