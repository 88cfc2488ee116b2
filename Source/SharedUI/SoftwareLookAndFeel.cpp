/*
 * Gives the plug-in's widgets a house style. The constructor sets default colours for the standard
 * widgets, and the overrides draw buttons, toggles, popup menus, combo boxes and sliders with the
 * shared Colors and Fonts. Text buttons, toggles and combo boxes take the button style, and labels
 * always take the label style. The rotary knob draws its own fixed sweep from the slider's
 * proportional position, its accent colour and a `bipolar` property, so one knob serves both
 * centre-zero and one-sided parameters.
 */
#include "SoftwareLookAndFeel.h"

#include "Colors.h"
#include "Fonts.h"

namespace TarnwickAudio
{
namespace
{
    constexpr float buttonCorner = 5.0f;

    // The knob's fixed sweep, -2pi/3 to +2pi/3, as the 32-bit floats it is drawn with.
    constexpr float knobStartAngle = -2.0943952f;
    constexpr float knobEndAngle   =  2.0943952f;
    // Equal to knobEndAngle minus knobStartAngle, so a position of 0 lands on the start and 1 on
    // the end.
    constexpr float knobSweep      =  4.1887903f;

    // Text drawn on an "on" button or toggle: the deepest background tone.
    const juce::Colour onTextColour { 0xFF080E14 };

    /** An accent colour left at exactly zero means "not set": fall back to the house teal. */
    juce::Colour accentOrTeal (juce::Colour accent)
    {
        // ARGB 0 is fully transparent black; any other colour, even a transparent one with colour
        // bits set, is kept.
        return accent.getARGB() == 0 ? Colors::teal : accent;
    }

    /** The point at a knob angle (clockwise from 12 o'clock) and radius around a centre. */
    juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
    {
        // Subtracting half pi turns 0 into straight up: angle 0 gives (cx, cy - radius), since
        // screen y grows downward, and positive angles run clockwise, the same convention
        // addCentredArc uses.
        const auto a = angle - juce::MathConstants<float>::halfPi;
        return { cx + radius * std::cos (a), cy + radius * std::sin (a) };
    }
}

//==============================================================================
SoftwareLookAndFeel::SoftwareLookAndFeel()
{
    // These are defaults for every component using this look; a component's own setColour still
    // takes precedence when findColour looks it up.
    setColour (juce::Slider::textBoxTextColourId,                Colors::textValue);
    setColour (juce::Slider::textBoxOutlineColourId,             juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId,          juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId,                        Colors::textLabel);
    setColour (juce::ComboBox::backgroundColourId,               Colors::bgInput);
    setColour (juce::ComboBox::textColourId,                     Colors::textValue);
    setColour (juce::ComboBox::outlineColourId,                  Colors::borderButton);
    setColour (juce::ComboBox::arrowColourId,                    Colors::teal);
    setColour (juce::TextButton::buttonColourId,                 Colors::bgInput);
    setColour (juce::TextButton::textColourOffId,                Colors::textLabel);
    setColour (juce::TextButton::buttonOnColourId,               Colors::teal);
    setColour (juce::TextButton::textColourOnId,                 onTextColour);
    setColour (juce::ToggleButton::textColourId,                 Colors::textLabel);
    setColour (juce::ToggleButton::tickColourId,                 Colors::teal);
    setColour (juce::PopupMenu::backgroundColourId,              Colors::bgShellTop);
    setColour (juce::PopupMenu::textColourId,                    Colors::textValue);
    setColour (juce::PopupMenu::highlightedBackgroundColourId,   Colors::bgInput);
    setColour (juce::PopupMenu::highlightedTextColourId,         Colors::textTitle);
}

SoftwareLookAndFeel::~SoftwareLookAndFeel() = default;

//==============================================================================
void SoftwareLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& backgroundColour,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Inset by one pixel so the one-pixel border stays inside the button's bounds.
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);

    // Pressed wins over hover.
    const auto fill = shouldDrawButtonAsDown        ? backgroundColour.darker (0.15f)
                    : shouldDrawButtonAsHighlighted ? backgroundColour.brighter (0.08f)
                                                    : backgroundColour;
    g.setColour (fill);
    g.fillRoundedRectangle (r, buttonCorner);

    const auto active = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown;
    // Hover or press swaps the grey border for a faint teal one.
    g.setColour (active ? Colors::teal.withAlpha ((juce::uint8) 0x26) : Colors::borderButton);
    g.drawRoundedRectangle (r, buttonCorner, 1.0f);
}

