#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Our CLAP file, loaded by the tests' small CLAP host and presented as a framework plug-in
    instance, so the hosted benchmarks drive it exactly as they drive the VST3 and LV2 builds:
    parameter changes become CLAP events at the start of the next block. */
namespace HostedClap
{
    /** A new instance, or null when the file cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& file, double sampleRate, int blockSize);
}
