#pragma once

#include <juce_graphics/juce_graphics.h>

/** The five text styles; each call builds a fresh font on a shared embedded typeface. */
namespace TarnwickAudio::Fonts
{
    juce::Font label();     ///< DM Sans 12, kerning 0.12
    juce::Font title();     ///< Instrument Sans 30
    juce::Font version();   ///< DM Sans 12
    juce::Font brand();     ///< DM Sans 13, kerning 0.2
    juce::Font button();    ///< DM Sans 13, kerning 0.06

    /** Builds a font of the given height and kerning on a typeface; an empty typeface (one the
        platform refused to load) gives the default sans-serif with the same metrics instead. */
    juce::Font fromTypeface (juce::Typeface::Ptr typeface, float height, float extraKerning);
}
