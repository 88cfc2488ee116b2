/*
 * Draws one chart over time: a panel with its caption, horizontal grid lines labelled by value, a
 * time axis in minutes and seconds, and two traces for the input and the result, one point per
 * StereoTimeline window. Both traces share the x scale, which comes from the input timeline's
 * frame count and sample rate. Values map linearly from bottom to top inside the frame, inset by
 * valueInset, and values outside that range are clamped to its edges. traceOf walks the windows in
 * order and breaks the line wherever valueOf gives nothing. When message is set, the grid and the
 * time axis are still drawn but the traces are not.
 */
#include "TimeChart.h"

#include "PlotStyle.h"

#include <cmath>

namespace QuellmarRender
{
namespace
{
    // Room above and below the range, so that a trace at the very top or bottom shows in full.
    constexpr float valueInset = 5.0f;

    /** A tick spacing that puts a handful of labels across the length. */
    double timeStep (double seconds, float width)
    {
        // About one label per 90 pixels, never fewer than two. For 200 seconds across 720 pixels
        // maxTicks is 8: 10 and 15 give too many ticks, so 30 is chosen.
        const auto maxTicks = std::max (2.0, (double) width / 90.0);

        for (auto step : { 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0,
                           60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0 })
            if (seconds / step <= maxTicks)
                return step;

        // Beyond two-hour steps, whole hours: 36000 seconds over 8 ticks is 1.25 hours, rounded up
        // to 2.
        return std::ceil (seconds / maxTicks / 3600.0) * 3600.0;
    }

    juce::Path traceOf (const StereoTimeline& timeline, const TimeChart& chart, const std::function<float (double)>& yOf,
                        const std::function<float (double)>& xOf)
    {
        juce::Path path;
        bool drawing = false;
        const auto rate = timeline.getSampleRate();

        for (int i = 0; i < timeline.getNumWindows(); ++i)
        {
            const auto start = (double) i * (double) timeline.getWindowLength();
            // The last window may be partial, so its end is clamped to the frames taken, and its
            // point sits at the middle of what it actually holds.
            const auto end = std::min (start + (double) timeline.getWindowLength(), (double) timeline.getNumFrames());
            const auto value = chart.valueOf (timeline.getWindow (i));

            // A NaN breaks the line as nothing does; infinities pass here and are clamped onto the
            // frame's edge by yOf.
            if (! value.has_value() || std::isnan (*value))
            {
                drawing = false;
                continue;
            }

            const juce::Point<float> point { xOf ((start + end) / 2.0 / rate), yOf (*value) };

            if (drawing)
            {
                path.lineTo (point);
            }
            else
            {
                // A lone window still shows, as a short level mark.
                path.startNewSubPath (point.translated (-1.5f, 0.0f));
                path.lineTo (point);
                drawing = true;
            }
        }

        return path;
    }
}

juce::String minutesAndSeconds (double seconds, double step)
{
    const auto decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : 2);
    // Rounding to the shown decimals before splitting off the minutes keeps 59.96 at one decimal
    // from reading 0:60.0: it becomes 60.0 and so 1:00.0.
    const auto rounded = std::round (seconds * std::pow (10.0, decimals)) / std::pow (10.0, decimals);
    const auto minutes = (int) std::floor (rounded / 60.0);
    const auto rest = rounded - 60.0 * minutes;
    auto text = juce::String (rest, decimals);

    // Seconds always take two digits before the point, so 65 seconds at a step of 5 reads 1:05.
    if (rest < 10.0)
        text = "0" + text;

    return juce::String (minutes) + ":" + text;
}

void TimeChart::draw (juce::Graphics& g, const StereoTimeline& before, const StereoTimeline& after) const
{
    PlotStyle::drawPanel (g, panel);
    PlotStyle::drawCaption (g, panel, title, PlotStyle::Colors::textLabel, remark);

    g.setColour (PlotStyle::plotBackground);
    g.fillRect (frame);

    const auto inner = frame.reduced (0.0f, valueInset);
    const auto yOf = [this, inner] (double value)
    {
        // Values beyond the range are clamped first, so share stays within 0 to 1.
        const auto share = (juce::jlimit (bottom, top, value) - bottom) / (top - bottom);
        return inner.getBottom() - (float) share * inner.getHeight();
    };

    // Grid lines, with their values to the left of the frame.
    g.setFont (PlotStyle::axis());

    for (const auto& line : gridLines)
    {
        // The line falls on a whole pixel row, and y is set to that row's centre so that the label
        // is centred on the line.
        const auto y = std::round (yOf (line.value)) + 0.5f;
        g.setColour (line.marked ? PlotStyle::Colors::textMuted : PlotStyle::faintGridLine);
        g.drawHorizontalLine ((int) (y - 0.5f), frame.getX(), frame.getRight());
        g.setColour (line.marked ? PlotStyle::Colors::textLabel : PlotStyle::Colors::textUnit);
        g.drawText (line.label, juce::Rectangle<float> (frame.getX() - 48.0f, y - 8.0f, 42.0f, 16.0f),
                    juce::Justification::centredRight, false);
    }

    g.setColour (PlotStyle::gridLine);
    g.drawRect (frame, 1.0f);

    // Time below the frame.
    const auto seconds = before.getSampleRate() > 0.0 ? (double) before.getNumFrames() / before.getSampleRate() : 0.0;
    // With no frames or a zero rate, every point sits at the frame's left edge.
    const auto xOf = [this, seconds] (double time)
    {
        return frame.getX() + (float) (seconds > 0.0 ? time / seconds : 0.0) * frame.getWidth();
    };

    if (seconds > 0.0)
    {
        const auto step = timeStep (seconds, frame.getWidth());

        // The small tolerance still draws a tick that lands exactly on the end, for example 120
        // seconds at a step of 30, despite rounding in tick * step.
        for (int tick = 0; (double) tick * step <= seconds + 1.0e-9; ++tick)
        {
            const auto time = (double) tick * step;
            const auto x = xOf (time);
            g.setColour (PlotStyle::gridLine);
            g.drawVerticalLine ((int) x, frame.getBottom(), frame.getBottom() + 4.0f);
            g.setColour (PlotStyle::Colors::textUnit);
            // Labels at the ends stay within the panel.
            auto label = juce::Rectangle<float> (64.0f, 16.0f).withCentre ({ x, frame.getBottom() + 13.0f });
            // A label pushed inward is justified towards its tick rather than centred on it.
            label = label.withX (juce::jlimit (frame.getX() - 4.0f, panel.getRight() - 4.0f - label.getWidth(), label.getX()));
            g.drawText (minutesAndSeconds (time, step), label,
                        label.getCentreX() < x - 1.0f ? juce::Justification::centredRight
                            : (label.getCentreX() > x + 1.0f ? juce::Justification::centredLeft : juce::Justification::centred), false);
        }
    }

    if (message.isNotEmpty())
    {
        PlotStyle::drawMessage (g, frame, message);
        return;
    }

    // The result over the input, a little thicker: where they agree, the result covers it.
    g.saveState();
    g.reduceClipRegion (frame.toNearestInt());
    // The input is drawn first, so the result is drawn over it.
    const std::pair<const StereoTimeline*, std::pair<juce::Colour, float>> traces[] {
        { &before, { PlotStyle::before, 1.6f } },
        { &after, { PlotStyle::after, 2.2f } },
    };

    for (const auto& [timeline, look] : traces)
    {
        g.setColour (look.first);
        g.strokePath (traceOf (*timeline, *this, yOf, xOf),
                      juce::PathStrokeType (look.second, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.restoreState();
}
}
