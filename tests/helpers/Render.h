#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Headless rendering and pixel probes for drawing tests.

    A Canvas paints in component coordinates into an image that is `scale` times larger, over an
    opaque background. At scale 4, every stroke of 0.75 units or more fully covers the pixel that
    holds any point of its centre line, so probing at a centre-line point never hits an
    anti-aliased edge. */
namespace TestRender
{
class Canvas
{
public:
    Canvas (int width, int height, float scale = 4.0f, juce::Colour background = juce::Colours::black);

    /** Paints with a graphics context in component coordinates. */
    void paint (const std::function<void (juce::Graphics&)>& painter);

    /** Paints a component and its children, with its top-left corner at the origin. */
    void paint (juce::Component& component);

    /** The pixel holding the point (component coordinates). */
    juce::Colour at (juce::Point<float> point) const;
    juce::Colour at (float x, float y) const { return at ({ x, y }); }

    /** How many pixels whose centres lie inside the area (component coordinates) match. */
    int count (juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& matches) const;

    /** The smallest rectangle (component coordinates) holding every matching pixel; empty if none. */
    juce::Rectangle<float> boundsOf (const std::function<bool (juce::Colour)>& matches) const;

    /** Writes the image as <name>.png into renderDirectory(). */
    void save (const juce::String& name) const;

    const juce::Image& getImage() const noexcept { return image; }
    float getScale() const noexcept             { return scale; }
    juce::Colour getBackground() const noexcept { return background; }

private:
    float scale;
    juce::Colour background;
    juce::Image image;
};

/** Where renders go: $QUELLMAR_RENDER_DIR, or "renders" under the working directory. */
juce::File renderDirectory();

/** How many pixels differ between two images of the same size; -1 if their sizes differ. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b);

/** The colour `top` gives when composited over the opaque colour `under`. */
juce::Colour over (juce::Colour under, juce::Colour top);

/** The largest difference between the two colours in any of alpha, red, green and blue. */
int channelDistance (juce::Colour a, juce::Colour b);

/** Passes when every channel is within `tolerance`; the message shows both colours. */
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 0);

/** The point at an angle (radians clockwise from 12 o'clock) and a radius around a centre. */
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle);
}
