// The shared parameter definitions and conversions, held bit for bit to the framework's parameter
// objects that QuellmarAudioProcessor builds from them: the headless side applies these without
// the framework's classes, so any difference would be a difference in sound or state.
#include "Core/ParameterRules.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
bool sameBits (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Grid points and their neighbours, the range's ends and beyond, halfway points, random values,
// infinities, denormals and signed zeros.
std::vector<float> plainValuesToTry()
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    std::vector<float> values { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.49999997f, 0.50000006f, 0.005f, -0.005f, 0.015f,
                                1e-45f, -1e-45f, 1e-38f, 1.0000001f, -1.0000001f, 2.0f, -7.0f, 1e30f, -1e30f, inf, -inf,
                                0.33f, 0.333f, -0.7f, -0.70000005f, 0.2f, 0.3f };

    // k from -110 to 110 covers -1.1 to 1.1 in 0.01 steps; each step adds the grid value, both of
    // its float neighbours and the point halfway to the next, e.g. k = 33 gives about 0.33 and
    // 0.335.
    for (int k = -110; k <= 110; ++k)
    {
        const auto v = (float) k * 0.01f;
        values.insert (values.end(), { v, std::nextafter (v, 2.0f), std::nextafter (v, -2.0f), v + 0.005f });
    }

    // The fixed seed 17 makes the random values, and so any failure, the same on every run; they
    // fall in [-2, 2).
    juce::Random random (17);
    for (int i = 0; i < 5000; ++i)
        values.push_back (random.nextFloat() * 4.0f - 2.0f);

    return values;
}
} // namespace

// Entry p of the definitions is checked against the processor's parameter at index p, so the
// definitions' order must be the processor's parameter order.
TEST (ParameterRules, DefinitionsAreTheProcessorsParameters)
{
    QuellmarAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), ParameterRules::numParameters);

    for (auto p : ParameterRules::allParameters)
    {
        const auto& info = ParameterRules::infoOf (p);
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[p]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (info.id);

        EXPECT_EQ (parameter->getParameterID(), info.id);
        EXPECT_EQ (parameter->getVersionHint(), info.versionHint);
        EXPECT_EQ (parameter->getName (100), info.name);
        EXPECT_EQ (parameter->getLabel(), info.label);
        EXPECT_EQ (parameter->isBoolean(), info.isBoolean);
        EXPECT_EQ (ParameterRules::indexOfId (info.id), (int) p);
        EXPECT_TRUE (sameBits (parameter->getDefaultValue(), ParameterRules::defaultNormalised (p)));
        // The value held after construction, converted back to plain units, must be the rule's
        // default, bit for bit.
        EXPECT_TRUE (sameBits (parameter->convertFrom0to1 (parameter->getValue()), ParameterRules::defaultValues()[(size_t) p]));

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, info.minimum);
        EXPECT_EQ (range.end, info.maximum);
        EXPECT_EQ (range.interval, info.interval);
        EXPECT_EQ (range.skew, info.skew);
    }

    // Lookup takes only exact ids, so the display name "Width" and the empty string both give -1.
    EXPECT_EQ (ParameterRules::indexOfId ("Width"), -1);
    EXPECT_EQ (ParameterRules::indexOfId (""), -1);
}

TEST (ParameterRules, ConversionsAndLegalValuesMatchTheFrameworksBitForBit)
{
    QuellmarAudioProcessor processor;
    const auto values = plainValuesToTry();

    for (auto p : ParameterRules::allParameters)
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[p]);
        SCOPED_TRACE (ParameterRules::infoOf (p).id);
        int mismatches = 0;

        for (const auto v : values)
        {
            const auto normalised = parameter.convertTo0to1 (v);
            // Mismatches are summed rather than expected one by one, so thousands of values give
            // at most one failure per parameter; fromNormalised is fed v directly, so it is also
            // tried outside [0, 1].
            mismatches += ! sameBits (ParameterRules::toNormalised (p, v), normalised);
            mismatches += ! sameBits (ParameterRules::fromNormalised (p, v), parameter.convertFrom0to1 (v));

            // What the parameter holds once a host or the editor has given it v.
            parameter.setValueNotifyingHost (normalised);
            // Read back through getValue, this shows the snapping and clamping the framework
            // applied, which legalValue must reproduce for any input.
            const auto held = parameter.convertFrom0to1 (parameter.getValue());
            EXPECT_TRUE (sameBits (ParameterRules::legalValue (p, v), held)) << "plain " << v << ": " << held;
            // The raw atomic in the processor's state must hold the same plain value as the
            // parameter.
            EXPECT_TRUE (sameBits (processor.parameters.getRawParameterValue (parameter.getParameterID())->load(), held));

            // textFor with no length must match getText with 0, and textFor with 3 must match
            // getText with 3.
            mismatches += ParameterRules::textFor (p, v) != parameter.getText (normalised, 0);
            mismatches += ParameterRules::textFor (p, v, 3) != parameter.getText (normalised, 3);
        }

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (ParameterRules, TextsReadAsTheFrameworkReadsThem)
{
    QuellmarAudioProcessor processor;
    // Signs, exponent notation, non-numbers, a leading space, boolean words in mixed case, NaN and
    // infinity, each parsed by every parameter and compared with the framework's reading.
    const char* texts[] { "0.25", "-0.25", "0.333", "7", "-1e9", "abc", "", " 0.5", "On", "off", "YES", "no", "TRUE",
                          "false", "2", "0", "-1", "1.5", "nan", "inf", "0.004999" };

    for (auto p : ParameterRules::allParameters)
    {
        const auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[p]);

        for (const auto* text : texts)
            EXPECT_TRUE (sameBits (ParameterRules::valueForText (p, text), parameter.convertFrom0to1 (parameter.getValueForText (text))))
                << ParameterRules::infoOf (p).id << " \"" << text << "\"";
    }
}
