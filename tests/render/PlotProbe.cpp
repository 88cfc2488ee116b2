/*
 * Finds traces in a rendered plot by their colour. The image is loaded once, and pixelsOf maps
 * layout areas to picture pixels by the ratio of the picture's width to the layout's. shareOf
 * projects a pixel onto the line from the plot background to a colour, and inkIn and isTrace keep
 * the pixels whose share reaches traceShare. countNear instead matches a colour within a
 * per-channel tolerance.
 */
#include "PlotProbe.h"

#include "PlotStyle.h"

#include <cmath>

namespace RenderTest
{
PlotProbe::PlotProbe (const juce::File& png)
    : image (juce::ImageFileFormat::loadFrom (png))
{
}

juce::Rectangle<int> PlotProbe::pixelsOf (juce::Rectangle<float> area, int inset) const
{
    const auto scale = getScale();
    // Each edge is scaled and then rounded. At scale 2, x 10.3 and width 5 become 20.6 to 30.6,
    // then 21 to 31, before the inset is taken off.
    return juce::Rectangle<float> (area.getX() * scale, area.getY() * scale, area.getWidth() * scale, area.getHeight() * scale)
               .toNearestIntEdges().reduced (inset);
}

float PlotProbe::shareOf (juce::Colour colour, int x, int y) const
{
    const auto pixel = image.getPixelAt (x, y);
    const auto background = QuellmarRender::PlotStyle::plotBackground;
    const float offset[] { (float) pixel.getRed() - background.getRed(), (float) pixel.getGreen() - background.getGreen(),
                           (float) pixel.getBlue() - background.getBlue() };
    const float direction[] { (float) colour.getRed() - background.getRed(), (float) colour.getGreen() - background.getGreen(),
                              (float) colour.getBlue() - background.getBlue() };

    float dot = 0.0f, length = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        dot += offset[i] * direction[i];
        length += direction[i] * direction[i];
    }

    // share is the fraction of the projection. With direction (0, 100, 100) and offset (0, 50,
    // 50), dot is 10000 and length is 20000, so share is 0.5. residual is the largest per-channel
    // miss off that line, and reach is the largest channel of the direction.
    const auto share = dot / length;
    float residual = 0.0f, reach = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        residual = std::max (residual, std::abs (offset[i] - share * direction[i]));
        reach = std::max (reach, std::abs (direction[i]));
    }

    // Off the line by more than rounding and a grid line beneath: another colour (the palette's
    // blue-greys of text and grid lie close to the teal's line, but not on it).
    return residual <= 12.0f + 0.1f * share * reach ? share : 0.0f;
}

PlotProbe::Ink PlotProbe::inkIn (juce::Rectangle<int> area, juce::Colour colour) const
{
    Ink ink;
    double weight = 0.0;
    const auto centre = area.toDouble().getCentre();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto share = shareOf (colour, x, y);

            if (share < traceShare)
                continue;

            const juce::Rectangle<int> here (x - area.getX(), y - area.getY(), 1, 1);
            // The first trace pixel sets the bounds, and later ones widen them.
            ink.bounds = ink.count == 0 ? here : ink.bounds.getUnion (here);
            ++ink.count;
            weight += share;
            // Distances run from each pixel's centre, hence the 0.5, and stay 0 when no pixel is a
            // trace.
            ink.meanDistanceX += share * std::abs (x + 0.5 - centre.x);
            ink.meanDistanceY += share * std::abs (y + 0.5 - centre.y);
        }
    }

    if (weight > 0.0)
    {
        ink.meanDistanceX /= weight;
        ink.meanDistanceY /= weight;
    }

    return ink;
}

int PlotProbe::countNear (juce::Rectangle<int> area, juce::Colour colour, int tolerance) const
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            // Matches within the tolerance in each of red, green and blue separately. Alpha is not
            // compared.
            if (std::abs (pixel.getRed() - colour.getRed()) <= tolerance && std::abs (pixel.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (pixel.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    }

    return count;
}
}
