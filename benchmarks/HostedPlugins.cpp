/*
 * Finds and creates the plug-ins the benchmarks host. LV2 and VST3 entries go through a format
 * manager held in host, which initialise creates and shutdown destroys; their descriptions are
 * looked up once and cached by label. CLAP entries are passed to HostedClap instead. Lookups made
 * while host is absent return null.
 */
#include "HostedPlugins.h"

#include "HostedClap.h"

namespace HostedPlugins
{
namespace
{
    const juce::String artefacts (QUELLMAR_ARTEFACTS_DIR);

    struct Host
    {
        juce::AudioPluginFormatManager formats;
        std::map<std::string, std::unique_ptr<juce::PluginDescription>> descriptions;
    };

    std::unique_ptr<Host> host;

    juce::AudioPluginFormat* formatNamed (const juce::String& name)
    {
        for (auto* f : host->formats.getFormats())
            if (f->getName() == name)
                return f;

        return nullptr;
    }

    const juce::PluginDescription* describe (const Entry& entry)
    {
        if (host == nullptr)
            return nullptr;

        if (const auto found = host->descriptions.find (entry.label); found != host->descriptions.end())
            return found->second.get();

        // The slot is made before the search, so an entry that finds nothing is cached as null and
        // never searched again.
        auto& slot = host->descriptions[entry.label];

        if (auto* format = formatNamed (entry.format))
        {
            // Our LV2 bundle lives in the build folder, outside the standard search path.
            if (entry.format == "LV2" && entry.ours)
                format->searchPathsForPlugins (juce::FileSearchPath (artefacts + "/LV2"), true, false);

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, entry.identifier);

            // When a file or URI yields several types, the first one is used.
            if (! found.isEmpty())
                slot.reset (found.removeAndReturn (0));
        }

        return slot.get();
    }
}

const std::vector<Entry>& all()
{
    // Each entry gives label, format, identifier, width control, on/off control and whether it is
    // ours. mda has no on/off control, so its off and crossfade runs are skipped.
    static const std::vector<Entry> entries {
        { "vst3", "VST3", artefacts + "/VST3/Quellmar.vst3", "Width", "Enabled", true },
        // Our LV2 designates `enabled` lv2:enabled, which the framework's hosting makes its bypass.
        { "lv2", "LV2", "https://tarnwick.audio/plugins/quellmar-2", "Width", "Bypass", true },
        { "clap", "CLAP", artefacts + "/CLAP/Quellmar.clap", "Width", "Enabled", true },
        { "calf", "LV2", "http://calf.sourceforge.net/plugins/StereoTools", "S Level", "Bypass", false },
        { "invada", "LV2", "http://invadarecords.com/plugins/lv2/input", "Stereo Width", "Bypass", false },
        { "mda", "LV2", "http://drobilla.net/plugins/mda/Image", "S Width", "", false },
    };
    return entries;
}

void initialise()
{
    host = std::make_unique<Host>();
    host->formats.addDefaultFormats();
}

void shutdown()
{
    host.reset();
}

bool isAvailable (const Entry& entry)
{
    // For CLAP, being available means a whole instance can be created; that instance is discarded
    // at once.
    if (entry.format == "CLAP")
        return HostedClap::create (entry.identifier, 48000.0, 512) != nullptr;

    return describe (entry) != nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> create (const Entry& entry, double sampleRate, int blockSize)
{
    // The framework we build on hosts no CLAP: our tests' own host does.
    if (entry.format == "CLAP")
        return HostedClap::create (entry.identifier, sampleRate, blockSize);

    const auto* description = describe (entry);

    if (description == nullptr)
        return nullptr;

    juce::String error;
    // error receives the format manager's message but is not passed on, so a failure shows only as
    // null.
    return host->formats.createPluginInstance (*description, sampleRate, blockSize, error);
}
}