juce::Font SoftwareLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The suggested height is ignored; every text button gets the same style.
    return Fonts::button();
}

void SoftwareLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (Fonts::button());
    // The text colour follows only the toggle state: hover and press leave it unchanged.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    // Drawn over the full bounds, not the one-pixel inset background, and shortened with an
    // ellipsis when too long.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void SoftwareLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The whole button is one rounded box; there is no tick box.
    const auto accent = accentOrTeal (button.findColour (juce::TextButton::buttonOnColourId));
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);

    // The lit fill borrows the TextButton on-colour ID, looked up through the button, so a toggle
    // given that colour lights in it; transparent black falls back to teal.
    if (button.getToggleState())
    {
        g.setColour (accent);
        g.fillRoundedRectangle (r, buttonCorner);
        // A faint halo, drawn over the fill, so the lit box seems to glow.
        g.setColour (accent.withAlpha ((juce::uint8) 0x20));
        // Expanded by two pixels with a corner of 7, two more than buttonCorner, so the halo's
        // edge runs parallel to the box's.
        g.fillRoundedRectangle (r.expanded (2.0f), 7.0f);
        // Each branch leaves the text colour set for the shared drawText at the end.
        g.setColour (onTextColour);
    }
    else
    {
        g.setColour (juce::Colours::transparentBlack);
        g.fillRoundedRectangle (r, buttonCorner);
        g.setColour (Colors::borderButton);
        g.drawRoundedRectangle (r, buttonCorner, 1.0f);
        g.setColour (Colors::textLabel);
    }

    g.setFont (Fonts::button());
    g.drawText (button.getButtonText(), r, juce::Justification::centred, true);
}

//==============================================================================
void SoftwareLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (Colors::bgShellTop);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
    g.setColour (Colors::borderShell);
    // The outline is inset half a pixel and made one pixel narrower, so the one-pixel line lands
    // on whole pixels inside the menu.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}

void SoftwareLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                             bool, const juce::String& text, const juce::String&,
                                             const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (Colors::dividerInner);
        // A one-pixel rule inset 8 pixels from each side; jmax keeps the width at zero for items
        // narrower than 16 pixels.
        g.fillRect (area.getX() + 8, area.getY(), juce::jmax (area.getWidth() - 16, 0), 1);
        return;
    }

    const auto r = area.reduced (4);

    if (isHighlighted)
    {
        g.setColour (Colors::bgInput);
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
    }

    // Disabled items use the muted tone; the shortcut text, icon and text colour passed in are not
    // drawn.
    g.setColour (isActive ? Colors::textValue : Colors::textMuted);
    g.setFont (Fonts::button());
    const juce::Rectangle<int> textArea (r.getX() + 8, r.getY(), juce::jmax (r.getWidth() - 16, 0), r.getHeight());
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (isTicked)
    {
        // A strip up to 20 pixels wide at the item's right edge, drawn over the text area without
        // an ellipsis so the mark is never shortened.
        const auto tickWidth = juce::jmin (r.getWidth(), 20);
        g.setColour (Colors::teal);
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2713),
                    juce::Rectangle<int> (r.getRight() - tickWidth, r.getY(), tickWidth, r.getHeight()),
                    juce::Justification::centred, false);
    }
}

