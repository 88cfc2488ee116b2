#include "WidthKernel.h"

#include "FlushToZero.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__SSE2__)
    #define QUELLMAR_LANES_X86 1
    #include <immintrin.h>
#else
    #define QUELLMAR_LANES_X86 0
#endif

// Advanced SIMD is part of every 64-bit ARM CPU, so this path needs no run-time check.
#if defined(__aarch64__)
    #define QUELLMAR_LANES_NEON 1
    #include <arm_neon.h>
#else
    #define QUELLMAR_LANES_NEON 0
#endif

namespace WidthKernel
{
namespace
{
    // Every product that can round goes through times(): x86-64's result when denormals are
    // flushed, on arm64 too (FlushToZero.h). Products by 0.5 are exact and stay plain.
    using FlushToZero::times;

    constexpr float dryThreshold        = 0.0001f;
    constexpr float fullyOn             = 0.9999f;
    constexpr float neutralWidth        = 0.001f;
    constexpr float narrowSideFactor    = 0.6f;
    constexpr float narrowMidFactor     = 0.08f;
    constexpr float bassMonoFactor      = 0.4f;
    constexpr float bassThreshold       = 0.001f;
    constexpr float widenLinearFactor   = 0.4f;
    constexpr float widenSquareFactor   = 0.55f;
    constexpr float midSideScale        = 0.5f;

    //==============================================================================
    // The reference, one frame at a time.

    struct Pair { float left, right; };

    Pair plainPath (float l, float r, float midGain, float sideGain) noexcept
    {
        const auto mid = (l + r) * midSideScale;
        const auto side = (l - r) * midSideScale;
        const auto m = times (mid, midGain);
        const auto s = times (side, sideGain);
        return { m + s, m - s };
    }

    // Narrowing with the band below the corner kept apart: the low band only loses side by b.
    Pair splitPath (float l, float r, float midGain, float sideGain, float bass,
                    float& lowpassStateL, float& lowpassStateR, float coeff) noexcept
    {
        lowpassStateL = lowpassStateL + times (coeff, l - lowpassStateL);
        lowpassStateR = lowpassStateR + times (coeff, r - lowpassStateR);
        const auto lowLeft = lowpassStateL;
        const auto lowRight = lowpassStateR;

        // One non-finite input would otherwise poison the filter until the next prepare.
        if (! std::isfinite (lowpassStateL)) lowpassStateL = 0.0f;
        if (! std::isfinite (lowpassStateR)) lowpassStateR = 0.0f;

        const auto highLeft = l - lowLeft;
        const auto highRight = r - lowRight;
        const auto lowMid = (lowLeft + lowRight) * midSideScale;
        const auto m = times ((highLeft + highRight) * midSideScale, midGain);
        const auto s = times ((highLeft - highRight) * midSideScale, sideGain);
        return { (times (1.0f - bass, lowLeft) + times (lowMid, bass)) + (m + s),
                 (times (1.0f - bass, lowRight) + times (lowMid, bass)) + (m - s) };
    }

    //==============================================================================
    // Vector lanes: the same operations for 4 (SSE2, NEON) or 8 (AVX2) frames side by side.

#if QUELLMAR_LANES_X86
    namespace sse2
    {
        struct Lanes { __m128 v; static constexpr int width = 4; };
        struct Mask  { __m128 v; };

