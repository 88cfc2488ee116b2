#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace QuellmarRender
{
    /** Reads a whole string as a finite decimal number ("0.5", "-1", "+.25", "1e-2").
        Anything else, including trailing text, "nan" and "inf", gives nothing: a typo on the
        command line must never turn into a silently different setting. */
    inline std::optional<double> parseDecimal (const juce::String& text)
    {
        const auto utf8 = text.trim().toStdString();
        const auto* begin = utf8.data();
        const auto* end = begin + utf8.size();

        // from_chars takes no leading '+'; a sign after it would be a second sign.
        if (begin != end && *begin == '+')
        {
            ++begin;
            if (begin != end && (*begin == '-' || *begin == '+'))
                return std::nullopt;
        }

        double value = 0.0;
        const auto [stop, error] = std::from_chars (begin, end, value, std::chars_format::general);

        if (begin == end || error != std::errc() || stop != end || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    /** A width as the command line and automation files give it: a number from -1 to 1. */
    inline std::optional<float> parseWidth (const juce::String& text)
    {
        const auto value = parseDecimal (text);

        if (! value.has_value() || *value < -1.0 || *value > 1.0)
            return std::nullopt;

        return (float) *value;
    }
}
