#pragma once

#include <juce_graphics/juce_graphics.h>

#include "VectorscopeDensity.h"

namespace QuellmarRender
{
    /** One vectorscope panel: mid up, side across (left to the upper left, right to the upper
        right), shaded by how much of the signal passed each point. */
    struct VectorscopePanel
    {
        juce::Rectangle<float> panel, square;
        juce::String title;
        juce::Colour colour;
        double reach = 1.0;         // mid or side at the square's edge
        juce::String message;       // drawn instead of the trace when not empty

        void draw (juce::Graphics& g, const VectorscopeDensity& density, float scale) const;
    };

    /** The reach both panels share, so that before and after compare at one scale: all but the
        rarest peaks of either fit, with a little room. */
    double sharedReach (const VectorscopeDensity& a, const VectorscopeDensity& b);

    /** Decibels for the picture's labels: "-6.0 dBFS", "-inf dBFS". */
    juce::String decibelLabel (double linear, const char* unit = " dBFS");
}
