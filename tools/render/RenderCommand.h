#pragma once

#include "RenderOptions.h"

#include <functional>

namespace QuellmarRender
{
    /** Where the command's words go: the report to standard output, errors and the progress
        bar to standard error. */
    struct Console
    {
        std::function<void (const juce::String&)> out, err;
        bool errIsTerminal = false;

        /** Polled between blocks; true once the user asked to stop. */
        std::function<bool()> stopRequested;
    };

    inline constexpr int exitOk = 0;
    inline constexpr int exitFailed = 1;
    inline constexpr int exitUsage = 2;

    /** Runs one render as the options say. Returns the process exit status. */
    int runRender (const RenderOptions& options, Console& console);

    /** Parses the arguments and runs; prints usage and errors. */
    int runCommandLine (const juce::StringArray& args, Console& console);
}
