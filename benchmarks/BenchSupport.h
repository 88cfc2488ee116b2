#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

/** What the processing benchmarks share: the sample rate, the block sizes, the regimes with the
    parameter values they set before each block, and the input audio. */
namespace BenchSupport
{
    inline constexpr double sampleRate = 48000.0;
    inline constexpr int blockSizes[] = { 64, 512, 4096 };

    enum class Regime
    {
        neutral,      // width 0, on: every frame passes untouched
        off,          // switched off (width 0.7)
        widen,        // width 0.7
        narrow,       // width -0.7, bass split
        rampWiden,    // a new width target every block, sweeping 0.2..0.9
        rampNarrow,   // the same sweep over -0.9..-0.2, through the split path
        crossfade     // width 0.7, switched on and off on alternate blocks
    };

    inline constexpr Regime allRegimes[] = { Regime::neutral, Regime::off, Regime::widen, Regime::narrow,
                                             Regime::rampWiden, Regime::rampNarrow, Regime::crossfade };

    inline const char* nameOf (Regime r)
    {
        switch (r)
        {
            case Regime::neutral:    return "neutral";
            case Regime::off:        return "off";
            case Regime::widen:      return "widen";
            case Regime::narrow:     return "narrow";
            case Regime::rampWiden:  return "ramp-widen";
            case Regime::rampNarrow: return "ramp-narrow";
            case Regime::crossfade:  return "crossfade";
        }
        return "?";
    }

    /** Blocks after which the settings repeat. */
    inline constexpr int settingsPeriod = 140;

    /** The plain width and on/off values a host would send before block k. */
    struct Settings { float width; bool on; };

    inline Settings settingsFor (Regime r, std::int64_t k)
    {
        // A triangle of 0.01 steps, as drawn automation sends them: every block a new target.
        const auto sweep = [k] (float from)
        {
            const auto phase = (int) (k % settingsPeriod);
            return from + 0.01f * (float) (phase < settingsPeriod / 2 ? phase : settingsPeriod - phase);
        };

        switch (r)
        {
            case Regime::neutral:    return { 0.0f, true };
            case Regime::off:        return { 0.7f, false };
            case Regime::widen:      return { 0.7f, true };
            case Regime::narrow:     return { -0.7f, true };
            case Regime::rampWiden:  return { sweep (0.2f), true };
            case Regime::rampNarrow: return { -sweep (0.2f), true };
            case Regime::crossfade:  return { 0.7f, k % 2 == 0 };
        }
        return { 0.0f, true };
    }

    /** Processing changes the audio in place, so every block takes the next stretch of a long
        stereo noise signal, and the signal is restored (outside the timing) after a full pass. */
    class InputRing
    {
    public:
        explicit InputRing (int blockSize)
            : block (blockSize), blocks (std::max (1, ringFrames / blockSize))
        {
            const auto total = (size_t) (block * blocks);
            sourceL.resize (total);
            sourceR.resize (total);
            std::uint32_t x = 12345;

            for (size_t i = 0; i < total; ++i)
            {
                x = x * 1664525u + 1013904223u;
                const auto a = (float) (x >> 8) / 16777216.0f * 2.0f - 1.0f;
                x = x * 1664525u + 1013904223u;
                const auto b = (float) (x >> 8) / 16777216.0f * 2.0f - 1.0f;
                sourceL[i] = 0.5f * a;
                sourceR[i] = 0.3f * a + 0.2f * b;   // correlated, as music is
            }

            left = sourceL;
            right = sourceR;
        }

        /** The next block's left and right channels. */
        float* const* next (benchmark::State& state)
        {
            if (index == blocks)
            {
                state.PauseTiming();
                left = sourceL;
                right = sourceR;
                index = 0;
                state.ResumeTiming();
            }

            const auto offset = (size_t) (index++ * block);
            channels[0] = left.data() + offset;
            channels[1] = right.data() + offset;
            return channels;
        }

    private:
        static constexpr int ringFrames = 1 << 16;
        int block, blocks, index = 0;
        std::vector<float> sourceL, sourceR, left, right;
        float* channels[2] {};
    };

    /** Our law's gains above the bass corner for a width. */
    inline float sideGainFor (float w)  { return w < 0.0f ? w * 0.6f + 1.0f : (w * w) * 0.55f + (w * 0.4f + 1.0f); }
    inline float midGainFor (float w)   { return w < 0.0f ? -w * 0.08f + 1.0f : 1.0f; }

    /** How wide our law makes the image: the side-to-mid ratio the peers' width controls are set to. */
    inline float widthRatioFor (float w)  { return sideGainFor (w) / midGainFor (w); }

    /** Benchmark names are key=value pairs that benchmarks/table.py reads back. */
    inline std::string nameFor (const std::string& group, const std::string& impl, Regime r, int block)
    {
        return group + "/regime=" + nameOf (r) + "/impl=" + impl + "/block=" + std::to_string (block);
    }
}
