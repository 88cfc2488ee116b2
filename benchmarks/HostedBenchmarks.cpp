/*
 * Benchmarks the peer plug-ins and our own VST3, LV2 and CLAP builds through the framework's
 * plug-in instance interface: per-block processing for every regime and block size, instantiation
 * time, and heap per instance. HostedSession creates one instance and finds its width and on/off
 * controls by name. For peers it also builds a WidthMatcher, which turns our width setting into
 * the peer control value that gives the same side-to-mid ratio. Each timed block first applies
 * that block's settings as parameter changes, then calls processBlock on the ring's buffers.
 * reportPeerCalibration prints the matched values and gains so the matching can be checked.
 */
#include "BenchSupport.h"
#include "HostedPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <map>
#include <malloc.h>

// Peers and our own bundles, hosted through the framework's LV2 and VST3 hosting, fed the same
// blocks and parameter moves as the kernel benchmarks.

namespace
{
using namespace BenchSupport;

/** A peer's width control set for a ratio of side to mid gain (how wide the image comes out),
    found by bisection on measured output: some peers keep the mid and scale the side, others
    trade one against the other. */
class WidthMatcher
{
public:
    WidthMatcher (juce::AudioPluginInstance& p, juce::AudioProcessorParameter& param)
        : plugin (p), width (param)
    {
        // The ratios at the two ends of the control only tell valueFor which way the ratio moves
        // as the control rises.
        low = measureWidth (0.0f);
        high = measureWidth (1.0f);
    }

    /** The normalised control value whose measured side-to-mid ratio is closest to `ratio`. */
    float valueFor (float ratio)
    {
        // Ratios are cached to four decimal places, so 0.7 and 0.70004 both become key 7000 and
        // share one bisection.
        const auto key = (int) std::lround (ratio * 10000.0f);

        if (const auto found = cache.find (key); found != cache.end())
            return found->second;

        const auto rising = high > low;
        float a = 0.0f, b = 1.0f;

        // 24 halvings narrow [0, 1] to a width of 2^-24, about 6e-8. On a rising control, a ratio
        // measured at mid below the target means the answer lies above mid, so a moves up;
        // otherwise b moves down. A falling control swaps the two.
        for (int i = 0; i < 24; ++i)
        {
            const auto mid = 0.5f * (a + b);
            ((measureWidth (mid) < ratio) == rising ? a : b) = mid;
        }

        // The midpoint of the final interval is stored, so each distinct ratio is bisected once
        // per matcher.
        return cache[key] = 0.5f * (a + b);
    }

    /** Output over input RMS of a pure side signal (which = 0) or a pure mid signal (which = 1). */
    float measureGain (float value, int which)
    {
        width.setValue (value);
        // At least two channels even when the plug-in reports fewer, since the test signal is
        // written to channels 0 and 1.
        juce::AudioBuffer<float> buffer (std::max ({ 2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels() }), 512);
        juce::MidiBuffer midi;
        double in = 0.0, out = 0.0;

        for (int b = 0; b < 8; ++b)
        {
            buffer.clear();

            // A side signal is left = v, right = -v; a mid signal has left = right = v. A plug-in
            // that passes either one unchanged therefore measures a gain of 1.
            for (int i = 0; i < 512; ++i)
            {
                const auto v = 0.25f * std::sin ((float) (b * 512 + i) * 0.1309f);   // 1 kHz at 48 kHz
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, which == 0 ? -v : v);
            }

            plugin.processBlock (buffer, midi);

            // Only the eighth block is measured, after seven blocks (3584 frames) at the new
            // setting, so whatever the plug-in does in its first blocks after setValue stays out
            // of the result.
            if (b == 7)
                for (int i = 0; i < 512; ++i)
                {
                    const auto v = 0.25 * std::sin ((float) (b * 512 + i) * 0.1309f);
                    const auto l = (double) buffer.getSample (0, i), r = (double) buffer.getSample (1, i);
                    // Decodes the output the same way the input was built: the side part (l - r) /
                    // 2 for a side test, the mid part (l + r) / 2 for a mid test.
                    const auto o = which == 0 ? (l - r) * 0.5 : (l + r) * 0.5;
                    in += v * v;
                    out += o * o;
                }
        }

        return (float) std::sqrt (out / in);
    }

    // Side gain over mid gain at one control value. The mid gain is floored at 1e-6, so a setting
    // that silences the mid gives a large finite ratio instead of a division by zero.
    float measureWidth (float value) { return measureGain (value, 0) / std::max (measureGain (value, 1), 1.0e-6f); }

private:
    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorParameter& width;
    float low = 0.0f, high = 0.0f;
    std::map<int, float> cache;
};

// The first parameter whose name, read up to 100 characters, equals name; null when none does.
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;

    return nullptr;
}

/** One hosted instance with its parameter moves for every regime. */
struct HostedSession
{
    const HostedPlugins::Entry& entry;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorParameter* width = nullptr;
    juce::AudioProcessorParameter* onOff = nullptr;
    std::unique_ptr<WidthMatcher> matcher;

    HostedSession (const HostedPlugins::Entry& e, int block) : entry (e)
    {
        plugin = HostedPlugins::create (entry, sampleRate, block);

        if (plugin == nullptr)
            return;

        width = parameterNamed (*plugin, entry.widthParameter);
        // An empty onOffParameter means the plug-in has no on/off control, as for the mda entry.
        onOff = entry.onOffParameter.isEmpty() ? nullptr : parameterNamed (*plugin, entry.onOffParameter);
        plugin->prepareToPlay (sampleRate, block);

        // Our builds take our values directly, so only peers get a matcher. Building one already
        // processes audio, because its constructor measures both ends of the control.
        if (! entry.ours && width != nullptr)
            matcher = std::make_unique<WidthMatcher> (*plugin, *width);
    }

