#include "WidthKernel.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

// Every fast path of the width kernel against the per-sample reference loop: same output bits
// (a NaN only has to meet a NaN) and the same ramp and filter state afterwards.

namespace
{
using WidthKernel::Path;

constexpr auto inf = std::numeric_limits<float>::infinity();
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

/** Everything the kernel carries from block to block. */
struct KernelState
{
    LinearRamp width, enabled;
    float lowL = 0.0f, lowR = 0.0f, coeff = 0.0f;

    WidthKernel::State view() { return { width, enabled, lowL, lowR, coeff }; }
};

/** Prepared as the processor prepares: ramps steady at their values, filters empty. */
KernelState prepared (double sampleRate, float width, float on)
{
    KernelState s;
    s.width.reset (WidthKernel::widthRampSteps (sampleRate));
    s.width.setCurrentAndTargetValue (width);
    s.enabled.reset (WidthKernel::enabledRampSteps (sampleRate));
    s.enabled.setCurrentAndTargetValue (on);
    s.coeff = WidthKernel::lowpassCoefficientFor (sampleRate);
    return s;
}

bool sameBits (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

std::string describe (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    std::ostringstream out;
    out.precision (9);
    out << v << " (0x" << std::hex << bits << ")";
    return out.str();
}

/** "" when both states match, else what differs. */
std::string stateDifference (const KernelState& ref, const KernelState& fast)
{
    const auto rampDifference = [] (const char* name, const LinearRamp& a, const LinearRamp& b) -> std::string
    {
        if (sameBits (a.getCurrentValue(), b.getCurrentValue()) && sameBits (a.getTargetValue(), b.getTargetValue())
            && sameBits (a.getStepSize(), b.getStepSize()) && a.getRemainingSteps() == b.getRemainingSteps()
            && a.getStepsPerRamp() == b.getStepsPerRamp())
            return {};

        return std::string (name) + " ramp: current " + describe (a.getCurrentValue()) + " vs " + describe (b.getCurrentValue())
             + ", remaining " + std::to_string (a.getRemainingSteps()) + " vs " + std::to_string (b.getRemainingSteps());
    };

    auto text = rampDifference ("width", ref.width, fast.width) + rampDifference ("enabled", ref.enabled, fast.enabled);

    if (! sameBits (ref.lowL, fast.lowL) || ! sameBits (ref.lowR, fast.lowR))
        text += "filter state: " + describe (ref.lowL) + "/" + describe (ref.lowR) + " vs "
              + describe (fast.lowL) + "/" + describe (fast.lowR);

    return text;
}

/** Every vector path this build and CPU can run: SSE2 and perhaps AVX2 on x86-64, NEON on arm64. */
std::vector<Path> fastPaths()
{
    std::vector<Path> paths;

    for (auto p : { Path::sse2, Path::avx2, Path::neon })
        if (WidthKernel::isAvailable (p))
            paths.push_back (p);

    return paths;
}

const char* nameOf (Path p)
{
    switch (p)
    {
        case Path::sse2: return "sse2";
        case Path::avx2: return "avx2";
        case Path::neon: return "neon";
        case Path::scalar: break;
    }

    return "scalar";
}

/** A deterministic stereo signal in [-1, 1). */
void fillNoise (std::vector<float>& l, std::vector<float>& r, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = dist (rng);
        r[i] = dist (rng) * 0.5f + l[i] * 0.25f;
    }
}

/** Runs one block through the reference and through `path` from equal states and inputs;
    returns "" when outputs and states match, else the first difference. */
std::string compareBlock (Path path, KernelState& ref, KernelState& fast,
                          const std::vector<float>& inL, const std::vector<float>& inR)
{
    auto refL = inL, refR = inR, fastL = inL, fastR = inR;
    const auto n = (int) inL.size();

    WidthKernel::processScalar (ref.view(), refL.data(), refR.data(), n);
    WidthKernel::processOn (path, fast.view(), fastL.data(), fastR.data(), n);

    for (int i = 0; i < n; ++i)
        if (! sameBits (refL[(size_t) i], fastL[(size_t) i]) || ! sameBits (refR[(size_t) i], fastR[(size_t) i]))
            return "frame " + std::to_string (i) + " of " + std::to_string (n) + ": reference "
                 + describe (refL[(size_t) i]) + "/" + describe (refR[(size_t) i]) + ", fast "
                 + describe (fastL[(size_t) i]) + "/" + describe (fastR[(size_t) i]);

    return stateDifference (ref, fast);
}

//==============================================================================
struct SteadyCase
{
    const char* name;
    float width, on;
};

// Every steady regime of the law, each at every vector remainder and a few longer odd sizes.
TEST (WidthKernelPaths, SteadyRegimesMatchAtEveryBlockSize)
{
    const SteadyCase cases[] = {
        { "widening", 0.7f, 1.0f },
        { "widening full", 1.0f, 1.0f },
        { "narrowing split", -0.7f, 1.0f },
        { "narrowing plain", -0.002f, 1.0f },
        { "narrowing at the split threshold", -0.0025f, 1.0f },
        { "neutral on", 0.0f, 1.0f },
        { "just above neutral", 0.001f, 1.0f },
        { "off while narrowing", -0.7f, 0.0f },
        { "half on, narrowing", -0.4f, 0.5f },
        { "half on, neutral", 0.0f, 0.5f },
    };

    std::vector<int> sizes;
    for (int n = 0; n <= 17; ++n)
        sizes.push_back (n);
    for (int n : { 31, 127, 129, 255, 257, 1001 })
        sizes.push_back (n);

    for (auto path : fastPaths())
        for (const auto& c : cases)
            for (auto n : sizes)
            {
                auto ref = prepared (48000, c.width, c.on);
                ref.lowL = 0.25f;   // a filter already under way
                ref.lowR = -0.125f;
                auto fast = ref;
                std::vector<float> l ((size_t) n), r ((size_t) n);
                fillNoise (l, r, (std::uint32_t) n);

                // Twice, so the second block starts from the state the first one left.
                EXPECT_EQ (compareBlock (path, ref, fast, l, r), "") << nameOf (path) << ", " << c.name << ", n = " << n;
                EXPECT_EQ (compareBlock (path, ref, fast, l, r), "") << nameOf (path) << ", " << c.name << ", n = " << n << ", second block";
            }
}

//==============================================================================
struct Step
{
    float width, on;   // targets set before the block
    int frames;
};

struct RampCase
{
    const char* name;
    double sampleRate;
    float width, on;   // prepared values
    std::vector<Step> steps;
};

// Ramps that start with a block and end inside a later one, at offsets off the vector and chunk
// grid, crossing the neutral band, the plain narrowing band and the split path.
TEST (WidthKernelPaths, RampsAndCrossfadesMatchBlockByBlock)
{
    const RampCase cases[] = {
        { "width ramp ends mid-block", 48000, 0.2f, 1.0f, { { 0.7f, 1.0f, 1000 }, { 0.7f, 1.0f, 1403 }, { 0.7f, 1.0f, 77 } } },
        { "widening into split narrowing", 44100, 0.5f, 1.0f, { { -0.5f, 1.0f, 333 }, { -0.5f, 1.0f, 1000 }, { -0.5f, 1.0f, 1 }, { -0.5f, 1.0f, 7 }, { -0.5f, 1.0f, 2000 } } },
        { "tiny ramp through the plain band", 1000, -0.004f, 1.0f, { { 0.004f, 1.0f, 13 }, { -0.004f, 1.0f, 61 } } },
        { "new target every block", 48000, 0.0f, 1.0f, { { 0.3f, 1.0f, 64 }, { -0.8f, 1.0f, 64 }, { 0.9f, 1.0f, 100 }, { -0.01f, 1.0f, 129 }, { 0.5f, 1.0f, 3 }, { -1.0f, 1.0f, 4096 } } },
        { "crossfade off while narrowing", 44100, -0.6f, 1.0f, { { -0.6f, 0.0f, 441 }, { -0.6f, 0.0f, 441 }, { -0.6f, 0.0f, 441 } } },
        { "crossfade on while widening", 48000, 0.7f, 0.0f, { { 0.7f, 1.0f, 500 }, { 0.7f, 1.0f, 517 } } },
        { "crossfade back mid-fade", 48000, 0.0f, 1.0f, { { 0.0f, 0.0f, 300 }, { 0.0f, 1.0f, 300 }, { -0.9f, 0.0f, 2000 } } },
        { "both ramps of different lengths", 96000, -1.0f, 0.0f, { { 1.0f, 1.0f, 777 }, { -0.3f, 0.0f, 5000 } } },
        { "width ramp while switched off", 48000, -0.8f, 0.0f, { { 0.8f, 0.0f, 1000 }, { -0.8f, 0.0f, 3000 } } },
        { "before prepare the values jump", 0, 0.0f, 1.0f, { { -0.8f, 1.0f, 17 }, { 0.6f, 0.0f, 5 }, { -0.5f, 1.0f, 9 } } },
    };

    for (auto path : fastPaths())
        for (const auto& c : cases)
        {
            auto ref = c.sampleRate > 0 ? prepared (c.sampleRate, c.width, c.on) : KernelState {};
            auto fast = ref;
            std::uint32_t seed = 1;

            for (size_t b = 0; b < c.steps.size(); ++b)
            {
                const auto& step = c.steps[b];

                for (auto* s : { &ref, &fast })
                {
                    s->width.setTargetValue (step.width);
                    s->enabled.setTargetValue (step.on);
                }

                std::vector<float> l ((size_t) step.frames), r ((size_t) step.frames);
                fillNoise (l, r, seed++);
                ASSERT_EQ (compareBlock (path, ref, fast, l, r), "") << nameOf (path) << ", " << c.name << ", block " << b;
            }
        }
}

//==============================================================================
struct RampStepCase
{
    const char* name;
    float from, to;
    int steps;
};

// Ramp values are worked out several at a time where that is exact. These ramps test where it
// is not: steps that round halfway (to the even neighbour, so the increment can alternate),
// steps below half an ulp, ramps onto or across a power of two, and across zero.
TEST (WidthKernelPaths, RampValuesMatchSerialAddition)
{
    constexpr auto u = 1.0f / 16777216.0f;   // the ulp of [0.5, 1)
    const auto belowHalf = std::nextafter (0.5f, 0.0f);

    const RampStepCase cases[] = {
        { "one and a half ulps from an odd value", 0.5f + u, 0.5f + 1501 * u, 1000 },
        { "one and a half ulps from an even value", 0.5f + 2 * u, 0.5f + 1502 * u, 1000 },
        { "one and a half ulps, first step from the binade below", belowHalf, 0.5f + 1498 * u, 999 },
        { "a quarter ulp: the value stands still", 0.75f, 0.75f + 250 * u, 1000 },
        { "down onto 0.5 at the end of a block", 0.5f + 128 * u, 0.5f - 1172 * u, 1000 },
        { "crossing 0.5 upwards", 0.49f, 0.53f, 1000 },
        { "crossing zero", -0.3f, 0.3f, 1000 },
    };

    for (auto path : fastPaths())
        for (const auto& c : cases)
        {
            KernelState ref;
            ref.width.reset (c.steps);
            ref.width.setCurrentAndTargetValue (c.from);
            ref.width.setTargetValue (c.to);
            ref.enabled.reset (10);
            ref.enabled.setCurrentAndTargetValue (1.0f);
            auto fast = ref;

            for (auto n : { 128, 300, 571, 1, 100 })
            {
                std::vector<float> l ((size_t) n), r ((size_t) n);
                fillNoise (l, r, (std::uint32_t) n);
                ASSERT_EQ (compareBlock (path, ref, fast, l, r), "") << nameOf (path) << ", " << c.name << ", block of " << n;
            }
        }
}

//==============================================================================
struct NonFiniteCase
{
    const char* name;
    float width;
    int steps;                                   // width ramp steps before the block (0: steady)
    std::function<void (std::vector<float>&, std::vector<float>&)> spoil;
    float lowL, lowR;                            // filter state at the start
};

// Non-finite samples and filter states: the filter must be reset on the very frame that went
// non-finite, whichever path and whichever place in a vector or chunk it falls on.
TEST (WidthKernelPaths, NonFiniteInputsAndStatesMatch)
{
    const auto at = [] (int i, float left, float right)
    {
        return [=] (std::vector<float>& l, std::vector<float>& r) { l[(size_t) i] = left; r[(size_t) i] = right; };
    };
    const auto none = [] (std::vector<float>&, std::vector<float>&) {};

    const NonFiniteCase cases[] = {
        { "NaN on the split path", -0.7f, 0, at (37, nan, 0.5f), 0.0f, 0.0f },
        { "infinity on the split path", -1.0f, 0, at (130, 0.1f, -inf), 0.0f, 0.0f },
        { "both infinities on one frame", -0.5f, 0, at (5, inf, -inf), 0.0f, 0.0f },
        { "overflow into infinity", -1.0f, 0, [] (auto& l, auto& r) { l[64] = 3.0e38f; l[65] = -3.0e38f; r[66] = 3.4e38f; r[67] = -3.4e38f; }, 0.0f, 0.0f },
        { "NaN filter state at the start", -0.7f, 0, none, nan, 0.3f },
        { "infinite filter state at the start", -0.7f, 0, none, 0.1f, -inf },
        { "NaN in a ramp into the split path", -0.9f, 200, at (150, nan, nan), 0.0f, 0.0f },
        { "NaN while widening", 0.7f, 0, at (3, nan, inf), 0.0f, 0.0f },
        { "NaN in a widening ramp", 0.9f, 300, at (9, -inf, nan), 0.0f, 0.0f },
        { "NaN on the plain narrowing band", -0.002f, 0, at (11, nan, 1.0f), nan, nan },
        { "NaN while neutral stays NaN", 0.0f, 0, at (2, nan, -inf), 0.0f, 0.0f },
    };

    for (auto path : fastPaths())
        for (const auto& c : cases)
            for (auto n : { 16, 203, 400 })
            {
                auto ref = prepared (44100, c.steps > 0 ? 0.0f : c.width, 1.0f);

                if (c.steps > 0)
                {
                    ref.width.reset (c.steps);
                    ref.width.setTargetValue (c.width);
                }

                ref.lowL = c.lowL;
                ref.lowR = c.lowR;
                auto fast = ref;

                std::vector<float> l (400), r (400);
                fillNoise (l, r, 7);
                c.spoil (l, r);
                l.resize ((size_t) n);
                r.resize ((size_t) n);

                EXPECT_EQ (compareBlock (path, ref, fast, l, r), "") << nameOf (path) << ", " << c.name << ", n = " << n;
            }
}

//==============================================================================
// Long runs of random block sizes and targets, including the thresholds, with denormals
// flushed (as during processing) and without.
TEST (WidthKernelPaths, RandomAutomationMatchesOverManyBlocks)
{
    const float targets[] = { 0.0f, 1.0f, -1.0f, 0.7f, -0.7f, 0.001f, -0.001f, 0.0009f, -0.0025f, -0.0026f, -0.002f, 0.35f, -0.35f };

    for (auto flushDenormals : { false, true })
        for (auto path : fastPaths())
        {
            std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
            if (flushDenormals)
                noDenormals = std::make_unique<juce::ScopedNoDenormals>();

            std::mt19937 rng (2024);
            auto ref = prepared (44100, 0.0f, 1.0f);
            auto fast = ref;

            for (int b = 0; b < 400; ++b)
            {
                const auto pick = rng() % 10;
                const auto target = targets[rng() % std::size (targets)];

                for (auto* s : { &ref, &fast })
                {
                    if (pick < 4)
                        s->width.setTargetValue (target);
                    else if (pick == 4)
                        s->enabled.setTargetValue (s->enabled.getTargetValue() > 0.5f ? 0.0f : 1.0f);
                }

                std::vector<float> l (rng() % 700), r (l.size());
                fillNoise (l, r, (std::uint32_t) b);

                // Now and then quiet passages, where denormals arise in the filters.
                if (b % 7 == 0)
                    for (auto& v : l)
                        v *= 1.0e-36f;

                ASSERT_EQ (compareBlock (path, ref, fast, l, r), "")
                    << nameOf (path) << (flushDenormals ? ", flushing denormals" : "") << ", block " << b;
            }
        }
}

//==============================================================================
TEST (WidthKernelPaths, DefaultPathIsTheBestAvailable)
{
    const auto best = WidthKernel::bestPath();
    EXPECT_TRUE (WidthKernel::isAvailable (best));
   #if defined (__aarch64__)
    EXPECT_EQ (best, Path::neon) << "every arm64 CPU has Advanced SIMD";
    EXPECT_FALSE (WidthKernel::isAvailable (Path::sse2));
    EXPECT_FALSE (WidthKernel::isAvailable (Path::avx2));
   #else
    EXPECT_NE (best, Path::scalar) << "an x86-64 build always has SSE2";
    EXPECT_EQ (best == Path::avx2, WidthKernel::isAvailable (Path::avx2));
    EXPECT_FALSE (WidthKernel::isAvailable (Path::neon));
   #endif
    EXPECT_FALSE (fastPaths().empty());
}
}
