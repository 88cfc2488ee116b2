/*
 * Divides a fixed canvas into the rectangles a plot draws into. From top to bottom these are a
 * header, two vectorscope panels with a figures panel beside them, a correlation chart, and two
 * charts side by side. Each panel is then given an inner square or frame.
 */
#include "PlotLayout.h"

namespace QuellmarRender
{
namespace
{
    constexpr float margin = 24.0f, gap = 12.0f, captionHeight = 30.0f;

    /** The square inside a vectorscope panel, below its caption, with room for the axis letters. */
    juce::Rectangle<float> scopeSquare (juce::Rectangle<float> panel)
    {
        // A 368 by 368 panel loses 30 for the caption, then 22 on each side and 18 at top and
        // bottom. That leaves 324 by 302, so the square is 302 on a side, centred.
        auto area = panel.withTrimmedTop (captionHeight).reduced (22.0f, 18.0f);
        const auto side = std::min (area.getWidth(), area.getHeight());
        return area.withSizeKeepingCentre (side, side);
    }

    /** The frame inside a time chart: value labels to the left, time labels below. */
    juce::Rectangle<float> chartFrame (juce::Rectangle<float> panel)
    {
        // A 150-high panel leaves a frame 96 high and 66 narrower than the panel.
        return panel.withTrimmedTop (captionHeight).withTrimmedLeft (50.0f).withTrimmedRight (16.0f).withTrimmedBottom (24.0f);
    }
}

PlotLayout PlotLayout::make()
{
    PlotLayout layout;
    // Only the sides are narrowed by the margin; the header's own trim gives the top its space.
    auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (margin, 0.0f);

    layout.header = area.removeFromTop (84.0f).withTrimmedTop (14.0f);

    auto scopes = area.removeFromTop (368.0f);
    layout.beforeScopePanel = scopes.removeFromLeft (368.0f);
    scopes.removeFromLeft (gap);
    layout.afterScopePanel = scopes.removeFromLeft (368.0f);
    scopes.removeFromLeft (gap);
    layout.figuresPanel = scopes;

    area.removeFromTop (gap);
    layout.correlationPanel = area.removeFromTop (150.0f);
    area.removeFromTop (gap);

    auto sides = area.removeFromTop (150.0f);
    // The two charts split the width left after the gap: a width of 1000 gives two panels of 494.
    layout.lowSidePanel = sides.removeFromLeft ((sides.getWidth() - gap) / 2.0f);
    sides.removeFromLeft (gap);
    layout.highSidePanel = sides;

    layout.beforeScope = scopeSquare (layout.beforeScopePanel);
    layout.afterScope = scopeSquare (layout.afterScopePanel);
    layout.correlation = chartFrame (layout.correlationPanel);
    layout.lowSide = chartFrame (layout.lowSidePanel);
    layout.highSide = chartFrame (layout.highSidePanel);
    return layout;
}
}