    bool supports (Regime r) const
    {
        if (plugin == nullptr || width == nullptr)
            return false;

        // The off and crossfade regimes need the on/off control, so a plug-in without one supports
        // only the other regimes.
        return onOff != nullptr || (r != Regime::off && r != Regime::crossfade);
    }

    void apply (Settings s)
    {
        // For ours the width maps to the normalised value as (w + 1) / 2, so -1 gives 0, 0 gives
        // 0.5 and 1 gives 1. A peer's value comes from the matcher, for the side-to-mid ratio our
        // width would give.
        const auto w = entry.ours ? (s.width + 1.0f) * 0.5f : matcher->valueFor (widthRatioFor (s.width));
        const auto isBypass = entry.onOffParameter == "Bypass";   // a host's bypass reads inverted
        // With a bypass control the sense flips: s.on true sends 0.0 and false sends 1.0.
        const auto on = isBypass ? (s.on ? 0.0f : 1.0f) : (s.on ? 1.0f : 0.0f);

        // A host sends only what changed.
        if (width->getValue() != w) width->setValue (w);
        if (onOff != nullptr && onOff->getValue() != on) onOff->setValue (on);
    }
};

void runHosted (benchmark::State& state, const HostedPlugins::Entry& entry, Regime regime, int block)
{
    HostedSession session (entry, block);

    if (! session.supports (regime))
    {
        state.SkipWithError ("not available");
        return;
    }

    // Every control value the run will send is looked up once now, outside the timing.
    for (std::int64_t k = 0; k < settingsPeriod; ++k)
        session.apply (settingsFor (regime, k));

    InputRing ring (block);
    // The priming loop leaves the last setting of the period in place; this returns the controls
    // to the first one, so the first timed block sends no change.
    session.apply (settingsFor (regime, 0));
    juce::MidiBuffer midi;
    std::int64_t k = 0;

    for (auto _ : state)
    {
        session.apply (settingsFor (regime, k++));
        // The buffer refers to the ring's two channel arrays without copying them, so the plug-in
        // processes them in place.
        juce::AudioBuffer<float> buffer (ring.next (state), 2, block);
        session.plugin->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * block);
}

void runInstantiation (benchmark::State& state, const HostedPlugins::Entry& entry)
{
    for (auto _ : state)
    {
        auto plugin = HostedPlugins::create (entry, sampleRate, 512);

        if (plugin == nullptr)
        {
            state.SkipWithError ("not available");
            return;
        }

        plugin->prepareToPlay (sampleRate, 512);
        benchmark::DoNotOptimize (plugin.get());
    }
}

// The same heap measure as the editor benchmarks: ordinary in-use bytes plus mmapped bytes, as
// reported by mallinfo2.
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void runMemory (benchmark::State& state, const HostedPlugins::Entry& entry)
{
    constexpr int count = 100;

    for (auto _ : state)
    {
        // One instance first, so what is loaded once per process is not counted per instance.
        auto warm = HostedPlugins::create (entry, sampleRate, 512);

        if (warm == nullptr)
        {
            state.SkipWithError ("not available");
            return;
        }

        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        const auto before = heapInUse();

        for (int i = 0; i < count; ++i)
        {
            instances.push_back (HostedPlugins::create (entry, sampleRate, 512));
            instances.back()->prepareToPlay (sampleRate, 512);
        }

        // Heap growth across the 100 prepared instances divided by 100; warm is still alive here,
        // so it stays outside the before/after difference.
        state.counters["bytes_per_instance"] = (double) (heapInUse() - before) / count;
    }
}
}

void registerHostedBenchmarks()
{
    for (const auto& entry : HostedPlugins::all())
    {
        if (! HostedPlugins::isAvailable (entry))
        {
            std::cerr << "hosted: " << entry.label << " not found, skipped" << std::endl;
            continue;
        }

        // The lambdas capture entry by reference into the static vector that all() returns, which
        // lives for the whole program.
        for (auto regime : allRegimes)
            for (auto block : blockSizes)
                benchmark::RegisterBenchmark (nameFor ("hosted", entry.label, regime, block).c_str(),
                                              [&entry, regime, block] (benchmark::State& s) { runHosted (s, entry, regime, block); });

        benchmark::RegisterBenchmark (("instantiate/impl=" + entry.label).c_str(),
                                      [&entry] (benchmark::State& s) { runInstantiation (s, entry); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("memory/impl=" + entry.label).c_str(),
                                      [&entry] (benchmark::State& s) { runMemory (s, entry); })
            ->Iterations (1);
    }
}

void reportPeerCalibration()
{
    for (const auto& entry : HostedPlugins::all())
    {
        // Calibration is reported only for peers that are installed; ours need no matching.
        if (entry.ours || ! HostedPlugins::isAvailable (entry))
            continue;

        HostedSession session (entry, 512);

        // A peer whose width control was not found has no matcher, so it is skipped.
        if (session.matcher == nullptr)
            continue;

        // For widths 0, 0.7 and -0.7, prints the matched control value both as the plug-in's own
        // text and normalised, with the peer's measured side and mid gains beside ours.
        for (auto w : { 0.0f, 0.7f, -0.7f })
        {
            const auto value = session.matcher->valueFor (widthRatioFor (w));
            std::cerr << "calibration: " << entry.label << " width " << w << " -> " << entry.widthParameter
                      << " = " << session.width->getText (value, 32) << " (normalised " << value
                      << "), side gain " << session.matcher->measureGain (value, 0)
                      << ", mid gain " << session.matcher->measureGain (value, 1)
                      << " (ours: side " << sideGainFor (w) << ", mid " << midGainFor (w) << ")" << std::endl;
        }
    }
}
