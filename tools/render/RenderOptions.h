#pragma once

#include <juce_core/juce_core.h>

#include "SoundFiles.h"

#include <optional>

namespace QuellmarRender
{
    /** Everything the command line asks for, checked for form but not yet against the files. */
    struct RenderOptions
    {
        juce::StringArray inputPaths;
        juce::String outputPath;   // one input: its output ("-": standard output)
        juce::String outDir;       // several inputs: the folder their outputs go to
        std::optional<float> width;
        std::optional<bool> enabled;
        int blockSize = 512;
        juce::String statePath;
        juce::String saveStatePath;
        juce::String automationPath;
        juce::String plotPath;     // one input: the picture; with outDir: the folder the pictures go to
        float plotScale = 1.0f;    // the picture's size over its natural 1200 x 800
        std::optional<Container> container;   // nothing: WAV, or the input's with sameFormat
        bool sameFormat = false;
        std::optional<SampleType> sampleType; // nothing: chosen from the format and the input
        bool force = false;
        bool json = false;
        bool quiet = false;
        bool showHelp = false;
        bool showVersion = false;

        /** The one input of a single render. */
        const juce::String& inputPath() const  { return inputPaths.getReference (0); }
    };

    struct ParsedArguments
    {
        RenderOptions options;
        juce::String error;   // empty when the arguments were usable

        bool ok() const noexcept  { return error.isEmpty(); }
    };

    inline constexpr int maxBlockSize = 1 << 20;
    inline constexpr float maxPlotScale = 2.0f;   // HiDPI; larger pictures would pass 400 KB

    /** Parses the arguments after the program name. */
    ParsedArguments parseArguments (const juce::StringArray& args);

    /** The usage text that --help prints. */
    juce::String usageText();
}
