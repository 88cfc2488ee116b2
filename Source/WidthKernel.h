#pragma once

#include "LinearRamp.h"

/** The per-sample stereo width law, free of any host or framework object.

    The processor owns the state and hands it in by reference; tests and benchmarks call
    the same functions directly. Every constant is a float so the arithmetic stays in
    single precision, in the order written (the target compiles without FMA contraction).

    `process` gives the same bits as `processScalar`, the plain per-sample loop, on every
    input: it only skips frames that come out untouched and runs the same operations for
    several frames at once in vector registers.
*/
namespace WidthKernel
{
    inline constexpr double widthRampSeconds   = 0.05;
    inline constexpr double enabledRampSeconds = 0.02;
    inline constexpr float  bassCornerRadians  = -1130.9734f;   // -2*pi*180 Hz

    /** State the width law carries from sample to sample. */
    struct State
    {
        LinearRamp& width;
        LinearRamp& enabled;
        float& lowpassStateL;
        float& lowpassStateR;
        float lowpassCoeff;
    };

    /** 1 - e^(-2*pi*180/fs), in float as the filter expects it. */
    float lowpassCoefficientFor (double sampleRate) noexcept;

    /** A rate the conversions below can use: at least 1 Hz and low enough for the ramp lengths to fit
        an int. For any other rate (0, negative, not finite, absurdly high) they give what an
        unprepared processor has: ramps of 0 steps, so values jump, and a coefficient of 0, so the
        low-pass stays at rest. */
    bool isUsableSampleRate (double sampleRate) noexcept;

    /** Ramp lengths in samples for the given rate. */
    int widthRampSteps (double sampleRate) noexcept;
    int enabledRampSteps (double sampleRate) noexcept;

    /** The on-state a ramp follows for a plain `enabled` value. */
    inline float onStateFor (float enabledPlainValue) noexcept { return enabledPlainValue > 0.5f ? 1.0f : 0.0f; }

    /** Processes numSamples frames of left and right in place, advancing both ramps every frame,
        on the fastest path this CPU offers. */
    void process (State state, float* left, float* right, int numSamples) noexcept;

    /** The reference: one frame at a time, exactly as the law reads. */
    void processScalar (State state, float* left, float* right, int numSamples) noexcept;

    /** The ways `process` can run; `scalar` is the reference loop. */
    enum class Path
    {
        scalar,
        sse2,
        avx2,
        neon
    };

    /** True when this build and this CPU can run the path. */
    bool isAvailable (Path path) noexcept;

    /** The path `process` takes on this machine. */
    Path bestPath() noexcept;

    /** Like `process`, but on the given path (which must be available); for tests and benchmarks. */
    void processOn (Path path, State state, float* left, float* right, int numSamples) noexcept;
}
