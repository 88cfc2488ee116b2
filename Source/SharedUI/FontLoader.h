#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two embedded typefaces, each made from its font file on first use and shared by
    every instance and editor in the process. */
namespace TarnwickAudio::FontLoader
{
    juce::Typeface::Ptr getDMSansTypeface();
    juce::Typeface::Ptr getInstrumentSansTypeface();
}
