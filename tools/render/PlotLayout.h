#pragma once

#include <juce_graphics/juce_graphics.h>

namespace QuellmarRender
{
    /** Where everything sits in the picture, in points; the picture is drawn at its natural size
        times the scale. The plot areas are the insides of the frames, where the traces go. */
    struct PlotLayout
    {
        static constexpr int width = 1200, height = 800;

        juce::Rectangle<float> header;
        juce::Rectangle<float> beforeScopePanel, afterScopePanel, figuresPanel;
        juce::Rectangle<float> correlationPanel, lowSidePanel, highSidePanel;

        // Plot areas: the vectorscopes' squares, and the time charts' frames.
        juce::Rectangle<float> beforeScope, afterScope;
        juce::Rectangle<float> correlation, lowSide, highSide;

        static PlotLayout make();
    };
}