        inline Lanes operator+ (Lanes a, Lanes b) noexcept  { return { _mm_add_ps (a.v, b.v) }; }
        inline Lanes operator- (Lanes a, Lanes b) noexcept  { return { _mm_sub_ps (a.v, b.v) }; }
        inline Lanes operator* (Lanes a, Lanes b) noexcept  { return { _mm_mul_ps (a.v, b.v) }; }
        inline Lanes times (Lanes a, Lanes b) noexcept      { return a * b; }   // x86-64 is the rule
        inline Mask operator< (Lanes a, Lanes b) noexcept   { return { _mm_cmplt_ps (a.v, b.v) }; }
        inline Mask notLess (Lanes a, Lanes b) noexcept     { return { _mm_cmpnlt_ps (a.v, b.v) }; }
        inline Mask operator> (Lanes a, Lanes b) noexcept   { return { _mm_cmpgt_ps (a.v, b.v) }; }
        inline Mask operator& (Mask a, Mask b) noexcept     { return { _mm_and_ps (a.v, b.v) }; }
        inline Mask operator| (Mask a, Mask b) noexcept     { return { _mm_or_ps (a.v, b.v) }; }
        inline bool anyOf (Mask m) noexcept                 { return _mm_movemask_ps (m.v) != 0; }
        inline int countOf (Mask m) noexcept                { return __builtin_popcount ((unsigned) _mm_movemask_ps (m.v)); }
        inline Lanes choose (Mask m, Lanes a, Lanes b) noexcept
        {
            return { _mm_or_ps (_mm_and_ps (m.v, a.v), _mm_andnot_ps (m.v, b.v)) };
        }
        inline Lanes absOf (Lanes a) noexcept               { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
        inline Lanes splat (float v) noexcept               { return { _mm_set1_ps (v) }; }
        inline Lanes load (const float* p) noexcept         { return { _mm_loadu_ps (p) }; }
        inline void store (float* p, Lanes a) noexcept      { _mm_storeu_ps (p, a.v); }

        #include "WidthKernelLanes.inl"
    }

    // Only these functions use AVX2; the rest of the plug-in stays on the x86-64 baseline and
    // reaches them after a run-time check of the CPU. FMA stays off, so no product is fused.
    // clang has no target pragma of its own kind and takes the attribute for the region instead.
   #if defined (__clang__)
    #pragma clang attribute push (__attribute__ ((target ("avx2"))), apply_to = function)
   #else
    #pragma GCC push_options
    #pragma GCC target("avx2")
   #endif
    namespace avx2
    {
        struct Lanes { __m256 v; static constexpr int width = 8; };
        struct Mask  { __m256 v; };

        inline Lanes operator+ (Lanes a, Lanes b) noexcept  { return { _mm256_add_ps (a.v, b.v) }; }
        inline Lanes operator- (Lanes a, Lanes b) noexcept  { return { _mm256_sub_ps (a.v, b.v) }; }
        inline Lanes operator* (Lanes a, Lanes b) noexcept  { return { _mm256_mul_ps (a.v, b.v) }; }
        inline Lanes times (Lanes a, Lanes b) noexcept      { return a * b; }
        inline Mask operator< (Lanes a, Lanes b) noexcept   { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ) }; }
        inline Mask notLess (Lanes a, Lanes b) noexcept     { return { _mm256_cmp_ps (a.v, b.v, _CMP_NLT_UQ) }; }
        inline Mask operator> (Lanes a, Lanes b) noexcept   { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ) }; }
        inline Mask operator& (Mask a, Mask b) noexcept     { return { _mm256_and_ps (a.v, b.v) }; }
        inline Mask operator| (Mask a, Mask b) noexcept     { return { _mm256_or_ps (a.v, b.v) }; }
        inline bool anyOf (Mask m) noexcept                 { return _mm256_movemask_ps (m.v) != 0; }
        inline int countOf (Mask m) noexcept                { return __builtin_popcount ((unsigned) _mm256_movemask_ps (m.v)); }
        inline Lanes choose (Mask m, Lanes a, Lanes b) noexcept  { return { _mm256_blendv_ps (b.v, a.v, m.v) }; }
        inline Lanes absOf (Lanes a) noexcept               { return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v) }; }
        inline Lanes splat (float v) noexcept               { return { _mm256_set1_ps (v) }; }
        inline Lanes load (const float* p) noexcept         { return { _mm256_loadu_ps (p) }; }
        inline void store (float* p, Lanes a) noexcept      { _mm256_storeu_ps (p, a.v); }

        #include "WidthKernelLanes.inl"
    }
   #if defined (__clang__)
    #pragma clang attribute pop
   #else
    #pragma GCC pop_options
   #endif

    const bool cpuHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
#else
    const bool cpuHasAvx2 = false;
#endif

