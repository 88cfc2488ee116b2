#pragma once

#include <juce_graphics/juce_graphics.h>

#include "PlotLayout.h"

namespace RenderTest
{
    /** Reads a picture the renderer drew and tells where its traces are, by colour: a pixel
        belongs to a trace when it lies on the line from the plot background to the trace's
        colour, well away from the background (grid lines and labels do not). */
    class PlotProbe
    {
    public:
        /** Loads the PNG; isValid() is false when it is missing or not a picture. */
        explicit PlotProbe (const juce::File& png);

        bool isValid() const noexcept   { return image.isValid(); }
        const juce::Image& getImage() const noexcept  { return image; }

        /** The picture's scale over its natural size. */
        float getScale() const noexcept  { return (float) image.getWidth() / (float) QuellmarRender::PlotLayout::width; }

        /** An area of the layout, in the picture's pixels, shrunk by `inset` pixels on each side. */
        juce::Rectangle<int> pixelsOf (juce::Rectangle<float> area, int inset = 0) const;

        /** How far a pixel has gone from the plot background towards the colour: 0 for none, 1 for all
            of it; 0 also where the pixel is of another hue. */
        float shareOf (juce::Colour colour, int x, int y) const;

        /** The least share a trace pixel has: the faintest shading is drawn at half strength. */
        static constexpr float traceShare = 0.45f;

        bool isTrace (juce::Colour colour, int x, int y) const  { return shareOf (colour, x, y) >= traceShare; }

        struct Ink
        {
            int count = 0;
            juce::Rectangle<int> bounds;   // of the trace pixels, relative to the area's top left
            double meanDistanceX = 0.0, meanDistanceY = 0.0;   // from the area's centre, weighted by share
        };

        /** The trace pixels of a colour inside an area (in pixels). */
        Ink inkIn (juce::Rectangle<int> area, juce::Colour colour) const;

        /** Pixels within `tolerance` of a colour in each channel: text, for instance. */
        int countNear (juce::Rectangle<int> area, juce::Colour colour, int tolerance) const;

    private:
        juce::Image image;
    };
}
