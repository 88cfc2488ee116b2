/*
 * Tests what the built CLAP plug-in shows a host: the single descriptor in its factory, its audio
 * ports, latency and extensions, its three parameters with their ranges, flags and text
 * conversions, and how values sent by the host are clamped and snapped to a grid. Each test gets
 * the plug-in file from the fixture's ClapLibrary. When a test needs an instance, it creates one
 * through ClapHostedPlugin against the test host. Results are read back through the plug-in's own
 * params and ports extensions, so each test sees what a host would see.
 */
#include "ClapHost.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <clap/plugin-features.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace
{
// Each test loads its own ClapLibrary. A failed load is recorded instead of thrown, so tests first
// assert isLoaded and print the recorded error.
struct ClapDescription : ::testing::Test
{
    ClapLibrary library { builtClapFile() };
};

TEST_F (ClapDescription, OneDescriptorWithOurIdVersionAndFeatures)
{
    ASSERT_TRUE (library.isLoaded()) << library.error();
    ASSERT_EQ (library.factory->get_plugin_count (library.factory), 1u);
    // Index 1 is one past the single plug-in, so the factory must answer nullptr rather than a
    // descriptor.
    EXPECT_EQ (library.factory->get_plugin_descriptor (library.factory, 1), nullptr);

    const auto* d = library.factory->get_plugin_descriptor (library.factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, quellmarClapId);
    EXPECT_STREQ (d->name, "Quellmar");
    EXPECT_STREQ (d->vendor, "Tarnwick Audio");
    EXPECT_STREQ (d->version, QUELLMAR_VERSION_STRING);

    std::set<std::string> features;
    // The features array ends with a null entry, and the loop also accepts a null array.
    // Collecting into a set means feature order does not matter.
    for (auto** f = d->features; f != nullptr && *f != nullptr; ++f)
        features.insert (*f);

    EXPECT_EQ (features, (std::set<std::string> { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO }));
}

TEST_F (ClapDescription, RefusesOtherIdsAndUnknownFactories)
{
    ASSERT_TRUE (library.isLoaded()) << library.error();
    // A factory ID the entry does not provide must give nullptr.
    EXPECT_EQ (library.entry->get_factory ("clap.preset-discovery-factory"), nullptr);

    // create_plugin is asked for an ID the factory does not list, so no instance comes back.
    ClapHostedPlugin other (library, "audio.tarnwick.other");
    EXPECT_FALSE (other.isValid());
}

TEST_F (ClapDescription, OneStereoMainPortEachWayInPlaceNoLatencyNoNotes)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_NE (hosted.audioPorts, nullptr);

    for (const bool isInput : { true, false })
    {
        ASSERT_EQ (hosted.audioPorts->count (hosted.plugin, isInput), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (hosted.audioPorts->get (hosted.plugin, 0, isInput, &info));
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.flags, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
        // In-place pairing names the port of the other direction by ID, so each port naming its
        // own ID pairs the input with the output.
        EXPECT_EQ (info.in_place_pair, info.id);
        EXPECT_FALSE (hosted.audioPorts->get (hosted.plugin, 1, isInput, &info));
    }

    ASSERT_NE (hosted.latency, nullptr);
    EXPECT_EQ (hosted.latency->get (hosted.plugin), 0u);
    // The plug-in takes no notes, so it offers no note-ports extension at all rather than zero
    // ports.
    EXPECT_EQ (hosted.plugin->get_extension (hosted.plugin, "clap.note-ports"), nullptr);
    ASSERT_NE (hosted.state, nullptr);
    ASSERT_NE (hosted.gui, nullptr);
}

TEST_F (ClapDescription, ParametersWidthEnabledAndTheHostsBypass)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_NE (hosted.params, nullptr);
    ASSERT_EQ (hosted.params->count (hosted.plugin), 3u);

    struct Expected
    {
        const char* name;
        double min, max, defaultValue;
        uint32_t flags;
    };

    // Position in this table is also the parameter ID, which the loop checks. Only Bypass carries
    // the bypass flag that lets a host map its own bypass onto it.
    const Expected expected[] {
        { "Width", -1.0, 1.0, 0.0, CLAP_PARAM_IS_AUTOMATABLE },
        { "Enabled", 0.0, 1.0, 1.0, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED },
        { "Bypass", 0.0, 1.0, 0.0, CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS },
    };

    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        clap_param_info_t info {};
        ASSERT_TRUE (hosted.params->get_info (hosted.plugin, i, &info));
        EXPECT_EQ (info.id, i);
        EXPECT_STREQ (info.name, expected[i].name);
        EXPECT_EQ (info.min_value, expected[i].min);
        EXPECT_EQ (info.max_value, expected[i].max);
        EXPECT_EQ (info.default_value, expected[i].defaultValue);
        EXPECT_EQ (info.flags, expected[i].flags);
        // A fresh instance must report each default through get_value.
        EXPECT_EQ (hosted.paramValue (i), expected[i].defaultValue);
    }

    clap_param_info_t info {};
    // ID 3 is past the last parameter, so both info and value are refused.
    EXPECT_FALSE (hosted.params->get_info (hosted.plugin, 3, &info));
    double value = 0.0;
    EXPECT_FALSE (hosted.params->get_value (hosted.plugin, 3, &value));
}