#if QUELLMAR_LANES_NEON
    // The same four-frame lanes as SSE2, in Advanced SIMD. Only separate multiplies and adds:
    // the fused and the multiply-accumulate intrinsics would round differently from the reference.
    // The compares are the ordered ones, false when a NaN is involved, as the reference's < and >
    // are; notLess is the complement of <, true for a NaN as the reference's ! (a < b) is.
    namespace neon
    {
        struct Lanes { float32x4_t v; static constexpr int width = 4; };
        struct Mask  { uint32x4_t v; };

        inline Lanes operator+ (Lanes a, Lanes b) noexcept  { return { vaddq_f32 (a.v, b.v) }; }
        inline Lanes operator- (Lanes a, Lanes b) noexcept  { return { vsubq_f32 (a.v, b.v) }; }
        inline Lanes operator* (Lanes a, Lanes b) noexcept  { return { vmulq_f32 (a.v, b.v) }; }

        /** A product as x86-64 gives it under flushing (see FlushToZero.h): lanes that came out 0
            are worked out again 2^24 times larger, which shows whether rounding reaches 2^-126.
            One test of the whole vector keeps that off the common path. */
        inline Lanes times (Lanes a, Lanes b) noexcept
        {
            const auto product = vmulq_f32 (a.v, b.v);
            const auto zero = vceqzq_f32 (product);

            if (vmaxvq_u32 (zero) == 0)
                return { product };

            const auto scaled = vmulq_f32 (vmulq_n_f32 (a.v, FlushToZero::productScale), b.v);
            const auto roundsUp = vandq_u32 (zero, vcageq_f32 (scaled, vdupq_n_f32 (FlushToZero::scaledSmallestNormal)));
            const auto smallest = vbslq_f32 (vdupq_n_u32 (0x80000000u), scaled, vdupq_n_f32 (FlushToZero::smallestNormal));
            return { vbslq_f32 (roundsUp, smallest, product) };
        }
        inline Mask operator< (Lanes a, Lanes b) noexcept   { return { vcltq_f32 (a.v, b.v) }; }
        inline Mask notLess (Lanes a, Lanes b) noexcept     { return { vmvnq_u32 (vcltq_f32 (a.v, b.v)) }; }
        inline Mask operator> (Lanes a, Lanes b) noexcept   { return { vcgtq_f32 (a.v, b.v) }; }
        inline Mask operator& (Mask a, Mask b) noexcept     { return { vandq_u32 (a.v, b.v) }; }
        inline Mask operator| (Mask a, Mask b) noexcept     { return { vorrq_u32 (a.v, b.v) }; }
        inline bool anyOf (Mask m) noexcept                 { return vmaxvq_u32 (m.v) != 0; }
        inline int countOf (Mask m) noexcept                { return (int) vaddvq_u32 (vshrq_n_u32 (m.v, 31)); }
        inline Lanes choose (Mask m, Lanes a, Lanes b) noexcept  { return { vbslq_f32 (m.v, a.v, b.v) }; }
        // Clears the sign bit only, as the x86 paths do: no arithmetic, so nothing is flushed.
        inline Lanes absOf (Lanes a) noexcept               { return { vabsq_f32 (a.v) }; }
        inline Lanes splat (float v) noexcept               { return { vdupq_n_f32 (v) }; }
        inline Lanes load (const float* p) noexcept         { return { vld1q_f32 (p) }; }
        inline void store (float* p, Lanes a) noexcept      { vst1q_f32 (p, a.v); }

        #include "WidthKernelLanes.inl"
    }
#endif

    /** One instruction set's versions of the lane functions. */
    struct Kernels
    {
        void (*plainUnitMid) (float*, float*, int, float, float, float) noexcept;
        void (*plainScaledMid) (float*, float*, int, float, float, float) noexcept;
        void (*split) (float*, float*, const float*, const float*, int, float, float, float, float) noexcept;
        void (*ramp) (float*, float*, const float*, const float*, const float*, const float*, int, bool) noexcept;
        int (*countSplit) (const float*, const float*, int) noexcept;
    };

#if QUELLMAR_LANES_X86
    constexpr Kernels sse2Kernels { sse2::steadyPlain<true>, sse2::steadyPlain<false>, sse2::steadySplit, sse2::rampChunk, sse2::countSplitFrames };
    constexpr Kernels avx2Kernels { avx2::steadyPlain<true>, avx2::steadyPlain<false>, avx2::steadySplit, avx2::rampChunk, avx2::countSplitFrames };
