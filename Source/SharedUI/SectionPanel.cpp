#include "SectionPanel.h"

#include "Colors.h"
#include "FontLoader.h"
#include "Fonts.h"

namespace TarnwickAudio
{
SectionPanel::SectionPanel (const juce::String& titleToUse, juce::Colour accentColourToUse)
    : title (titleToUse),
      accentColour (accentColourToUse)
{
    // Purely decorative: every press, drag, wheel and hover goes to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

SectionPanel::~SectionPanel() = default;

//==============================================================================
void SectionPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Glass fill: barely there, so the face beneath stays visible.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x04FFFFFFu), 0.0f, 0.0f,
                                             juce::Colour (0x01FFFFFFu), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    // Border: inset by half a pixel so the one-pixel line lands on whole pixels.
    g.setColour (Colors::borderSection);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 8.0f, 1.0f);

    // Title: a wider letter spacing than any of the shared text styles, so built here.
    g.setColour (accentColour.withAlpha ((juce::uint8) 0x8C));
    g.setFont (Fonts::fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.22f));
    g.drawText (title.toUpperCase(), juce::Rectangle<float> (0.0f, 10.0f, w, 24.0f),
                juce::Justification::centredTop, true);
}
}