//==============================================================================
void SoftwareLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                        int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&)
{
    g.setColour (Colors::bgInput);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);

    g.setColour (Colors::borderButton);
    // A half-pixel inset as for the popup border; jmax avoids a negative size on a zero-sized box.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 5.0f, 1.0f);

    // An 8-by-4 downward triangle centred in the arrow button's area.
    const auto ax = (float) buttonX + (float) buttonW * 0.5f;
    const auto ay = (float) buttonY + (float) buttonH * 0.5f;
    juce::Path arrow;
    // Example: an arrow area of 20 by 20 at (80, 0) gives a centre of (90, 10) and points (86,
    // 8.4), (94, 8.4) and (90, 12.4).
    arrow.addTriangle (ax - 4.0f, ay - 1.6f, ax + 4.0f, ay - 1.6f, ax, ay + 2.4f);
    g.setColour (Colors::teal);
    g.fillPath (arrow);
}

juce::Font SoftwareLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::button();
}

// Every label drawn through this class uses the label style, whatever font it carries itself.
juce::Font SoftwareLookAndFeel::getLabelFont (juce::Label&)
{
    return Fonts::label();
}

//==============================================================================
void SoftwareLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float, float,
                                            juce::Slider::SliderStyle style, juce::Slider&)
{
    constexpr float inset = 7.0f;
    constexpr float trackThickness = 3.0f;
    constexpr float thumbDiameter = 14.0f;

    const auto left = (float) x, top = (float) y, w = (float) width, h = (float) height;
    // Any style but these two, TwoValueVertical included, is laid out horizontally.
    const auto vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;

    // The framework already maps larger values higher up on vertical sliders, so the value
    // part runs from the thumb down to the bottom end.
    const auto cross = vertical ? left + w * 0.5f : top + h * 0.5f;
    // The track is inset 7 pixels from both ends; a horizontal slider at x 0, 200 wide and 20
    // high, runs from (7, 10) to (193, 10).
    const auto trackStart = vertical ? juce::Point<float> (cross, top + inset)     : juce::Point<float> (left + inset, cross);
    const auto trackEnd   = vertical ? juce::Point<float> (cross, top + h - inset) : juce::Point<float> (left + w - inset, cross);
    // sliderPos is already a pixel position along the slider's axis, so it serves directly as the
    // thumb's coordinate.
    const auto thumb      = vertical ? juce::Point<float> (cross, sliderPos)       : juce::Point<float> (sliderPos, cross);
    const auto valueFrom  = vertical ? thumb : trackStart;
    // Horizontally, the teal part runs from the left end to the thumb; the min and max positions
    // passed in are not used.
    const auto valueTo    = vertical ? trackEnd : thumb;

    g.setColour (Colors::knobTrack);
    g.drawLine ({ trackStart, trackEnd }, trackThickness);

    g.setColour (Colors::teal);
    g.drawLine ({ valueFrom, valueTo }, trackThickness);

    g.setColour (Colors::textValue);
    // The thumb is a ring, stroked 2 pixels wide, over both track lines.
    g.drawEllipse (juce::Rectangle<float> (thumbDiameter, thumbDiameter).withCentre (thumb), 2.0f);
}

