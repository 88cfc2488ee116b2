#pragma once

#include <juce_graphics/juce_graphics.h>

#include "StereoTimeline.h"

#include <functional>
#include <optional>
#include <vector>

namespace QuellmarRender
{
    /** One chart over time: a value per window of the input (under) and of the result (over),
        drawn as lines across the whole length, with the time in minutes and seconds below. */
    struct TimeChart
    {
        struct GridLine
        {
            double value;
            juce::String label;
            bool marked = false;   // the line the eye measures against, such as 0
        };

        juce::Rectangle<float> panel, frame;
        juce::String title, remark;
        double bottom = -1.0, top = 1.0;   // the values at the frame's lower and upper edge
        std::vector<GridLine> gridLines;
        juce::String message;              // drawn instead of the traces when not empty

        /** The value of a window; nothing leaves a gap. Values beyond the range sit on its edge. */
        std::function<std::optional<double> (const StereoTimeline::Window&)> valueOf;

        void draw (juce::Graphics& g, const StereoTimeline& before, const StereoTimeline& after) const;
    };

    /** A time as the axis shows it: "1:05", "0:02.5". */
    juce::String minutesAndSeconds (double seconds, double step);
}
