#include "BenchSupport.h"

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <iostream>
#include <map>
#include <string>

// Our LV2 binary driven through its C entry points alone, as a plain LV2 host drives it: its
// `run` on the host's port buffers, with the control port values a host writes before each
// block. Beside the `lv2` column (the same binary under the framework's LV2 hosting) this shows
// what the adapter itself costs on top of the processor.

namespace
{
using namespace BenchSupport;

const LV2_Descriptor* ourDescriptor()
{
    static const LV2_Descriptor* const descriptor = []() -> const LV2_Descriptor*
    {
        auto* library = dlopen (QUELLMAR_ARTEFACTS_DIR "/LV2/Quellmar.lv2/Quellmar.so", RTLD_NOW | RTLD_LOCAL);
        auto* entry = library != nullptr ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor")) : nullptr;
        return entry != nullptr ? entry (0) : nullptr;
    }();
    return descriptor;
}

void runDirect (benchmark::State& state, Regime regime, int block)
{
    const auto* d = ourDescriptor();
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map { &uris, [] (LV2_URID_Map_Handle h, const char* uri)
    {
        auto& table = *static_cast<std::map<std::string, LV2_URID>*> (h);
        return table.emplace (uri, (LV2_URID) table.size() + 1).first->second;
    } };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature* features[] { &mapFeature, nullptr };

    auto* instance = d->instantiate (d, sampleRate, QUELLMAR_ARTEFACTS_DIR "/LV2/Quellmar.lv2/", features);
    float width = 0.0f, enabled = 1.0f;
    d->connect_port (instance, 4, &width);
    d->connect_port (instance, 5, &enabled);
    d->activate (instance);

    InputRing ring (block);
    std::int64_t k = 0;

    for (auto _ : state)
    {
        const auto s = settingsFor (regime, k++);
        width = s.width;
        enabled = s.on ? 1.0f : 0.0f;
        auto* const* channels = ring.next (state);
        // In place, as most hosts connect it.
        d->connect_port (instance, 0, channels[0]);
        d->connect_port (instance, 1, channels[1]);
        d->connect_port (instance, 2, channels[0]);
        d->connect_port (instance, 3, channels[1]);
        d->run (instance, (uint32_t) block);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * block);
    d->deactivate (instance);
    d->cleanup (instance);
}
}

void registerLv2RunBenchmarks()
{
    if (ourDescriptor() == nullptr)
    {
        std::cerr << "lv2-run: our LV2 binary did not load, skipped" << std::endl;
        return;
    }

    for (auto regime : allRegimes)
        for (auto block : blockSizes)
            benchmark::RegisterBenchmark (nameFor ("hosted", "lv2-run", regime, block).c_str(),
                                          [regime, block] (benchmark::State& s) { runDirect (s, regime, block); });
}
