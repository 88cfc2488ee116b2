/*
 * Draws the LED-style toggle from the button's own state; hover only brightens it, through the
 * glow's alpha or the ring's colour.
 */
#include "SectionToggle.h"

#include "Colors.h"

namespace TarnwickAudio
{
SectionToggle::SectionToggle (juce::Colour accentColourToUse)
    : juce::Button ("SectionToggle"),
      accentColour (accentColourToUse)
{
    setClickingTogglesState (true);
}

SectionToggle::~SectionToggle() = default;

//==============================================================================
void SectionToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto centre = juce::Point<float> (w / 2.0f, h / 2.0f);
    // The radius leaves a one-pixel margin: a 20-by-16 button gives r = 7, so the glow spans 14
    // pixels inside the 16.
    const auto r = (juce::jmin (w, h) - 2.0f) / 2.0f;

    const auto circle = [centre] (float radius)
    {
        return juce::Rectangle<float> (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    };

    // The framework reports a held-down button as highlighted too, so pressed looks like hovered.
    if (getToggleState())
    {
        g.setColour (accentColour.withAlpha ((juce::uint8) (shouldDrawButtonAsHighlighted ? 0x4C : 0x2E)));
        g.fillEllipse (circle (r));

        g.setColour (accentColour);
        g.fillEllipse (circle (0.58f * r));
    }
    else
    {
        g.setColour (shouldDrawButtonAsHighlighted ? Colors::textLabel : Colors::textMuted);
        // The off ring is stroked, not filled, at 0.7 of the radius, so it reads smaller and
        // hollow next to the lit glow.
        g.drawEllipse (circle (0.7f * r), 1.4f);
    }
}
}
