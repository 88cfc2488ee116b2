/*
 * Builds the shared text styles: each style asks FontLoader for a typeface and passes its height
 * and kerning to fromTypeface.
 */
#include "Fonts.h"

#include "FontLoader.h"

namespace TarnwickAudio::Fonts
{
juce::Font fromTypeface (juce::Typeface::Ptr typeface, float height, float extraKerning)
{
    auto font = typeface != nullptr ? juce::Font (typeface)
                                    : juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
    // The height is applied afterwards too, since the typeface constructor takes none.
    font = font.withHeight (height);
    // Zero kerning returns the font as it is, without a kerning call.
    return extraKerning != 0.0f ? font.withExtraKerningFactor (extraKerning) : font;
}

juce::Font label()    { return fromTypeface (FontLoader::getDMSansTypeface(), 12.0f, 0.12f); }
juce::Font title()    { return fromTypeface (FontLoader::getInstrumentSansTypeface(), 30.0f, 0.0f); }
juce::Font version()  { return fromTypeface (FontLoader::getDMSansTypeface(), 12.0f, 0.0f); }
juce::Font brand()    { return fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.2f); }
juce::Font button()   { return fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.06f); }
}
