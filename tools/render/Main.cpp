#include <juce_events/juce_events.h>

#include "RenderCommand.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
    std::atomic<bool> stopRequested { false };

    extern "C" void requestStop (int)
    {
        stopRequested.store (true);
    }
}

int main (int argc, char* argv[])
{
    // The parameter state runs a timer, which wants a message manager; no window is ever opened.
    const juce::ScopedJuceInitialiser_GUI framework;

    // Ctrl-C ends the render between blocks, so the temporary output is removed, not left behind.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    QuellmarRender::Console console;
    console.out = [] (const juce::String& text) { std::cout << text << std::flush; };
    console.err = [] (const juce::String& text) { std::cerr << text << std::flush; };
    console.errIsTerminal = ::isatty (STDERR_FILENO) != 0;
    console.stopRequested = [] { return stopRequested.load(); };

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto status = QuellmarRender::runCommandLine (args, console);
    return stopRequested.load() ? 128 + SIGINT : status;
}
