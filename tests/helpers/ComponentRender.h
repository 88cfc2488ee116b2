#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Headless rendering of whole components at their own pixel size, over a transparent background
    by default so that alpha can be probed directly; complements TestRender (Render.h). */
namespace ComponentRender
{
    /** Paints the component with its children into a new ARGB image of its size times `scale`,
        over a background (transparent by default, so alpha values can be probed directly). */
    juce::Image render (juce::Component& component, float scale = 1.0f,
                        juce::Colour background = juce::Colours::transparentBlack);

    /** Writes a PNG into TestRender::renderDirectory(), laid over
        an opaque backdrop (such as the face the component sits on) unless the backdrop is transparent. */
    juce::File saveRender (const juce::Image& image, const juce::String& name,
                           juce::Colour backdrop = juce::Colours::transparentBlack);

    /** Pixels in the area (clipped to the image) that differ from `reference` by more than `tolerance`. */
    int countPixelsUnlike (const juce::Image& image, juce::Rectangle<int> area,
                           juce::Colour reference, int tolerance = 0);

    /** The highest alpha found in the area. */
    juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area);

    /** Horizontal runs of columns that hold ink (any pixel unlike `reference` by more than
        `tolerance`) within the area, left to right; each run also records its inked rows. */
    struct InkRun
    {
        juce::Range<int> columns;
        juce::Range<int> rows;
    };

    std::vector<InkRun> inkRuns (const juce::Image& image, juce::Rectangle<int> area,
                                 juce::Colour reference, int tolerance);
}

