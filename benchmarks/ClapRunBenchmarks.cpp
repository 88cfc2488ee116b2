#include "BenchSupport.h"

#include "ClapHost.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

// Our CLAP file driven through its C entry points alone, by the tests' small CLAP host, as a CLAP
// host drives it: `process` on the host's buffers, in place, with a parameter event at frame 0
// whenever the host's value changes. Beside the `clap` column (the same file behind the
// framework's instance interface) this shows what the adapter itself costs per block.

namespace
{
using namespace BenchSupport;

/** The file to measure: QUELLMAR_BENCH_CLAP if set (to compare two builds), else this build's. */
std::string clapFile()
{
    if (const auto* chosen = std::getenv ("QUELLMAR_BENCH_CLAP"))
        return chosen;

    return QUELLMAR_ARTEFACTS_DIR "/CLAP/Quellmar.clap";
}

ClapLibrary* library()
{
    static const std::unique_ptr<ClapLibrary> loaded = std::make_unique<ClapLibrary> (clapFile());
    return loaded->isLoaded() ? loaded.get() : nullptr;
}

void runDirect (benchmark::State& state, Regime regime, int block)
{
    ClapHostedPlugin hosted (*library(), quellmarClapId);

    if (! hosted.isValid() || ! hosted.activate (sampleRate, (uint32_t) block))
    {
        state.SkipWithError ("the CLAP did not start");
        return;
    }

    InputRing ring (block);
    ClapEventList events;
    Settings sent { -100.0f, false };
    std::int64_t k = 0;

    for (auto _ : state)
    {
        const auto s = settingsFor (regime, k++);
        events.clear();

        if (s.width != sent.width || k == 1)
            events.addParamValue (0, 0, s.width);

        if (s.on != sent.on || k == 1)
            events.addParamValue (0, 1, s.on ? 1.0 : 0.0);

        sent = s;
        auto* const* channels = ring.next (state);
        hosted.process (channels, channels, (uint32_t) block, events.input());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * block);
}
}

void registerClapRunBenchmarks()
{
    if (library() == nullptr)
    {
        std::cerr << "clap-run: " << clapFile() << " did not load, skipped" << std::endl;
        return;
    }

    for (auto regime : allRegimes)
        for (auto block : blockSizes)
            benchmark::RegisterBenchmark (nameFor ("hosted", "clap-run", regime, block).c_str(),
                                          [regime, block] (benchmark::State& s) { runDirect (s, regime, block); });
}
