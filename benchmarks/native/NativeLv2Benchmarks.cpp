// The native-host column: LV2 plug-ins driven through lilv as jalv and Ardour drive them, with no
// framework in between. Our bundle and the Debian peers (benchmarks/packages.txt) run the same
// blocks of the same input in place, with the host writing the control ports before every block,
// at 64, 512 and 4096 frames. The peers' width controls are set by measurement to the image width
// our law gives (as the hosted benchmarks calibrate them); their bypass stands in for switching off.
//
//   QuellmarNativeLv2Benchmarks [--bundle DIR] [Google Benchmark options]
// DIR is the Quellmar.lv2 bundle to measure (default: this build's), so another build's bundle can
// be measured by the same loop.
#include "BenchSupport.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace BenchSupport;

struct Peer
{
    // The port names are matched exactly against each control port's name; label only names the
    // benchmarks.
    std::string label, uri, widthName, onOffName;   // port names; empty: none
    // ours means the width port takes our plain width directly. onOffIsBypass flips the on/off
    // sense, so on writes 0 and off writes 1.
    bool ours, onOffIsBypass;
};

// The first entry must stay ours, since main may rewrite its URI. Benchmarks hold references to
// these entries, so nothing resizes the vector after registration.
std::vector<Peer> plugins {
    { "quellmar", "https://tarnwick.audio/plugins/quellmar-2", "Width", "Enabled", true, false },
    { "mda", "http://drobilla.net/plugins/mda/Image", "S Width", "", false, false },
    { "invada", "http://invadarecords.com/plugins/lv2/input", "Stereo Width", "Bypass", false, true },
    { "calf", "http://calf.sourceforge.net/plugins/StereoTools", "S Level", "Bypass", false, true },
};

