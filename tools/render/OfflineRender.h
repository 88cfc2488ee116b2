#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Automation.h"
#include "SoundFiles.h"
#include "StereoImageTrace.h"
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

        /** When set, the picture's statistics of the input and of the result, gathered in the same pass. */
        StereoImageTrace* beforeImage = nullptr;
        StereoImageTrace* afterImage = nullptr;

        /** Told the share done (0 to 1) after each block; returning false stops the render. */
        std::function<bool (double)> onProgress;

        struct Result
        {
            StereoStats before, after;
            std::int64_t framesRendered = 0;
            bool endedEarly = false;           // the input held fewer frames than it promised
            std::int64_t clippedSamples = 0;   // integer output samples beyond full scale
            juce::String error;                // empty on success
        };

        Result run (QuellmarAudioProcessor& processor, SoundInput& input, SoundOutput& output, const OutputFormat& format) const;
    };

    /** Sets a parameter's plain value the way a host does, through its normalised value. */
    void setPlainValue (QuellmarAudioProcessor& processor, const juce::ParameterID& id, float plainValue);
}
