#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Automation.h"
#include "StereoStats.h"

#include <functional>

class QuellmarAudioProcessor;

namespace QuellmarRender
{
    /** Runs a whole file through the processor block by block, as a host's offline render
        would, measuring the stereo image before and after. */
    struct OfflineRender
    {
        int blockSize = 512;
        const Automation* automation = nullptr;

        /** Told the share done (0 to 1) after each block; returning false stops the render. */
        std::function<bool (double)> onProgress;

        struct Result
        {
            StereoStats before, after;
            juce::String error;   // empty on success
        };

        Result run (QuellmarAudioProcessor& processor, juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer) const;
    };

    /** Sets a parameter's plain value the way a host does, through its normalised value. */
    void setPlainValue (QuellmarAudioProcessor& processor, const juce::ParameterID& id, float plainValue);
}
