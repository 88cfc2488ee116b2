#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <string>

/** The two built plug-in formats, loaded through the framework's hosting as a host would. */
enum class PluginFormatKind
{
    vst3,
    lv2
};

/** "VST3" or "LV2": used in test names and failure messages. */
std::string formatName (PluginFormatKind kind);

/** Loads a fresh instance of the built plug-in in the given format; fails the calling test
    (and returns null) when the bundle cannot be found or instantiated. */
std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (PluginFormatKind kind,
                                                                 double sampleRate = 44100.0,
                                                                 int blockSize = 512);

/** The path of the loaded plug-in binary of that format in this process, or empty when none
    is loaded: the tests check that it lies inside the build's bundle, not an installed copy. */
juce::String loadedBinaryPath (PluginFormatKind kind);

/** The bundle the build made for that format, or the one QUELLMAR_VST3_BUNDLE or
    QUELLMAR_LV2_BUNDLE names in the environment. */
juce::File builtBundle (PluginFormatKind kind);

/** Prints the format by name in test names and failure messages. */
inline void PrintTo (PluginFormatKind kind, std::ostream* os) { *os << formatName (kind); }

/** Both formats, for INSTANTIATE_TEST_SUITE_P. */
inline constexpr PluginFormatKind allFormats[] = { PluginFormatKind::vst3, PluginFormatKind::lv2 };

/** Names parameterised test cases after the format. */
struct FormatNamer
{
    template <typename ParamInfo>
    std::string operator() (const ParamInfo& info) const { return formatName (info.param); }
};