//==============================================================================
class World
{
public:
    // Builds the URID map, the block-length options and the feature list, then loads the system
    // plug-ins and the chosen bundle into a lilv world. The features point into this object, so it
    // is kept behind a unique_ptr and never moved.
    explicit World (const std::string& ourBundle)
    {
        // Ids are handed out from 1 in the order URIs are first seen: the size is read before the
        // insertion, and a URI already present keeps its id because emplace does not overwrite it.
        map = { this, [] (LV2_URID_Map_Handle h, const char* uri) -> LV2_URID
        {
            auto& ids = static_cast<World*> (h)->ids;
            return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
        } };
        const auto intType = map.map (this, LV2_ATOM__Int);
        // Both the nominal and the maximum block length point at blockLength; the all-zero entry
        // ends the option list.
        options = { { LV2_OPTIONS_INSTANCE, 0, map.map (this, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, map.map (this, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        mapFeature = { LV2_URID__map, &map };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        // Tells the plug-in that run gets no more frames than the maximum above; this feature
        // carries no data.
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // The null pointer ends the feature list, as lilv_plugin_instantiate expects.
        features = { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        world = lilv_world_new();
        // The system's plug-ins and specifications; ours only from the bundle asked for.
        auto* path = lilv_new_string (world, "/usr/lib/lv2");
        // Replacing the search path confines the scan to this one system directory; our bundle is
        // then added on its own.
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);
        // The bundle is passed as a directory URI with a trailing slash.
        auto* bundle = lilv_new_file_uri (world, nullptr, (ourBundle + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
    }

    ~World()  { lilv_world_free (world); }

    // Returns null when no loaded plug-in has this URI; main uses that to skip what is not
    // installed.
    const LilvPlugin* find (const std::string& uri) const
    {
        auto* node = lilv_new_uri (world, uri.c_str());
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        lilv_node_free (node);
        return plugin;
    }

    LilvWorld* world = nullptr;
    // Should be at least the largest block any benchmark runs, since a plug-in can size its
    // buffers from these options.
    int32_t blockLength = 4096;
    std::vector<const LV2_Feature*> features;

private:
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map {};
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
};

std::unique_ptr<World> world;

/** One running instance: audio ports found by position, control inputs at their defaults, the
    width and on/off controls found by name. */
class Instance
{
public:
    Instance (const Peer& p, const LilvPlugin* plugin) : peer (p)
    {
        // If instantiation fails this returns early with instance null: usable() then reports
        // false and the destructor does nothing.
        instance = lilv_plugin_instantiate (plugin, sampleRate, world->features.data());

        if (instance == nullptr)
            return;

        auto* audio = lilv_new_uri (world->world, LV2_CORE__AudioPort);
        auto* control = lilv_new_uri (world->world, LV2_CORE__ControlPort);
        auto* input = lilv_new_uri (world->world, LV2_CORE__InputPort);
        const auto ports = lilv_plugin_get_num_ports (plugin);
        // Sized once, before any pointer into it is taken. width, onOff and every connected
        // control port point at its elements, so it must not grow afterwards.
        values.resize (ports, 0.0f);

        for (uint32_t i = 0; i < ports; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);

            // Audio ports are split into inputs and outputs in index order and left unconnected
            // here; run connects them before every block.
            if (lilv_port_is_a (plugin, port, audio))
            {
                (lilv_port_is_a (plugin, port, input) ? audioIns : audioOuts).push_back (i);
                continue;
            }

            if (lilv_port_is_a (plugin, port, control))
            {
                LilvNode *fallback = nullptr, *low = nullptr, *high = nullptr;
                lilv_port_get_range (plugin, port, &fallback, &low, &high);
                // Every control port starts at its default, or 0 if it has none, so controls the
                // benchmark never touches sit where a host would leave them.
                values[i] = fallback != nullptr ? lilv_node_as_float (fallback) : 0.0f;
                auto* name = lilv_port_get_name (plugin, port);
                const std::string portName = lilv_node_as_string (name);

                if (portName == peer.widthName)
                {
                    width = &values[i];
                    // A missing bound falls back to 0 or 1, so the width range defaults to 0 to 1.
                    widthLow = low != nullptr ? lilv_node_as_float (low) : 0.0f;
                    widthHigh = high != nullptr ? lilv_node_as_float (high) : 1.0f;
                }
                else if (portName == peer.onOffName)
                {
                    onOff = &values[i];
                }

                lilv_node_free (name);
                lilv_node_free (fallback);
                lilv_node_free (low);
                lilv_node_free (high);
            }

            // Control ports, inputs and outputs alike, get their element of values; every other
            // port is connected to null.
            lilv_instance_connect_port (instance, i, lilv_port_is_a (plugin, port, control) ? &values[i] : nullptr);
        }

        lilv_node_free (audio);
        lilv_node_free (control);
        lilv_node_free (input);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // A plug-in is measured only if it has exactly two audio inputs, two audio outputs and a width
    // control found by name.
    bool usable() const  { return instance != nullptr && width != nullptr && audioIns.size() == 2 && audioOuts.size() == 2; }
    bool hasOnOff() const  { return onOff != nullptr; }

    /** In place, as most hosts connect it; the host connects the buffers before every block. */
    void run (float* const* channels, uint32_t frames)
    {
        // Inputs and outputs share the buffers, so the output overwrites the ring's block in
        // place.
        lilv_instance_connect_port (instance, audioIns[0], channels[0]);
        lilv_instance_connect_port (instance, audioIns[1], channels[1]);
        lilv_instance_connect_port (instance, audioOuts[0], channels[0]);
        lilv_instance_connect_port (instance, audioOuts[1], channels[1]);
        lilv_instance_run (instance, frames);
    }

    // Maps 0 to 1 onto the port's range: with a range of 0 to 2, v = 0.25 writes 0.5.
    void setWidthNormalised (float v)  { *width = widthLow + v * (widthHigh - widthLow); }
    // With a bypass control the sense flips: on writes 0 (not bypassed) and off writes 1. Without
    // an on/off port the call does nothing.
    void setOn (bool on)               { if (onOff != nullptr) *onOff = (on != peer.onOffIsBypass) ? 1.0f : 0.0f; }
    float* widthPort()                 { return width; }

    const Peer& peer;

private:
    LilvInstance* instance = nullptr;
    std::vector<float> values;
    std::vector<uint32_t> audioIns, audioOuts;
    float* width = nullptr;
    float* onOff = nullptr;
    float widthLow = 0.0f, widthHigh = 1.0f;
};

//==============================================================================
/** Output over input RMS of a pure side (which = 0) or pure mid (which = 1) 1 kHz tone. */
float measureGain (Instance& p, float normalised, int which)
{
    // Switched on so the measurement hears the processed sound, even on a plug-in whose switch is
    // a bypass.
    p.setWidthNormalised (normalised);
    p.setOn (true);
    std::vector<float> left (512), right (512);
    float* channels[] { left.data(), right.data() };
    double in = 0.0, out = 0.0;

    // Eight 512-frame blocks with the phase carried across them. Only the last block is measured,
    // so any ramp toward the new setting has seven blocks to settle.
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto v = 0.25f * std::sin ((float) (b * 512 + i) * 0.1309f);
            left[(size_t) i] = v;
            // Opposite channels make a pure side signal and equal channels a pure mid signal.
            right[(size_t) i] = which == 0 ? -v : v;
        }

        p.run (channels, 512);

        if (b == 7)
            for (int i = 0; i < 512; ++i)
            {
                const auto v = 0.25 * std::sin ((float) (b * 512 + i) * 0.1309f);
                // The measured component is taken back out as (L - R) / 2 for side or (L + R) / 2
                // for mid. For the pure input that is exactly v before processing, so out over in
                // is the plug-in's gain on it.
                const auto o = which == 0 ? (left[(size_t) i] - right[(size_t) i]) * 0.5 : (left[(size_t) i] + right[(size_t) i]) * 0.5;
                in += v * v;
                out += o * o;
            }
    }

    return (float) std::sqrt (out / in);
}

// The side-to-mid gain ratio at one setting; the 1e-6 floor keeps a silenced mid from dividing by
// zero.
float measureWidth (Instance& p, float v)  { return measureGain (p, v, 0) / std::max (measureGain (p, v, 1), 1.0e-6f); }

/** The peer's width control (normalised over its range) whose side-to-mid ratio is `ratio`. */
float calibrate (const Peer& peer, float ratio)
{
    // Shared by all benchmarks, so each peer and ratio is bisected only once, whether by main's
    // calibration print or by the first benchmark that needs it.
    static std::map<std::pair<std::string, int>, float> cache;
    // The ratio is keyed to four decimals: 1.23456 becomes 12346, so ratios that close share one
    // result.
    const auto key = std::pair { peer.uri, (int) std::lround (ratio * 10000.0f) };

    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    Instance p (peer, world->find (peer.uri));
    // Comparing the two ends of the range shows whether the ratio grows or shrinks with the
    // control, so the bisection works either way.
    const auto rising = measureWidth (p, 1.0f) > measureWidth (p, 0.0f);
    float a = 0.0f, b = 1.0f;

    // 24 halvings narrow the 0-to-1 interval to 2^-24, about 6e-8.
    for (int i = 0; i < 24; ++i)
    {
        // On a rising control, a ratio below the target means the answer lies above mid, so a
        // moves up. On a falling control the same reading moves b down instead.
        const auto mid = 0.5f * (a + b);
        ((measureWidth (p, mid) < ratio) == rising ? a : b) = mid;
    }

    return cache[key] = 0.5f * (a + b);
}

//==============================================================================
void runNative (benchmark::State& state, const Peer& peer, Regime regime, int block)
{
    // Each benchmark gets its own instance, activated before timing starts.
    Instance p (peer, world->find (peer.uri));

    // Without an on/off control the regimes that switch the plug-in off cannot run, so only those
    // are reported as skipped.
    if (! p.usable() || (! p.hasOnOff() && (regime == Regime::off || regime == Regime::crossfade)))
    {
        state.SkipWithError ("not available");
        return;
    }

    // Every value the run sends is worked out now, outside the timing.
    std::vector<float> widths (settingsPeriod);
    std::vector<bool> ons (settingsPeriod);

    // Settings repeat every settingsPeriod blocks, so one period of values is enough. calibrate
    // runs here, so no bisection falls inside the timed loop.
    for (std::int64_t k = 0; k < settingsPeriod; ++k)
    {
        const auto s = settingsFor (regime, k);
        // Our plug-in takes the plain width. A peer gets the position on its own control that
        // gives the side-to-mid ratio our width law gives.
        widths[(size_t) k] = peer.ours ? s.width : calibrate (peer, widthRatioFor (s.width));
        ons[(size_t) k] = s.on;
    }

    InputRing ring (block);
    std::int64_t k = 0;

    for (auto _ : state)
    {
        // Cycles through the precomputed period, so block k gets the settings settingsFor (regime,
        // k) would give.
        const auto index = (size_t) (k++ % settingsPeriod);

        // Writing the port's float directly is what a host does between blocks; the plug-in reads
        // it in the next run.
        if (peer.ours)
            *p.widthPort() = widths[index];
        else
            p.setWidthNormalised (widths[index]);

        p.setOn (ons[index]);
        p.run (ring.next (state), (uint32_t) block);
        // Makes the compiler treat all memory as read and written here, so the control writes for
        // each block are not folded together or dropped.
        benchmark::ClobberMemory();
    }

    // Throughput is counted in frames, so runs with different block sizes compare per sample.
    state.SetItemsProcessed (state.iterations() * block);
}

/** The same loop with no plug-in: what the host's side of it costs per block. */
void runEmptyLoop (benchmark::State& state, int block)
{
    // Keeps the ring, the two control values and the loop's bookkeeping, so the native columns can
    // be compared against the host side alone.
    InputRing ring (block);
    float width = 0.0f, on = 1.0f;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (width);
        benchmark::DoNotOptimize (on);
        benchmark::DoNotOptimize (ring.next (state));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * block);
}
}

int main (int argc, char** argv)
{
    // Defaults to this build's bundle; --bundle followed by a directory replaces it.
    std::string bundle = QUELLMAR_LV2_BUNDLE_PATH;

    // Only the first --bundle is taken, and only if a value follows it; a trailing --bundle is
    // left in the arguments.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--bundle") == 0)
        {
            bundle = argv[i + 1];
            // Shifts the remaining arguments down by two, the last step copying the null that ends
            // argv, so Initialize never sees --bundle or its value.
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }

    benchmark::Initialize (&argc, argv);
    // The world loads the chosen bundle before any lookup, so the find below sees our plug-in
    // under either URI.
    world = std::make_unique<World> (bundle);

    // A bundle built before the current URI has our plug-in under the earlier one.
    if (world->find (plugins.front().uri) == nullptr)
        plugins.front().uri = "https://tarnwick.audio/plugins/quellmar";

    std::cerr << "native: our bundle " << bundle << ", " << plugins.front().uri << std::endl;

    for (const auto& peer : plugins)
    {
        if (world->find (peer.uri) == nullptr)
        {
            std::cerr << "native: " << peer.label << " not installed, skipped" << std::endl;
            continue;
        }

        // Prints the control positions found for widths 0, 0.7 and -0.7, which also fills
        // calibrate's cache before the runs.
        if (! peer.ours)
            for (auto w : { 0.0f, 0.7f, -0.7f })
                std::cerr << "calibration: " << peer.label << " width " << w << " -> " << peer.widthName
                          << " at " << calibrate (peer, widthRatioFor (w)) << " of its range" << std::endl;

        // Each lambda holds a reference into plugins, which stays valid because the vector is not
        // changed after this loop.
        for (auto regime : allRegimes)
            for (auto block : blockSizes)
                benchmark::RegisterBenchmark (nameFor ("native", peer.label, regime, block).c_str(),
                                              [&peer, regime, block] (benchmark::State& s) { runNative (s, peer, regime, block); });
    }

    // The empty loop is registered once per block size, named in the same pattern as the other
    // benchmarks.
    for (auto block : blockSizes)
        benchmark::RegisterBenchmark (("native/regime=none/impl=empty-loop/block=" + std::to_string (block)).c_str(),
                                      [block] (benchmark::State& s) { runEmptyLoop (s, block); });

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Freed after Shutdown, once every benchmark's instance is gone, so no instance outlives the
    // lilv world.
    world.reset();
    return 0;
}