//==============================================================================
void SoftwareLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float, float, juce::Slider& slider)
{
    // The knob keeps its own sweep; the slider's rotary angles only steer mouse dragging.
    const auto diameter = (float) juce::jmin (width, height);
    // Everything scales with the smaller side: a 60-pixel knob puts the ticks at radius 27.6 to
    // 29.4, the track at 24.6, the body at 18.6 and the cap at 14.4.
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    const auto accent = accentOrTeal (slider.findColour (juce::Slider::rotarySliderFillColourId));
    // A slider without a `bipolar` property counts as one-sided.
    const auto bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);

    const auto arcStroke = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };
    const auto arc = [cx, cy] (float radius, float from, float to)
    {
        juce::Path p;
        // Angles are clockwise from 12 o'clock, so the arc shares its angles with pointOnCircle
        // and the tick marks.
        p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        return p;
    };

    // Ticks at both ends, and at the top when the knob counts from the centre.
    {
        g.setColour (Colors::tickMark);
        const auto drawTick = [&] (float angle)
        {
            g.drawLine ({ pointOnCircle (cx, cy, 0.46f * diameter, angle),
                          pointOnCircle (cx, cy, 0.49f * diameter, angle) }, 0.8f);
        };
        drawTick (knobStartAngle);
        drawTick (knobEndAngle);
        if (bipolar)
            drawTick (0.0f);
    }

    // Track: a broad dark groove with a deeper core.
    const auto trackRadius = 0.41f * diameter;
    {
        const auto track = arc (trackRadius, knobStartAngle, knobEndAngle);
        g.setColour (Colors::knobTrack);
        g.strokePath (track, arcStroke (3.5f));
        g.setColour (Colors::knobTrackDeep);
        g.strokePath (track, arcStroke (1.5f));
    }

    // Value arc: from the top when bipolar, from the start of the sweep otherwise. Near-empty
    // arcs are skipped, as their round caps would still leave a dot.
    const auto angle = knobStartAngle + sliderPosProportional * knobSweep;
    {
        // Position 0.5 gives an angle of about 0, the top; 0.75 gives about 1.047, so a bipolar
        // arc runs from 0 to 1.047 and a one-sided one from -2.094. An arc shorter than 0.02
        // radians either way is not drawn.
        const auto hasArc = bipolar ? std::abs (angle) > 0.02f
                                    : std::abs (angle - knobStartAngle) > 0.02f;
        if (hasArc)
        {
            // jmin and jmax order the two ends, so a value left of centre draws from the pointer
            // up to the top.
            const auto value = bipolar ? arc (trackRadius, juce::jmin (angle, 0.0f), juce::jmax (angle, 0.0f))
                                       : arc (trackRadius, knobStartAngle, angle);
            g.setColour (accent.withAlpha ((juce::uint8) 0x18));
            g.strokePath (value, arcStroke (5.5f));
            g.setColour (accent);
            g.strokePath (value, arcStroke (2.5f));
        }
    }

    // Body with a drop shadow one pixel below it.
    const auto bodyRadius = 0.31f * diameter;
    {
        const auto body = juce::Rectangle<float> (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
        // The shadow is the body shape moved one pixel down and drawn first, so only its lower
        // edge shows.
        g.fillEllipse (body.translated (0.0f, 1.0f));

        // A radial gradient whose light centre sits up and left of the knob's centre and reaches
        // its dark colour toward the lower right, with a mid tone at 0.6 of the way.
        juce::ColourGradient shade (Colors::knobBodyLight, cx - 0.16f * bodyRadius, cy - 0.30f * bodyRadius,
                                    Colors::knobBodyDark,  cx + 0.5f * bodyRadius,  cy + 0.5f * bodyRadius, true);
        shade.addColour (0.6, Colors::knobBodyMid);
        g.setGradientFill (shade);
        g.fillEllipse (body);
        g.setColour (Colors::knobStroke);
        g.drawEllipse (body, 0.8f);
    }

    // Inner cap.
    {
        const auto capRadius = 0.24f * diameter;
        const auto cap = juce::Rectangle<float> (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);
        g.setGradientFill (juce::ColourGradient (Colors::knobInnerLight, cx - 0.12f * capRadius, cy - 0.24f * capRadius,
                                                 Colors::knobInnerDark,  cx + 0.5f * capRadius,  cy + 0.5f * capRadius, true));
        g.fillEllipse (cap);
        g.setColour (Colors::knobTrack);
        g.drawEllipse (cap, 0.5f);
    }

    // A faint rim light across the top of the body.
    {
        juce::Path highlight;
        highlight.startNewSubPath (cx - 0.55f * bodyRadius, cy - 0.78f * bodyRadius);
        // The control point pulls the curve up: its midpoint lands 0.93 of the body radius above
        // the centre, higher than the ends at 0.78.
        highlight.quadraticTo (cx, cy - 1.08f * bodyRadius, cx + 0.55f * bodyRadius, cy - 0.78f * bodyRadius);
        g.setColour (Colors::knobHighlight);
        g.strokePath (highlight, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // Pointer.
    g.setColour (accent);
    // Runs along the value angle from 0.1 of the diameter out to 2.5 pixels inside the body's
    // edge, which is 6 to 16.1 on a 60-pixel knob.
    g.drawLine ({ pointOnCircle (cx, cy, 0.1f * diameter, angle),
                  pointOnCircle (cx, cy, bodyRadius - 2.5f, angle) }, 2.0f);
}
}
