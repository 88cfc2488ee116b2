#pragma once

#include <juce_graphics/juce_graphics.h>

#include "SharedUI/Colors.h"
#include "SharedUI/FontLoader.h"
#include "SharedUI/Fonts.h"

/** The picture's colours and text styles, taken from the editor's palette and typefaces. */
namespace QuellmarRender::PlotStyle
{
    namespace Colors = TarnwickAudio::Colors;

    inline const juce::Colour before = Colors::teal;
    inline const juce::Colour after  = Colors::warm;
    inline const juce::Colour plotBackground = Colors::meterBg;
    inline const juce::Colour gridLine = Colors::borderDivider;
    inline const juce::Colour faintGridLine = Colors::tickMark;

    inline juce::Font sans (float height, float kerning = 0.0f)
    {
        return TarnwickAudio::Fonts::fromTypeface (TarnwickAudio::FontLoader::getDMSansTypeface(), height, kerning);
    }

    inline juce::Font title()    { return TarnwickAudio::Fonts::fromTypeface (TarnwickAudio::FontLoader::getInstrumentSansTypeface(), 28.0f, 0.0f); }
    inline juce::Font caption()  { return sans (12.5f, 0.2f); }   // upper-case panel titles, spaced as the editor's
    inline juce::Font body()     { return sans (14.0f); }
    inline juce::Font axis()     { return sans (11.5f); }

    /** A panel as the editor draws its sections: a faint glass fill with a one-pixel border. */
    inline void drawPanel (juce::Graphics& g, juce::Rectangle<float> panel)
    {
        g.setGradientFill (juce::ColourGradient (Colors::bgShellTop.withAlpha (0.55f), panel.getTopLeft(),
                                                 Colors::bgShellBottom.withAlpha (0.55f), panel.getBottomLeft(), false));
        g.fillRoundedRectangle (panel, 8.0f);
        g.setColour (Colors::borderSection);
        g.drawRoundedRectangle (panel.reduced (0.5f), 8.0f, 1.0f);
    }

    /** A panel's title at its top left, in the given colour, with an optional remark after it. */
    inline void drawCaption (juce::Graphics& g, juce::Rectangle<float> panel, const juce::String& title,
                             juce::Colour colour, const juce::String& remark = {})
    {
        auto line = panel.reduced (16.0f, 0.0f).withTrimmedTop (9.0f).withHeight (18.0f);
        g.setFont (caption());
        g.setColour (colour);
        const auto text = title.toUpperCase();
        g.drawText (text, line, juce::Justification::centredLeft, false);

        if (remark.isNotEmpty())
        {
            g.setFont (sans (12.5f));
            g.setColour (Colors::textUnit);
            g.drawText (remark, line.withTrimmedLeft (caption().getStringWidthFloat (text) + 12.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    /** A sentence in the middle of an area that has nothing to draw, saying why. */
    inline void drawMessage (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& message)
    {
        g.setFont (body());
        g.setColour (Colors::textLabel);
        g.drawFittedText (message, area.reduced (12.0f).toNearestInt(), juce::Justification::centred, 3);
    }
}
