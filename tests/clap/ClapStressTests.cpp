// Many instances at once, each run through a host's whole sequence and destroyed at a random
// moment, while the main thread opens and closes editors: what the sanitizer builds watch for
// races, use after free and leaks. The seed is fixed, so every run makes the same calls.
#include "ClapSessions.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>
#include <iostream>
#include <random>
#include <thread>

namespace
{
constexpr int numThreads = 4, cyclesPerThread = 200;
constexpr uint32_t maxFrames = 512;

/** The stage of a host's sequence an instance is destroyed after. */
enum class Stage { created, initialised, activated, processing, stateRestored, deactivated };
constexpr int numStages = 6;

struct CycleResult
{
    int blocks = 0;
    int nonFiniteSamples = 0;
    int failedCalls = 0;
};

/** One instance's life on this thread (its main and its audio thread), decided by `random`. */
CycleResult runOneCycle (const ClapLibrary& library, std::mt19937& random, const std::vector<uint8_t>& someState)
{
    CycleResult result;
    const auto destroyAfter = (Stage) std::uniform_int_distribution<int> (0, numStages - 1) (random);
    const auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

    ClapHostOptions options;
    options.initialise = false;
    ClapHostedPlugin hosted (library, quellmarClapId, options);

    if (! hosted.isValid())
        return { 0, 0, 1 };

    if (destroyAfter == Stage::created)
        return result;

    if (! hosted.initialise())
        return { 0, 0, 1 };

    if (destroyAfter == Stage::initialised)
        return result;

    const double rates[] { 44100.0, 48000.0, 96000.0 };
    const auto rate = rates[pick (0, 2)];

    if (! hosted.activate (rate, maxFrames))
        return { 0, 0, 1 };

    if (destroyAfter == Stage::activated)
        return result;

    auto buffer = makeStereoNoise ((int) maxFrames, pick (0, 1000));
    juce::AudioBuffer<float> out (2, (int) maxFrames);
    ClapEventList events;
    const auto numBlocks = pick (1, 12);

    for (int block = 0; block < numBlocks; ++block)
    {
        const uint32_t sizes[] { 1, 64, 200, maxFrames };
        const auto frames = sizes[pick (0, 3)];
        events.clear();

        // Width anywhere (and past its range), the switch, the host's bypass, in frame order.
        uint32_t time = 0;

        for (int e = pick (0, 5); e > 0 && time < frames; --e)
        {
            const auto id = (clap_id) pick (0, 2);
            const auto value = id == 0 ? std::uniform_real_distribution<double> (-1.2, 1.2) (random) : (double) pick (0, 1);
            events.addParamValue (time, id, value);
            time += (uint32_t) pick (0, (int) frames / 2);
        }

        const auto inPlace = pick (0, 1) == 1;
        auto& target = inPlace ? buffer : out;

        if (hosted.process (buffer.getArrayOfReadPointers(), target.getArrayOfWritePointers(), frames, events.input())
            != CLAP_PROCESS_CONTINUE)
            ++result.failedCalls;

        for (int ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < frames; ++i)
                if (! std::isfinite (target.getSample (ch, (int) i)))
                    ++result.nonFiniteSamples;

        // Keep the input bounded when it is processed in place over and over.
        if (inPlace)
            buffer = makeStereoNoise ((int) maxFrames, block);

        ++result.blocks;

        // This thread is the instance's main thread too: it answers the plug-in's callback requests.
        hosted.runMainThreadCallback();

        if (pick (0, 15) == 0)
            hosted.reset();
    }

    if (destroyAfter == Stage::processing)
        return result;

    // A host saving and restoring while deactivated, as on a sample-rate change.
    hosted.deactivate();
    const auto saved = hosted.saveState();

    if (saved.empty() || ! hosted.loadState (pick (0, 1) == 0 ? saved : someState))
        ++result.failedCalls;

    if (destroyAfter == Stage::stateRestored)
        return result;

    if (! hosted.activate (rate, maxFrames))
        return { result.blocks, result.nonFiniteSamples, result.failedCalls + 1 };

    hosted.process (buffer.getArrayOfReadPointers(), out.getArrayOfWritePointers(), maxFrames, nullptr);
    ++result.blocks;
    hosted.deactivate();
    return result;
}

/** Opens, shows and closes one editor on this (the main) thread while it lives. */
bool openAndCloseEditor (const ClapLibrary& library, Display* display, std::mt19937& random)
{
    ClapHostedPlugin hosted (library, quellmarClapId);

    if (! hosted.isValid() || ! hosted.gui->create (hosted.plugin, CLAP_WINDOW_API_X11, false))
        return false;

    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 320, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    const auto shown = hosted.gui->set_parent (hosted.plugin, &window) && hosted.gui->show (hosted.plugin);

    // A few timer ticks, with host values on the way to the editor.
    for (int tick = std::uniform_int_distribution<int> (0, 6) (random); tick > 0; --tick)
    {
        ClapEventList events;
        events.addParamValue (0, 0, std::uniform_real_distribution<double> (-1.0, 1.0) (random));
        hosted.params->flush (hosted.plugin, events.input(), nullptr);
        hosted.runMainThreadCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        hosted.runDueTimers();
    }

    hosted.gui->destroy (hosted.plugin);
    XDestroyWindow (display, parent);
    XSync (display, False);
    return shown;
}

TEST (ClapStress, FourThreadsRunInstancesToARandomEndWhileTheMainThreadOpensEditors)
{
    ClapLibrary library (checkedClapFile());
    ASSERT_TRUE (library.isLoaded()) << library.error();

    std::vector<uint8_t> someState;
    {
        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        ClapEventList events;
        events.addParamValue (0, 0, -0.6);
        events.addParamValue (0, 1, 0.0);
        hosted.params->flush (hosted.plugin, events.input(), nullptr);
        someState = hosted.saveState();
    }

    std::atomic<int> running { numThreads };
    std::vector<CycleResult> results (numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            std::mt19937 random (20261213u + (unsigned) t);

            for (int cycle = 0; cycle < cyclesPerThread; ++cycle)
            {
                const auto one = runOneCycle (library, random, someState);
                results[(size_t) t].blocks += one.blocks;
                results[(size_t) t].nonFiniteSamples += one.nonFiniteSamples;
                results[(size_t) t].failedCalls += one.failedCalls;
            }

            --running;
        });

    // Editors only from this thread, the process's main thread, for as long as the others run.
    int editorsOpened = 0, editorsFailed = 0;
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
    {
        std::mt19937 random (7u);

        // At least a few, however quickly the others finish.
        while (running.load() > 0 || editorsOpened + editorsFailed < 5)
            (openAndCloseEditor (library, display, random) ? editorsOpened : editorsFailed)++;

        XCloseDisplay (display);
    }

    for (auto& thread : threads)
        thread.join();

    int blocks = 0;

    for (int t = 0; t < numThreads; ++t)
    {
        SCOPED_TRACE ("thread " + std::to_string (t));
        EXPECT_EQ (results[(size_t) t].failedCalls, 0);
        EXPECT_EQ (results[(size_t) t].nonFiniteSamples, 0);
        blocks += results[(size_t) t].blocks;
    }

    std::cout << numThreads * cyclesPerThread << " instances, " << blocks << " blocks; editors opened and closed: "
              << editorsOpened << (display == nullptr ? " (no display)" : "") << "\n";
    EXPECT_GT (blocks, numThreads * cyclesPerThread);
    EXPECT_EQ (editorsFailed, 0);
}
}
