#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The plug-ins the benchmarks host: the peers installed from the distribution, and our own
    VST3, LV2 and CLAP builds. */
namespace HostedPlugins
{
    struct Entry
    {
        std::string label;              // the column name in the table
        juce::String format;            // "LV2", "VST3" or "CLAP"
        juce::String identifier;        // LV2 URI, bundle or file path
        juce::String widthParameter;    // the control set to comparable widths
        juce::String onOffParameter;    // bypass (peers) or our Enabled; empty when there is none
        bool ours;                      // our parameters take our plain values directly
    };

    const std::vector<Entry>& all();

    /** Loads the formats; call once on the message thread before anything else here. */
    void initialise();
    void shutdown();

    bool isAvailable (const Entry& entry);

    /** A new instance, or null when the plug-in cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> create (const Entry& entry, double sampleRate, int blockSize);
}
