/*
 * Checks the processor as a host sees it: its two parameters, their text conversions, snapping to
 * the grid, the bus layouts it accepts and the fixed answers it gives about itself. Each test
 * builds its own processor and reaches the parameters through param(), which looks them up by
 * index, so index 0 must stay width and index 1 enabled.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The result of the cast is dereferenced unchecked, so callers must pass an index whose parameter
// is a RangedAudioParameter.
juce::RangedAudioParameter& param (QuellmarAudioProcessor& p, int index)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index]);
}

TEST (ProcessorShell, ParametersAsTheHostSeesThem)
{
    QuellmarAudioProcessor p;
    ASSERT_EQ (p.getParameters().size(), 2);

    auto& width = param (p, 0);
    EXPECT_EQ (width.paramID, "width");
    EXPECT_EQ (width.getVersionHint(), 1);
    EXPECT_EQ (width.getName (100), "Width");
    EXPECT_EQ (width.getLabel(), "%");
    // Normalised 0.5 is the middle of width's -1..1 range, so its plain default is zero, shown as
    // "0.00".
    EXPECT_FLOAT_EQ (width.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (width.getDefaultValue(), 0.5f);
    EXPECT_EQ (width.getCurrentValueAsText(), "0.00");
    EXPECT_TRUE (width.isAutomatable());
    EXPECT_FALSE (width.isMetaParameter());
    EXPECT_EQ (width.getCategory(), juce::AudioProcessorParameter::genericParameter);

    auto& enabled = param (p, 1);
    EXPECT_EQ (enabled.paramID, "enabled");
    EXPECT_EQ (enabled.getName (100), "Enabled");
    EXPECT_EQ (enabled.getLabel(), "");
    EXPECT_FLOAT_EQ (enabled.getValue(), 1.0f);
    EXPECT_EQ (enabled.getCurrentValueAsText(), "On");
    EXPECT_TRUE (enabled.isBoolean());
}

TEST (ProcessorShell, WidthTextConversions)
{
    QuellmarAudioProcessor p;
    auto& width = param (p, 0);
    // Always two decimals, e.g. 0.33 reads "0.33" and zero reads "0.00", not "0".
    const struct { float plain; const char* text; } cases[] = {
        { -0.25f, "-0.25" }, { 0.0f, "0.00" }, { 1.0f, "1.00" }, { -1.0f, "-1.00" }, { 0.33f, "0.33" },
    };
    for (auto c : cases)
        EXPECT_EQ (width.getText (width.convertTo0to1 (c.plain), 100), c.text) << c.plain;

    // A maximum length of 3 cuts "-0.25" to its first three characters.
    EXPECT_EQ (width.getText (width.convertTo0to1 (-0.25f), 3), "-0.");
    EXPECT_FLOAT_EQ (width.convertFrom0to1 (width.getValueForText ("-0.4")), -0.4f);
}

TEST (ProcessorShell, WidthSnapsToTheGridAndClampsToTheRange)
{
    const struct { float plainAsked; float plainExpected; } cases[] = {
        { 1.0f / 3.0f, 0.33f }, { 0.337f, 0.34f }, { -0.004f, 0.0f }, { 5.0f, 1.0f }, { -3.0f, -1.0f },
    };
    for (auto c : cases)
    {
        // A new processor for each case, so no earlier value carries over.
        QuellmarAudioProcessor p;
        auto& width = param (p, 0);
        // The asked plain value is mapped with (v + 1) / 2 and clamped to [0, 1]; e.g. 1/3 gives
        // about 0.667, which snaps to the 0.01 grid at 0.33, while 5 clamps to 1.
        width.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (c.plainAsked + 1.0f) / 2.0f));
        EXPECT_NEAR (p.parameters.getRawParameterValue ("width")->load(), c.plainExpected, 1e-6f) << c.plainAsked;
        EXPECT_NEAR (width.convertFrom0to1 (width.getValue()), c.plainExpected, 1e-6f) << c.plainAsked;
    }
}

TEST (ProcessorShell, EnabledTextConversions)
{
    QuellmarAudioProcessor p;
    auto& enabled = param (p, 1);
    // Boolean text ignores case; "2" counts as on, and unrecognised text such as "maybe" counts as
    // off.
    const struct { const char* text; float value; } cases[] = {
        { "on", 1 }, { "YES", 1 }, { "True", 1 }, { "off", 0 }, { "No", 0 }, { "FALSE", 0 }, { "2", 1 }, { "0", 0 }, { "maybe", 0 },
    };
    for (auto c : cases)
        EXPECT_EQ (enabled.getValueForText (c.text), c.value) << c.text;
    EXPECT_EQ (enabled.getText (0.0f, 100), "Off");
    EXPECT_EQ (enabled.getText (1.0f, 100), "On");
}

TEST (ProcessorShell, AcceptsOnlyStereoInAndStereoOut)
{
    using Set = juce::AudioChannelSet;
    const struct { Set in; Set out; bool accepted; const char* name; } cases[] = {
        { Set::stereo(), Set::stereo(), true, "stereo/stereo" },
        { Set::mono(), Set::mono(), false, "mono/mono" },
        { Set::mono(), Set::stereo(), false, "mono/stereo" },
        { Set::stereo(), Set::mono(), false, "stereo/mono" },
        { Set::create5point1(), Set::create5point1(), false, "5.1/5.1" },
        { Set::disabled(), Set::stereo(), false, "none/stereo" },
        { Set::stereo(), Set::disabled(), false, "stereo/none" },
        { Set::canonicalChannelSet (2), Set::canonicalChannelSet (2), true, "canonical two" },
        { Set::channelSetWithChannels ({ juce::AudioChannelSet::left, juce::AudioChannelSet::centre }),
          Set::stereo(), false, "left+centre in" },
    };
    QuellmarAudioProcessor p;
    for (const auto& c : cases)
    {
        // One input and one output bus per case; only two-channel stereo on both, including the
        // canonical two-channel set, is accepted.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // A layout with no buses at all is refused too.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (p.checkBusesLayoutSupported (noBuses));
}

TEST (ProcessorShell, BusesNamesAndHostAnswers)
{
    QuellmarAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    EXPECT_EQ (p.getName(), "Quellmar");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    // A single program: asking for program 3 leaves the current one at 0, and names read empty
    // even for indices out of range.
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (5), "");
    EXPECT_EQ (p.getProgramName (0), "");
}
}
