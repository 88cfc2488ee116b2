#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace QuellmarRender
{
    /** Width changes over time, read from lines of "seconds width", each of which may also
        switch the effect: "seconds width on|off". */
    class Automation
    {
    public:
        struct Point
        {
            double seconds;
            float width;
            std::optional<bool> enabled;
        };

        /** Parses the file's text. Blank lines and text after '#' are skipped; times must
            not go backwards. On failure returns an error naming the line, and leaves this unchanged. */
        juce::String parse (const juce::String& text);

        /** The width of the last point at or before the given time, or nothing before the first point. */
        std::optional<float> widthAt (double seconds) const;

        /** The on-state of the last point at or before the given time that sets one, or nothing. */
        std::optional<bool> enabledAt (double seconds) const;

        const std::vector<Point>& getPoints() const noexcept  { return points; }

    private:
        std::vector<Point> points;
    };
}
