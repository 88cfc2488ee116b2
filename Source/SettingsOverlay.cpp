#include "SettingsOverlay.h"

#include "SharedUI/Colors.h"
#include "SharedUI/Fonts.h"

namespace
{
    constexpr int cardWidth = 280;
    constexpr int cardHeight = 220;

    /** The card, centred by integer halving; it may reach past an overlay smaller than itself. */
    juce::Rectangle<int> cardBounds (const juce::Component& overlay)
    {
        return { (overlay.getWidth() - cardWidth) / 2, (overlay.getHeight() - cardHeight) / 2,
                 cardWidth, cardHeight };
    }
}

SettingsOverlay::SettingsOverlay()
{
    // Takes every press itself (and lets its buttons take theirs), so nothing beneath is reachable.
    setInterceptsMouseClicks (true, true);

    closeButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::textColourOffId, TarnwickAudio::Colors::textLabel);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    resetWidthButton.setButtonText ("Reset Width");
    resetWidthButton.setColour (juce::TextButton::buttonColourId, TarnwickAudio::Colors::bgInput);
    resetWidthButton.setColour (juce::TextButton::textColourOffId, TarnwickAudio::Colors::textLabel);
    resetWidthButton.setColour (juce::TextButton::buttonOnColourId, TarnwickAudio::Colors::teal);
    resetWidthButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF080E14u));
    addAndMakeVisible (resetWidthButton);
}

SettingsOverlay::~SettingsOverlay() = default;

//==============================================================================
void SettingsOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Right and bottom card edges lie outside, as for any integer rectangle.
    if (! cardBounds (*this).contains (e.x, e.y))
        setVisible (false);
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    const auto card = cardBounds (*this);
    const auto x = card.getX();
    const auto y = card.getY();

    // Dimming layer over the whole editor.
    g.fillAll (TarnwickAudio::Colors::bgDeep.withAlpha ((juce::uint8) 0xB2));

    // Card: fill and outline share one rectangle; the outline is not inset.
    g.setColour (TarnwickAudio::Colors::bgShellTop);
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (TarnwickAudio::Colors::borderShell);
    g.drawRoundedRectangle (card.toFloat(), 8.0f, 1.0f);

    const auto drawTextLine = [&g] (const juce::String& text, juce::Colour colour, const juce::Font& font,
                                juce::Rectangle<int> area)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, true);
    };

    drawTextLine ("SETTINGS", TarnwickAudio::Colors::textTitle, TarnwickAudio::Fonts::label(), { x, y + 14, cardWidth, 20 });

    // Divider between the settings and the about block.
    g.setColour (TarnwickAudio::Colors::borderSection);
    g.drawLine ((float) (x + 20), (float) (y + 100), (float) (x + 260), (float) (y + 100), 1.0f);

    drawTextLine ("TARNWICK AUDIO", TarnwickAudio::Colors::textBrand, TarnwickAudio::Fonts::brand(), { x, y + 112, cardWidth, 18 });
    drawTextLine (pluginName, TarnwickAudio::Colors::textTitle, TarnwickAudio::Fonts::button(), { x, y + 134, cardWidth, 16 });
    drawTextLine ("v1.1.1", TarnwickAudio::Colors::textMuted, TarnwickAudio::Fonts::version(), { x, y + 152, cardWidth, 14 });
    drawTextLine ("Design + Code by Tarnwick", TarnwickAudio::Colors::textLabel, TarnwickAudio::Fonts::label(), { x, y + 168, cardWidth, 14 });
}

void SettingsOverlay::resized()
{
    const auto card = cardBounds (*this);
    closeButton.setBounds (card.getX() + 250, card.getY() + 8, 22, 22);
    resetWidthButton.setBounds (card.getX() + 65, card.getY() + 55, 150, 30);
}
