#pragma once

#include <juce_core/juce_core.h>

#include "StereoStats.h"

namespace QuellmarRender
{
    /** What one render did, for the text and JSON reports. */
    struct RenderReport
    {
        juce::String inputPath, outputPath, outputFormat, automationPath;
        juce::String picturePath;   // the picture written, as given; empty without one
        double sampleRate = 0.0;
        long long numSamples = 0;
        float width = 0.0f;
        bool enabled = true;
        int blockSize = 0;
        bool outputIsFloat = true;
        StereoStats before, after;
        long long clippedSamples = 0;

        /** Warnings found before or while rendering: a short input, a state that was mended,
            automation that does nothing. */
        juce::StringArray notes;

        /** Things the user should know about the result, the notes first; empty when all is well. */
        juce::StringArray warnings() const;

        juce::String toText() const;
        juce::String toJson() const;
    };
}
