/*
 * Holds the two parameters' ranges and converts values between plain, normalised and text forms as
 * the framework's float and bool parameters do. Every conversion goes through snapToLegalValue and
 * the linear 0 to 1 mapping. This is why legalValue gives the value a framework parameter would
 * hand back after a round trip. infoOf picks a row of infos, and indexOfId maps a text id back to
 * its parameter.
 */
#include "ParameterRules.h"

#include <cmath>

namespace ParameterRules
{
namespace
{
    // The rows are in the order infoOf picks them: width first, enabled second.
    constexpr Info infos[numParameters] {
        { "width", 1, "Width", "%", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, false },
        { "enabled", 1, "Enabled", "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true },
    };

    float clampTo0To1 (float v) noexcept
    {
        // As the framework limits: a NaN passes through.
        return v < 0.0f ? 0.0f : (1.0f < v ? 1.0f : v);
    }

    // The range's snapping, operation for operation.
    float snapToLegalValue (const Info& info, float v) noexcept
    {
        // Rounds to the nearest step from the minimum, for example with minimum -1 and step 0.01,
        // 0.123 gives floor(112.3 + 0.5) = 112, so -1 + 1.12 = 0.12.
        if (info.interval > 0.0f)
            v = info.minimum + info.interval * std::floor ((v - info.minimum) / info.interval + 0.5f);

        // A range whose maximum is not above its minimum collapses to the minimum; otherwise the
        // snapped value is clamped into the range.
        return (v <= info.minimum || info.maximum <= info.minimum) ? info.minimum : (v >= info.maximum ? info.maximum : v);
    }

    // The range's linear mapping (both parameters have a skew of 1).
    float rangeTo0To1 (const Info& info, float v) noexcept
    {
        return clampTo0To1 ((v - info.minimum) / (info.maximum - info.minimum));
    }

    float rangeFrom0To1 (const Info& info, float proportion) noexcept
    {
        return info.minimum + (info.maximum - info.minimum) * clampTo0To1 (proportion);
    }

    int numDecimalPlacesFor (const Info& info) noexcept
    {
        // The framework's default for a float parameter: as many decimals as the step has.
        int numDecimalPlaces = 7;

        if (info.interval != 0.0f)
        {
            // A whole-number step, such as a step of 1, shows no decimals. A step of 0.01 scales
            // to 100000 at seven places and sheds five zeros, which leaves 2 decimals.
            if (juce::approximatelyEqual (std::abs (info.interval - std::floor (info.interval)), 0.0f))
                return 0;

            auto v = std::abs (juce::roundToInt (info.interval * std::pow (10, numDecimalPlaces)));

            while ((v % 10) == 0 && numDecimalPlaces > 0)
            {
                --numDecimalPlaces;
                v /= 10;
            }
        }

        return numDecimalPlaces;
    }

    bool boolFromText (const juce::String& text)
    {
        static const juce::StringArray onStrings { TRANS ("on"), TRANS ("yes"), TRANS ("true") };
        static const juce::StringArray offStrings { TRANS ("off"), TRANS ("no"), TRANS ("false") };

        const auto lowercaseText = text.toLowerCase();

        for (auto& testText : onStrings)
            if (lowercaseText == testText)
                return true;

        for (auto& testText : offStrings)
            if (lowercaseText == testText)
                return false;

        // Other text counts as on when it reads as a nonzero integer, so "2" is on and "abc" is
        // off.
        return text.getIntValue() != 0;
    }
}

// Any parameter other than enabled reads the first row.
const Info& infoOf (Parameter p) noexcept  { return infos[p == enabled ? 1 : 0]; }

int indexOfId (const juce::String& id) noexcept
{
    for (auto p : allParameters)
        if (id == infoOf (p).id)
            return p;
    // No parameter has this id.
    return -1;
}

float toNormalised (Parameter p, float plainValue) noexcept
{
    const auto& info = infoOf (p);
    return rangeTo0To1 (info, snapToLegalValue (info, plainValue));
}

float fromNormalised (Parameter p, float normalisedValue) noexcept
{
    const auto& info = infoOf (p);
    return snapToLegalValue (info, rangeFrom0To1 (info, clampTo0To1 (normalisedValue)));
}

float legalValue (Parameter p, float plainValue) noexcept
{
    // A float parameter stores the plain value of what it is given and reports it normalised; a
    // bool parameter stores what it is given. Either way it is read back through fromNormalised.
    const auto given = toNormalised (p, plainValue);
    // A float value is reported only after its stored plain value goes through a second round
    // trip, so the result is what the framework would read back.
    const auto reported = infoOf (p).isBoolean ? given : toNormalised (p, fromNormalised (p, given));
    return fromNormalised (p, reported);
}

float defaultNormalised (Parameter p) noexcept
{
    return toNormalised (p, infoOf (p).defaultValue);
}

juce::String textFor (Parameter p, float plainValue, int maximumLength)
{
    const auto& info = infoOf (p);

    if (info.isBoolean)
    {
        // The framework's bool text ignores the host's length.
        return toNormalised (p, plainValue) >= 0.5f ? TRANS ("On") : TRANS ("Off");
    }

    const juce::String asText (fromNormalised (p, toNormalised (p, plainValue)), numDecimalPlacesFor (info));
    // A maximumLength of zero or less leaves the text whole.
    return maximumLength > 0 ? asText.substring (0, maximumLength) : asText;
}

float valueForText (Parameter p, const juce::String& text)
{
    if (infoOf (p).isBoolean)
        return boolFromText (text) ? 1.0f : 0.0f;

    return fromNormalised (p, toNormalised (p, text.getFloatValue()));
}

Values defaultValues() noexcept
{
    return { legalValue (width, infoOf (width).defaultValue), legalValue (enabled, infoOf (enabled).defaultValue) };
}
}
