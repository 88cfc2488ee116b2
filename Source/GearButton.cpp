#include "GearButton.h"

#include "SharedUI/Colors.h"

GearButton::GearButton() = default;

GearButton::~GearButton() = default;

//==============================================================================
void GearButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void GearButton::mouseExit (const juce::MouseEvent&)  { repaint(); }

void GearButton::mouseDown (const juce::MouseEvent&)
{
    // Acts on the press, whatever the button; release and drag do nothing.
    if (onClick != nullptr)
        onClick();
}

void GearButton::paint (juce::Graphics& g)
{
    // Only the gear itself counts as hovered, not any child.
    drawGear (g, (float) getWidth(), (float) getHeight(), isMouseOver (false));
}

//==============================================================================
juce::Path GearButton::createGearPath (float width, float height)
{
    constexpr auto numTeeth = 8;
    constexpr auto step = juce::MathConstants<float>::twoPi / (float) numTeeth;
    constexpr auto halfTooth = 0.28f * step;

    const auto s = juce::jmin (width, height);
    const auto cx = width / 2.0f;
    const auto cy = height / 2.0f;
    const auto tipRadius = 0.44f * s;
    const auto rootRadius = 0.28f * s;

    const auto pointAt = [cx, cy] (float radius, float angle)
    {
        return juce::Point<float> (cx + radius * std::cos (angle), cy + radius * std::sin (angle));
    };

    juce::Path path;

    for (int i = 0; i < numTeeth; ++i)
    {
        const auto a = (float) i * step;
        const auto a0 = a - halfTooth;
        const auto a1 = a + halfTooth;
        const auto a2 = a + step - halfTooth;

        // Tip: an arc as four chords; the gear's very first point starts the outline.
        for (int j = 0; j <= 4; ++j)
        {
            const auto p = pointAt (tipRadius, a0 + (a1 - a0) * (float) j / 4.0f);

            if (i == 0 && j == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }

        path.lineTo (pointAt (rootRadius, a1));

        for (int k = 1; k <= 4; ++k)
            path.lineTo (pointAt (rootRadius, a1 + (a2 - a1) * (float) k / 4.0f));

        // Rising flank of the next tooth; the next tooth starts again from this point.
        path.lineTo (pointAt (tipRadius, a2));
    }

    path.closeSubPath();
    return path;
}

void GearButton::drawGear (juce::Graphics& g, float width, float height, bool hovered)
{
    const auto s = juce::jmin (width, height);

    g.setColour (hovered ? TarnwickAudio::Colors::textLabel : juce::Colour (0xFF2E4454u));
    g.fillPath (createGearPath (width, height));

    // The hole is painted over the gear rather than cut from the path.
    const auto holeRadius = 0.13f * s;
    g.setColour (TarnwickAudio::Colors::bgShellTop);
    g.fillEllipse (width / 2.0f - holeRadius, height / 2.0f - holeRadius, 2.0f * holeRadius, 2.0f * holeRadius);
}