TEST_F (ClapDescription, ValueTextsAreTheParametersOwn)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());

    struct Case
    {
        clap_id id;
        double value;
        uint32_t size;
        const char* text;
    };

    // Width shows two decimals, so 1/3 becomes "0.33". With a size of 3, "-0.25" keeps two
    // characters plus the terminator. The switches show On or Off.
    const Case cases[] {
        { 0, -0.25, 64, "-0.25" },
        { 0, 0.0, 64, "0.00" },
        { 0, 1.0, 64, "1.00" },
        { 0, 1.0 / 3.0, 64, "0.33" },
        { 0, -0.25, 3, "-0" },     // cut to what the host's buffer holds, terminator included
        { 1, 1.0, 64, "On" },
        { 1, 0.0, 64, "Off" },
        { 2, 1.0, 64, "On" },
        { 2, 0.0, 64, "Off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hosted.paramText (c.id, c.value, c.size), c.text) << "id " << c.id << " value " << c.value;

    struct Parse
    {
        clap_id id;
        const char* text;
        double value;
    };

    // Parsing snaps and clamps: "0.333" gives 0.33 and "5" gives Width's maximum of 1. The
    // switches accept words in either case and digits. Comparing as float allows for
    // single-precision storage.
    const Parse parses[] {
        { 0, "-0.25", -0.25 },
        { 0, "0.333", 0.33 },
        { 0, "5", 1.0 },
        { 1, "Yes", 1.0 },
        { 1, "off", 0.0 },
        { 1, "0", 0.0 },
        { 2, "on", 1.0 },
        { 2, "false", 0.0 },
    };

    for (const auto& p : parses)
    {
        // Starting far outside every range means a call that claims success without writing the
        // value fails the comparison.
        double value = -100.0;
        EXPECT_TRUE (hosted.params->text_to_value (hosted.plugin, p.id, p.text, &value));
        EXPECT_FLOAT_EQ ((float) value, (float) p.value) << "id " << p.id << " text " << p.text;
    }
}

TEST_F (ClapDescription, HostValuesTakeTheParametersRangeAndGrid)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());

    struct Case
    {
        clap_id id;
        double sent, held;
    };

    // The plain values the processor itself holds after the same request, to the bit.
    QuellmarAudioProcessor reference;
    // Sets Width through a second processor's normalised value and reads its raw value back, so
    // each expected value is exactly what float storage holds for that grid step, not the literal
    // double.
    const auto heldBy = [&reference] (double plain)
    {
        auto* width = reference.parameters.getParameter ("width");
        width->setValueNotifyingHost (width->convertTo0to1 ((float) plain));
        return (double) reference.parameters.getRawParameterValue ("width")->load();
    };

    // Width snaps to hundredths and clamps to [-1, 1]. The two switches round at 0.5, so 0.49
    // gives 0 and 0.5 gives 1.
    const Case cases[] {
        { 0, 1.0 / 3.0, heldBy (0.33) },
        { 0, -0.256, heldBy (-0.26) },
        { 0, 7.0, 1.0 },
        { 0, -7.0, -1.0 },
        { 1, 0.49, 0.0 },
        { 1, 0.5, 1.0 },
        { 2, 0.7, 1.0 },
        { 2, 0.2, 0.0 },
    };

    ClapEventList events;

    for (const auto& c : cases)
    {
        events.clear();
        events.addParamValue (0, c.id, c.sent);
        // The instance is never activated here, so the main-thread flush alone must apply the
        // input events. No output list is passed.
        hosted.params->flush (hosted.plugin, events.input(), nullptr);
        EXPECT_EQ (hosted.paramValue (c.id), c.held) << "id " << c.id << " sent " << c.sent;
        // The held value must sit on the hundredth grid: for 0.33, rounding 33.0 / 100 returns the
        // value itself.
        EXPECT_NEAR (hosted.paramValue (c.id), std::round (hosted.paramValue (c.id) * 100.0) / 100.0, 1.0e-6);
    }

    // Not a number is no value at all.
    events.clear();
    events.addParamValue (0, 0, std::nan (""));
    hosted.params->flush (hosted.plugin, events.input(), nullptr);
    // NaN is ignored, so Width keeps -1.0 from the earlier case that sent -7.
    EXPECT_EQ (hosted.paramValue (0), -1.0);
}
}
