#pragma once

#include "RenderOptions.h"

#include <functional>

namespace QuellmarRender
{
    /** Where the command's words go: the report to standard output, warnings, errors and the
        progress bar to standard error. */
    struct Console
    {
        std::function<void (const juce::String&)> out, err;
        bool errIsTerminal = false;
    };

    inline constexpr int exitOk = 0;
    inline constexpr int exitFailed = 1;
    inline constexpr int exitUsage = 2;

    /** Renders one input to one output ("-" for the standard streams) as the options say, and
        draws the picture when picturePath is not empty. Returns the process exit status. */
    int renderOne (const RenderOptions& options, const juce::String& inputPath, const juce::String& outputPath,
                   const juce::String& picturePath, Console& console);

    /** Parses the arguments and runs; prints usage and errors. */
    int runCommandLine (const juce::StringArray& args, Console& console);
}