#endif
#if QUELLMAR_LANES_NEON
    constexpr Kernels neonKernels { neon::steadyPlain<true>, neon::steadyPlain<false>, neon::steadySplit, neon::rampChunk, neon::countSplitFrames };
#endif

    //==============================================================================
    // The block planner: steady stretches go to the constant-gain kernels, ramping stretches
    // are cut into chunks whose per-frame w and e are worked out first.

    // Frames per chunk of precomputed values; four such buffers live on the stack.
    constexpr int chunkFrames = 128;

    std::uint32_t bitsOf (float v) noexcept
    {
        std::uint32_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }

    /** Writes the next m values of a running ramp that adds its step on each of them (m smaller
        than the steps remaining), working them out in parallel where that is exact; returns m,
        or 0 when it is not sure and the caller must step one value at a time.

        Repeated float addition of a step s moves a value c of one binade (same sign and exponent)
        by the same amount every time, as long as every result stays strictly inside that binade:
        there all values lie on one grid, c + s rounds to c plus s rounded to that grid, and the
        one exception, s falling halfway between two grid steps, rounds to the even neighbour,
        which after the first such step is the same increment every time. So from the first
        value c1 on, c_k = c1 + (k - 1) * d exactly, d = c2 - c1, which three serial steps confirm
        (c3 - c2 == d); the products and sums then are exact because they stay on the grid. */
    int predictRamp (float c0, float step, float* values, int m) noexcept
    {
        const auto c1 = c0 + step;
        const auto c2 = c1 + step;
        const auto c3 = c2 + step;
        const auto d = c2 - c1;

        if (! (c3 - c2 == d))
            return 0;

        const auto last = c1 + (float) (m - 1) * d;
        const auto first = bitsOf (c1), end = bitsOf (last);
        const auto exponent = (first >> 23) & 0xffu;

        if ((first >> 23) != (end >> 23) || exponent == 0 || exponent == 0xffu)
            return 0;   // not one binade of normal numbers

        if ((first & 0x7fffffu) == 0 || (end & 0x7fffffu) == 0)
            return 0;   // on the binade's lower edge, where the grid below is finer

        values[0] = c1;
        values[1] = c2;
        values[2] = c3;

        for (int k = 3; k < m; ++k)
            values[k] = c1 + (float) k * d;

        return m;
    }

    /** Writes the ramp's next n values, leaving it exactly as n calls of getNextValue() would. */
    void fillRamp (LinearRamp& ramp, float* values, int n) noexcept
    {
        if (! ramp.isSmoothing())
        {
            std::fill (values, values + n, ramp.getTargetValue());
            return;
        }

        // All steps but a ramp's last add the step size; the last one lands on the target.
        const auto adding = std::min (n, ramp.getRemainingSteps() - 1);
        auto k = 0;

        if (adding >= 8)
        {
            k = predictRamp (ramp.getCurrentValue(), ramp.getStepSize(), values, adding);

            if (k > 0)
                ramp.jumpAhead (k, values[k - 1]);
        }

        // A local copy keeps the serial additions in registers rather than in the caller's object.
        auto local = ramp;

        for (; k < n; ++k)
            values[k] = local.getNextValue();

        ramp = local;
    }

    bool takesSplitPath (float w, float e) noexcept
    {
        return ! (e < dryThreshold) && w < 0.0f && std::abs (w) * bassMonoFactor > bassThreshold;
    }

    /** Both one-pole filters over the frames marked in `active` (all when it is null), storing
        each frame's low band, with the reset of a non-finite state after every frame. */
    void runFiltersChecked (float& stateL, float& stateR, float coeff, const float* left, const float* right,
                            const bool* active, float* lowL, float* lowR, int n) noexcept
    {
        auto sL = stateL;
        auto sR = stateR;

        for (int k = 0; k < n; ++k)
        {
            if (active != nullptr && ! active[k])
                continue;

            sL = sL + times (coeff, left[k] - sL);
            sR = sR + times (coeff, right[k] - sR);
            lowL[k] = sL;
            lowR[k] = sR;

            if (! std::isfinite (sL)) sL = 0.0f;
            if (! std::isfinite (sR)) sR = 0.0f;
        }

        stateL = sL;
        stateR = sR;
    }

    /** The same as runFiltersChecked with the reset check taken out of the serial loop: a state
        that is not finite stays so for every later frame, so a finite end state means no frame
        needed the reset, and otherwise the chunk is run again with the check. */
    void runFilters (float& stateL, float& stateR, float coeff, const float* left, const float* right,
                     const bool* active, float* lowL, float* lowR, int n) noexcept
    {
        auto sL = stateL;
        auto sR = stateR;

        if (active == nullptr)
        {
            for (int k = 0; k < n; ++k)
            {
                sL = sL + times (coeff, left[k] - sL);
                sR = sR + times (coeff, right[k] - sR);
                lowL[k] = sL;
                lowR[k] = sR;
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                if (! active[k])
                    continue;

                sL = sL + times (coeff, left[k] - sL);
                sR = sR + times (coeff, right[k] - sR);
                lowL[k] = sL;
                lowR[k] = sR;
            }
        }

        if (std::isfinite (sL) && std::isfinite (sR))
        {
            stateL = sL;
            stateR = sR;
            return;
        }

        runFiltersChecked (stateL, stateR, coeff, left, right, active, lowL, lowR, n);
    }

    void processSteady (const Kernels& kernels, State& st, float* left, float* right, int n) noexcept
    {
        // Steady ramps hand out their target on every frame and stay as they are.
        const auto w = st.width.getTargetValue();
        const auto e = st.enabled.getTargetValue();

        if (e < dryThreshold)
            return;

        if (std::abs (w) < neutralWidth && e > fullyOn)
            return;

        if (! (w < 0.0f))
        {
            const auto sideGain = times (times (w, w), widenSquareFactor) + (times (w, widenLinearFactor) + 1.0f);
            kernels.plainUnitMid (left, right, n, 1.0f, sideGain, e);
            return;
        }

        const auto aw = std::abs (w);
        const auto sideGain = times (w, narrowSideFactor) + 1.0f;
        const auto midGain = times (aw, narrowMidFactor) + 1.0f;
        const auto bass = times (aw, bassMonoFactor);

        if (! (bass > bassThreshold))
        {
            kernels.plainScaledMid (left, right, n, midGain, sideGain, e);
            return;
        }

        float lowL[chunkFrames], lowR[chunkFrames];

        for (int i = 0; i < n; i += chunkFrames)
        {
            const auto len = std::min (chunkFrames, n - i);
            runFilters (st.lowpassStateL, st.lowpassStateR, st.lowpassCoeff, left + i, right + i, nullptr, lowL, lowR, len);
            kernels.split (left + i, right + i, lowL, lowR, len, midGain, sideGain, bass, e);
        }
    }

    void processRamping (const Kernels& kernels, State& st, float* left, float* right, int n) noexcept
    {
        // Switched off for good: every frame passes untouched, only the width ramp moves on.
        if (! st.enabled.isSmoothing() && st.enabled.getTargetValue() < dryThreshold)
        {
            st.width.skip (n);
            return;
        }

        float widths[chunkFrames], ons[chunkFrames], lowL[chunkFrames], lowR[chunkFrames];
        bool split[chunkFrames];

        for (int i = 0; i < n; i += chunkFrames)
        {
            const auto len = std::min (chunkFrames, n - i);
            fillRamp (st.width, widths, len);
            fillRamp (st.enabled, ons, len);

            const auto splitFrames = kernels.countSplit (widths, ons, len);

            if (splitFrames == len)
            {
                runFilters (st.lowpassStateL, st.lowpassStateR, st.lowpassCoeff, left + i, right + i, nullptr, lowL, lowR, len);
            }
            else if (splitFrames > 0)
            {
                for (int k = 0; k < len; ++k)
                {
                    split[k] = takesSplitPath (widths[k], ons[k]);
                    lowL[k] = lowR[k] = 0.0f;   // frames off the split path read these and discard them
                }

                runFilters (st.lowpassStateL, st.lowpassStateR, st.lowpassCoeff, left + i, right + i, split, lowL, lowR, len);
            }

            kernels.ramp (left + i, right + i, widths, ons, lowL, lowR, len, splitFrames > 0);
        }
    }

    void processLanes (const Kernels& kernels, State st, float* left, float* right, int numSamples) noexcept
    {
        auto i = 0;

        while (i < numSamples)
        {
            const auto rampFrames = std::max (st.width.getRemainingSteps(), st.enabled.getRemainingSteps());

            if (rampFrames <= 0)
            {
                processSteady (kernels, st, left + i, right + i, numSamples - i);
                return;
            }

            const auto len = std::min (rampFrames, numSamples - i);
            processRamping (kernels, st, left + i, right + i, len);
            i += len;
        }
    }
}

