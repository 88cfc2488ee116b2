#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The two parameters, defined once: what hosts are told about them, and how a value given to a
    parameter becomes the value it holds.

    The conversions are the framework's own (a float parameter on a linear range with a 0.01
    step, a bool parameter on 0..1), written out here so that the audio side can apply them
    without the framework's parameter classes. QuellmarAudioProcessor builds its parameters from
    these definitions, and a test holds the two to the same bits.
*/
namespace ParameterRules
{
    /** Host-facing parameter indices, in the order hosts list them. */
    enum Parameter : int
    {
        width = 0,
        enabled = 1
    };

    inline constexpr int numParameters = 2;
    inline constexpr std::array<Parameter, numParameters> allParameters { width, enabled };

    /** The order of the parameters' IDs: the order in which saved state gets children for them. */
    inline constexpr std::array<Parameter, numParameters> idOrder { enabled, width };

    struct Info
    {
        const char* id;
        int versionHint;
        const char* name;
        const char* label;
        float minimum, maximum, interval, skew;
        float defaultValue;   // plain
        bool isBoolean;
    };

    const Info& infoOf (Parameter p) noexcept;

    /** The parameter whose ID this is, or -1. */
    int indexOfId (const juce::String& id) noexcept;

    /** Plain to normalised (0..1), clamping and snapping to the step first. */
    float toNormalised (Parameter p, float plainValue) noexcept;

    /** Normalised to plain, clamped and snapped to the step. */
    float fromNormalised (Parameter p, float normalisedValue) noexcept;

    /** The value the parameter holds after being given `plainValue` as a host or the editor gives
        it one (normalised, stored, read back). NaN stays NaN: callers decide what it means. */
    float legalValue (Parameter p, float plainValue) noexcept;

    /** The normalised default a host resets to: 0.5 for width, 1 for enabled. */
    float defaultNormalised (Parameter p) noexcept;

    /** The parameter's text for a plain value ("-0.25", "On"), cut to maximumLength when above 0. */
    juce::String textFor (Parameter p, float plainValue, int maximumLength = 0);

    /** The plain value a text stands for, as the parameter reads typed text. */
    float valueForText (Parameter p, const juce::String& text);

    /** The plain values of both parameters, in index order. */
    using Values = std::array<float, numParameters>;

    /** What a fresh instance holds. */
    Values defaultValues() noexcept;
}
