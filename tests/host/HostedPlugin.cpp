#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace
{
    /** Points HOME at an empty folder for its lifetime. */
    struct HomeOverride
    {
        HomeOverride()
        {
            if (const auto* home = std::getenv ("HOME"))
                previous = home;

            ::setenv ("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
        }

        ~HomeOverride()
        {
            if (previous.isNotEmpty())
                ::setenv ("HOME", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("HOME");
        }

        juce::String previous;
        juce::File emptyHome { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("QuellmarHostTests-no-home-" + juce::String (juce::Time::currentTimeMillis())) };
    };

    // One scan per process: the formats keep their plug-in lists (and the LV2 world) alive.
    struct Host
    {
        Host()
        {
            manager.addFormat (vst3 = new juce::VST3PluginFormat());

            {
                // The LV2 format scans the user's folders first, and the first bundle found under a
                // URI wins: an installed copy in ~/.lv2 would shadow the build's bundle.
                const HomeOverride noUserPlugins;
                manager.addFormat (lv2 = new juce::LV2PluginFormat());
            }

            juce::OwnedArray<juce::PluginDescription> found;
            vst3->findAllTypesForFile (found, builtBundle (PluginFormatKind::vst3).getFullPathName());

            // The LV2 world loads the build's folder; plug-ins are then found by URI, not by path.
            lv2->searchPathsForPlugins (juce::FileSearchPath (builtBundle (PluginFormatKind::lv2)
                                                                  .getParentDirectory().getFullPathName()),
                                        false, false);
            lv2->findAllTypesForFile (found, QUELLMAR_LV2_URI);

            for (auto* description : found)
            {
                if (description->pluginFormatName == vst3->getName())
                    vst3Description = std::make_unique<juce::PluginDescription> (*description);
                else if (description->pluginFormatName == lv2->getName())
                    lv2Description = std::make_unique<juce::PluginDescription> (*description);
            }
        }

        const juce::PluginDescription* descriptionFor (PluginFormatKind kind) const
        {
            return kind == PluginFormatKind::vst3 ? vst3Description.get() : lv2Description.get();
        }

        juce::AudioPluginFormatManager manager;
        juce::AudioPluginFormat* vst3 = nullptr;
        juce::AudioPluginFormat* lv2 = nullptr;
        std::unique_ptr<juce::PluginDescription> vst3Description, lv2Description;
    };

    Host& host()
    {
        static Host instance;
        return instance;
    }
}

std::string formatName (PluginFormatKind kind)
{
    return kind == PluginFormatKind::vst3 ? "VST3" : "LV2";
}

juce::File builtBundle (PluginFormatKind kind)
{
    // A packaged or installed copy can be tested in place of the build's own bundles.
    const auto* fromEnvironment = std::getenv (kind == PluginFormatKind::vst3 ? "QUELLMAR_VST3_BUNDLE" : "QUELLMAR_LV2_BUNDLE");

    if (fromEnvironment != nullptr && *fromEnvironment != 0)
        return juce::File (fromEnvironment);

    return juce::File (kind == PluginFormatKind::vst3 ? QUELLMAR_VST3_BUNDLE : QUELLMAR_LV2_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (PluginFormatKind kind, double sampleRate, int blockSize)
{
    const auto* description = host().descriptionFor (kind);

    if (description == nullptr)
    {
        ADD_FAILURE() << formatName (kind) << ": the plug-in was not found in " << builtBundle (kind).getFullPathName();
        return {};
    }

    juce::String error;
    auto instance = host().manager.createPluginInstance (*description, sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << formatName (kind) << ": instantiation failed: " << error;

    return instance;
}

juce::String loadedBinaryPath (PluginFormatKind kind)
{
    const juce::String binaryName = kind == PluginFormatKind::vst3 ? "/Quellmar.so" : "/libQuellmar.so";
    std::ifstream maps ("/proc/self/maps");

    for (std::string line; std::getline (maps, line);)
    {
        const auto text = juce::String (line);

        if (text.endsWith (binaryName))
            return text.fromFirstOccurrenceOf ("/", true, false);
    }

    return {};
}
