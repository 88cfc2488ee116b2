/*
 * Turns automation text into a list of points in time order and answers which width and which
 * switch state are in force at a given time. The lookups rely on the points never going back in
 * time, which parse enforces.
 */
#include "Automation.h"

#include "TextNumbers.h"

#include <algorithm>

namespace QuellmarRender
{
juce::String Automation::parse (const juce::String& text)
{
    // Built aside and moved into points only at the end, so any error return leaves the earlier
    // points untouched.
    std::vector<Point> parsed;
    auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].upToFirstOccurrenceOf ("#", false, false).trim();
        const auto where = "line " + juce::String (i + 1) + ": ";

        if (line.isEmpty())
            continue;

        auto fields = juce::StringArray::fromTokens (line, " \t", {});
        fields.removeEmptyStrings();

        if (fields.size() != 2 && fields.size() != 3)
            return where + "expected 'seconds width' or 'seconds width on|off', got " + line.quoted();

        const auto seconds = parseDecimal (fields[0]);

        if (! seconds.has_value() || *seconds < 0.0)
            return where + "time must be a number of seconds, 0 or more, not " + fields[0].quoted();

        const auto width = parseWidth (fields[1]);

        if (! width.has_value())
            return where + "width must be a number from -1 to 1, not " + fields[1].quoted();

        std::optional<bool> enabled;

        if (fields.size() == 3)
        {
            if (fields[2].equalsIgnoreCase ("on"))
                enabled = true;
            else if (fields[2].equalsIgnoreCase ("off"))
                enabled = false;
            else
                return where + "the switch must be on or off, not " + fields[2].quoted();
        }

        // Only a strictly earlier time is refused; two lines at the same second are kept in file
        // order.
        if (! parsed.empty() && *seconds < parsed.back().seconds)
            return where + "time " + fields[0] + " comes before the previous line's";

        parsed.push_back ({ *seconds, *width, enabled });
    }

    points = std::move (parsed);
    return {};
}

std::optional<float> Automation::widthAt (double seconds) const
{
    // The last point whose time has come; with equal times the later line wins.
    const auto after = std::upper_bound (points.begin(), points.end(), seconds,
                                         [] (double t, const Point& p) { return t < p.seconds; });

    // With points at 0, 2 and 2 seconds, asking for 2 lands past both 2s and returns the later
    // line, asking for 1 returns the first point, and asking for any time before 0 returns
    // nothing.
    if (after == points.begin())
        return std::nullopt;

    return std::prev (after)->width;
}

std::optional<bool> Automation::enabledAt (double seconds) const
{
    std::optional<bool> enabled;

    // Keeps the latest switch seen up to the time. A point without one leaves the earlier state,
    // so after "0 0.5 off" and "2 0.8" the state at 3 seconds is still off.
    for (const auto& p : points)
    {
        if (p.seconds > seconds)
            break;

        if (p.enabled.has_value())
            enabled = p.enabled;
    }

    return enabled;
}
}