//==============================================================================
bool isUsableSampleRate (double sampleRate) noexcept
{
    // The longer ramp's sample count must fit an int; the float division below then stays finite too.
    constexpr auto highestRate = (double) std::numeric_limits<int>::max() / widthRampSeconds;
    return sampleRate >= 1.0 && sampleRate <= highestRate;
}

float lowpassCoefficientFor (double sampleRate) noexcept
{
    if (! isUsableSampleRate (sampleRate))
        return 0.0f;

    return 1.0f - std::exp (bassCornerRadians / (float) sampleRate);
}

int widthRampSteps (double sampleRate) noexcept
{
    return isUsableSampleRate (sampleRate) ? (int) std::floor (widthRampSeconds * sampleRate) : 0;
}

int enabledRampSteps (double sampleRate) noexcept
{
    return isUsableSampleRate (sampleRate) ? (int) std::floor (enabledRampSeconds * sampleRate) : 0;
}

void processScalar (State st, float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both ramps advance on every frame, also on frames left untouched below.
        const auto w = st.width.getNextValue();
        const auto e = st.enabled.getNextValue();

        if (e < dryThreshold)
            continue;

        const auto l = left[i];
        const auto r = right[i];

        if (std::abs (w) < neutralWidth && e > fullyOn)
            continue;

        Pair out;

        if (w < 0.0f)
        {
            const auto aw = std::abs (w);
            const auto sideGain = times (w, narrowSideFactor) + 1.0f;
            const auto midGain = times (aw, narrowMidFactor) + 1.0f;
            const auto bass = times (aw, bassMonoFactor);

            out = bass > bassThreshold
                ? splitPath (l, r, midGain, sideGain, bass, st.lowpassStateL, st.lowpassStateR, st.lowpassCoeff)
                : plainPath (l, r, midGain, sideGain);
        }
        else
        {
            const auto sideGain = times (times (w, w), widenSquareFactor) + (times (w, widenLinearFactor) + 1.0f);
            out = plainPath (l, r, 1.0f, sideGain);
        }

        left[i] = times (out.left - l, e) + l;
        right[i] = times (out.right - r, e) + r;
    }
}

bool isAvailable (Path path) noexcept
{
    switch (path)
    {
        case Path::scalar: return true;
        case Path::sse2:   return QUELLMAR_LANES_X86 != 0;
        case Path::avx2:   return cpuHasAvx2;
        case Path::neon:   return QUELLMAR_LANES_NEON != 0;
    }

    return false;
}

Path bestPath() noexcept
{
    if (isAvailable (Path::neon))
        return Path::neon;

    return cpuHasAvx2 ? Path::avx2 : (isAvailable (Path::sse2) ? Path::sse2 : Path::scalar);
}

void processOn (Path path, State st, float* left, float* right, int numSamples) noexcept
{
#if QUELLMAR_LANES_X86
    if (path == Path::avx2 && cpuHasAvx2)
        return processLanes (avx2Kernels, st, left, right, numSamples);

    if (path == Path::sse2)
        return processLanes (sse2Kernels, st, left, right, numSamples);
#endif
#if QUELLMAR_LANES_NEON
    if (path == Path::neon)
        return processLanes (neonKernels, st, left, right, numSamples);
#endif

    processScalar (st, left, right, numSamples);
}

void process (State st, float* left, float* right, int numSamples) noexcept
{
    processOn (bestPath(), st, left, right, numSamples);
}
}
