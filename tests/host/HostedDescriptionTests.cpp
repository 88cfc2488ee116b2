#include "HostedPlugin.h"
#include "Rendering.h"

#include <gtest/gtest.h>

// What a host sees when it loads the built plug-in: the name, the two parameters in their order
// with their texts, and the buses.
class HostedDescription : public ::testing::TestWithParam<PluginFormatKind>
{
};

namespace
{
    /** The plug-in's own parameters: everything but the bypass switch a wrapper may add. */
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> own;

        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter())
                own.add (parameter);

        return own;
    }

    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST_P (HostedDescription, LoadsTheBuiltBinaryUnderItsName)
{
    const auto plugin = createHostedInstance (GetParam());
    ASSERT_NE (plugin, nullptr);

    // An installed copy found first on the host's search path would make every other test moot.
    const auto binary = loadedBinaryPath (GetParam());
    EXPECT_TRUE (juce::File (binary).isAChildOf (builtBundle (GetParam()))) << "loaded: " << binary;

    EXPECT_EQ (plugin->getName(), "Quellmar");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // LV2 has no tail to report; the VST3 host asks the plug-in.
    if (GetParam() == PluginFormatKind::vst3)
        EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_P (HostedDescription, ListsWidthAndEnabledWithTheirTexts)
{
    const auto plugin = createHostedInstance (GetParam());
    ASSERT_NE (plugin, nullptr);

    // A VST3 wrapper may add its own bypass switch, but only as the host's bypass parameter. In
    // LV2 `enabled` is the port designated lv2:enabled, which the host makes its bypass switch.
    const auto isLv2 = GetParam() == PluginFormatKind::lv2;
    ASSERT_EQ (ownParameters (*plugin).size(), isLv2 ? 1 : 2) << plugin->getParameters().size() << " parameters in all";
    auto* width = findParameter (*plugin, QuellmarParameter::width);
    const auto enabledForHost = hostParameter (*plugin, QuellmarParameter::enabled);
    ASSERT_NE (width, nullptr);
    ASSERT_TRUE (enabledForHost);
    auto* enabled = enabledForHost.parameter;
    EXPECT_EQ (enabled == plugin->getBypassParameter(), isLv2);

    // Both formats list the controls in the processor's order.
    EXPECT_EQ (width->getParameterIndex(), 0);
    EXPECT_EQ (enabled->getParameterIndex(), 1);

    EXPECT_FLOAT_EQ (width->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (width->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (enabledForHost.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (enabledForHost.getDefaultValue(), 1.0f);
    if (! isLv2)
    {
        EXPECT_EQ (enabled->getText (1.0f, 64), "On");
        EXPECT_EQ (enabled->getText (0.0f, 64), "Off");
    }

    struct Case
    {
        float normalised;
        const char* text;
        float plain;
    };

    const Case widthCases[] = {
        { 0.5f,   "0.00",  0.0f },
        { 0.375f, "-0.25", -0.25f },
        { 1.0f,   "1.00",  1.0f },
        { 0.0f,   "-1.00", -1.0f },
    };

    // VST3 hosts ask the plug-in for its texts; LV2 hosts format the plain value themselves and
    // have no unit for it, so there only the value behind the text is ours to check.
    for (const auto& c : widthCases)
    {
        const auto text = width->getText (c.normalised, 64);

        if (GetParam() == PluginFormatKind::vst3)
            EXPECT_EQ (text, c.text) << "at " << c.normalised;
        else
            EXPECT_FLOAT_EQ (text.getFloatValue(), c.plain) << "text " << text << " at " << c.normalised;
    }

    if (GetParam() == PluginFormatKind::vst3)
    {
        EXPECT_EQ (width->getLabel(), "%");
        EXPECT_EQ (width->getCurrentValueAsText(), "0.00");
    }

    EXPECT_EQ (width->getName (64), "Width");
    // In LV2 the host names its own bypass switch.
    if (! isLv2)
    {
        EXPECT_EQ (enabled->getLabel(), "");
        EXPECT_EQ (enabled->getName (64), "Enabled");
    }
}

TEST_P (HostedDescription, AcceptsStereoInAndOutOnly)
{
    const auto plugin = createHostedInstance (GetParam());
    ASSERT_NE (plugin, nullptr);

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();

    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBusesLayout(), layoutOf (stereo, stereo));

    struct Case
    {
        const char* name;
        juce::AudioChannelSet in, out;
        bool accepted;
    };

    const Case cases[] = {
        { "stereo to stereo", stereo, stereo, true },
        { "mono to mono",     mono,   mono,   false },
        { "mono to stereo",   mono,   stereo, false },
        { "stereo to mono",   stereo, mono,   false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedDescription, ::testing::ValuesIn (allFormats), FormatNamer());
