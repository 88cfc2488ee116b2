#include <juce_events/juce_events.h>

#include "RenderCommand.h"
#include "SafeOutputFile.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
    /** Every signal whose default action ends the program. */
    constexpr int terminatingSignals[] { SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                         SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF };

    /** Removes the temporary files, then ends the program by the same signal, so that the shell
        sees how it ended (and Ctrl-C stops a script that runs this). */
    extern "C" void removeTemporariesAndDie (int signalNumber)
    {
        QuellmarRender::removeTemporaryFilesNow();
        std::signal (signalNumber, SIG_DFL);
        ::raise (signalNumber);
    }

    void catchTerminatingSignals()
    {
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndDie;
        sigfillset (&action.sa_mask);

        for (const auto signalNumber : terminatingSignals)
            ::sigaction (signalNumber, &action, nullptr);
    }
}

int main (int argc, char* argv[])
{
    // The parameter state runs a timer, which wants a message manager; no window is ever opened.
    const juce::ScopedJuceInitialiser_GUI framework;

    catchTerminatingSignals();

    QuellmarRender::Console console;
    console.out = [] (const juce::String& text) { std::cout << text << std::flush; };
    console.err = [] (const juce::String& text) { std::cerr << text << std::flush; };
    console.errIsTerminal = ::isatty (STDERR_FILENO) != 0;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return QuellmarRender::runCommandLine (args, console);
}
