#pragma once

#include <juce_graphics/juce_graphics.h>

#include "RenderReport.h"
#include "StereoImageTrace.h"

namespace QuellmarRender
{
    /** Everything the picture shows: the report's settings and figures, and what was gathered
        of the input and the result while rendering. */
    struct PlotContent
    {
        const RenderReport& report;
        const StereoImageTrace& before;
        const StereoImageTrace& after;
    };

    /** Shorter than this, the charts over time have too few windows to follow. */
    inline constexpr double shortestChartedSeconds = 0.1;

    /** Draws the picture at its natural size (PlotLayout) times `scale`, without a window or a display. */
    juce::Image paintPlot (const PlotContent& content, float scale);
}
