// Which threads the plug-in starts and which threads it accepts calls on: the audio side starts
// none (only an open editor runs the framework), instances may be made on any thread at once, and
// with the host's thread check every call is held to the thread the API marks for it.
#include "ClapSessions.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
/** Holds threads until all of them have arrived, round after round. */
class StartLine
{
public:
    explicit StartLine (int count) : expected (count) {}

    void arriveAndWait()
    {
        std::unique_lock<std::mutex> hold (lock);
        const auto round = generation;

        if (++arrived == expected)
        {
            arrived = 0;
            ++generation;
            allThere.notify_all();
            return;
        }

        allThere.wait (hold, [&] { return generation != round; });
    }

private:
    std::mutex lock;
    std::condition_variable allThere;
    const int expected;
    int arrived = 0;
    long generation = 0;
};

/** One step of a host's session, with the process's thread count after it. */
struct Step
{
    std::string what;
    int threads;
};

std::string describe (const std::vector<Step>& steps)
{
    std::string text;

    for (const auto& step : steps)
        text += "  " + step.what + ": " + std::to_string (step.threads) + "\n";

    return text;
}

TEST (ClapThreads, TheAudioSideStartsNoThread)
{
    const auto before = threadsInProcess();
    std::vector<Step> steps;
    const auto record = [&] (std::string what) { steps.push_back ({ std::move (what), threadsInProcess() }); };

    {
        ClapLibrary library (builtClapFile());
        ASSERT_TRUE (library.isLoaded()) << library.error();
        record ("library loaded");

        ClapHostOptions options;
        options.initialise = false;
        ClapHostedPlugin hosted (library, quellmarClapId, options);
        ASSERT_TRUE (hosted.isValid());
        record ("create_plugin");

        ASSERT_TRUE (hosted.initialise());
        record ("init");

        ASSERT_TRUE (hosted.activate (48000.0, 256));
        record ("activate, start_processing");

        auto buffer = makeStereoNoise (256, 1);
        ClapEventList events;

        for (int block = 0; block < 8; ++block)
        {
            events.clear();
            events.addParamValue ((uint32_t) block * 16, 0, -0.9 + 0.25 * block);
            events.addParamValue (100, 1, block % 3 == 0 ? 0.0 : 1.0);
            hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, events.input());
        }

        record ("process with events");

        const auto saved = hosted.saveState();
        ASSERT_FALSE (saved.empty());
        record ("state save");

        ASSERT_TRUE (hosted.loadState (saved));
        record ("state load");

        hosted.flushParams();
        hosted.deactivate();
        record ("stop_processing, deactivate");
    }

    record ("destroy");

    std::cout << "threads before loading: " << before << "\n" << describe (steps);

    for (const auto& step : steps)
        EXPECT_EQ (step.threads, before) << "after " << step.what;
}

// The factory is thread-safe: four threads make and destroy instances at once, each thread the
// main thread of its own instances, with and without `init`, as scanning hosts do.
TEST (ClapThreads, InstancesAreMadeOnAnyThreadAtOnce)
{
    ClapLibrary library (checkedClapFile());
    ASSERT_TRUE (library.isLoaded()) << library.error();

    constexpr int numThreads = 4, rounds = 25;
    StartLine start (numThreads);
    std::atomic<int> made { 0 }, failed { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < rounds; ++round)
            {
                // All four threads enter create_plugin together in every round.
                start.arriveAndWait();

                ClapHostOptions options;
                options.initialise = (round + t) % 2 == 0;
                ClapHostedPlugin hosted (library, quellmarClapId, options);
                (hosted.isValid() ? made : failed)++;
            }
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (made.load(), numThreads * rounds);
    EXPECT_EQ (failed.load(), 0);
}

//==============================================================================
/** A host call the API marks for one thread, made on another. */
struct WrongThreadCall
{
    const char* call;
    std::function<void (ClapHostedPlugin&)> make;
};

void onAnotherThread (const std::function<void()>& call)
{
    std::thread other (call);
    other.join();
}

using ClapThreadCheckDeathTest = ::testing::Test;

TEST_F (ClapThreadCheckDeathTest, EachCallIsHeldToItsThread)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";

    const WrongThreadCall calls[] {
        { "clap_plugin_state.save", [] (ClapHostedPlugin& h) { onAnotherThread ([&] { h.saveState(); }); } },
        { "clap_plugin_params.get_value", [] (ClapHostedPlugin& h) { onAnotherThread ([&] { h.paramValue (0); }); } },
        { "clap_plugin.activate", [] (ClapHostedPlugin& h) { onAnotherThread ([&] { h.plugin->activate (h.plugin, 48000.0, 1, 64); }); } },
        { "clap_plugin_gui.create", [] (ClapHostedPlugin& h) { onAnotherThread ([&] { h.gui->create (h.plugin, CLAP_WINDOW_API_X11, false); }); } },
        // On the main thread, but not marked by the host as its audio thread.
        { "clap_plugin.process", [] (ClapHostedPlugin& h)
          {
              h.plugin->activate (h.plugin, 48000.0, 1, 64);
              clap_process_t process {};
              h.plugin->process (h.plugin, &process);
          } },
        { "clap_plugin.start_processing", [] (ClapHostedPlugin& h)
          {
              h.plugin->activate (h.plugin, 48000.0, 1, 64);
              h.plugin->start_processing (h.plugin);
          } },
        // While active, flush belongs to the audio thread.
        { "clap_plugin_params.flush", [] (ClapHostedPlugin& h)
          {
              h.plugin->activate (h.plugin, 48000.0, 1, 64);
              h.params->flush (h.plugin, nullptr, nullptr);
          } },
    };

    ClapLibrary library (checkedClapFile());
    ASSERT_TRUE (library.isLoaded()) << library.error();

    for (const auto& wrong : calls)
    {
        SCOPED_TRACE (wrong.call);
        EXPECT_DEATH (
            {
                ClapHostedPlugin hosted (library, quellmarClapId);
                wrong.make (hosted);
            },
            std::string (wrong.call) + " called off");
    }
}

// The same calls on the threads they belong to pass the checks; a host without the extension is
// not checked at all.
TEST (ClapThreadCheck, RightThreadsPassAndNoCheckWithoutTheHostsExtension)
{
    ClapLibrary library (checkedClapFile());
    ASSERT_TRUE (library.isLoaded()) << library.error();

    for (const bool offered : { true, false })
    {
        SCOPED_TRACE (offered ? "thread check offered" : "no thread check");
        ClapHostOptions options;
        options.threadCheck = offered;
        ClapHostedPlugin hosted (library, quellmarClapId, options);
        ASSERT_TRUE (hosted.isValid());
        EXPECT_FALSE (hosted.saveState().empty());
        ASSERT_TRUE (hosted.activate (48000.0, 64));

        auto buffer = makeStereoNoise (64, 2);
        EXPECT_EQ (hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 64, nullptr),
                   CLAP_PROCESS_CONTINUE);
        hosted.flushParams();
        hosted.deactivate();

        if (! offered)
            onAnotherThread ([&] { EXPECT_FALSE (hosted.saveState().empty()); });
    }
}
}
