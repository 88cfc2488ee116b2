#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace QuellmarRender
{
    /** Everything the command line asks for, checked for form but not yet against the files. */
    struct RenderOptions
    {
        juce::String inputPath;
        juce::String outputPath;
        std::optional<float> width;
        std::optional<bool> enabled;
        int blockSize = 512;
        juce::String statePath;
        juce::String saveStatePath;
        juce::String automationPath;
        bool sameFormat = false;
        bool force = false;
        bool json = false;
        bool showHelp = false;
    };

    struct ParsedArguments
    {
        RenderOptions options;
        juce::String error;   // empty when the arguments were usable

        bool ok() const noexcept  { return error.isEmpty(); }
    };

    inline constexpr int maxBlockSize = 1 << 20;

    /** Parses the arguments after the program name. */
    ParsedArguments parseArguments (const juce::StringArray& args);

    /** The usage text that --help prints. */
    juce::String usageText();
}
