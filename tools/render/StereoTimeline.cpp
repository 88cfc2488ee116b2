#include "StereoTimeline.h"

#include "WidthKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace QuellmarRender
{
namespace
{
    std::optional<double> ratioInDecibels (double sideSquared, double midSquared) noexcept
    {
        if (sideSquared == 0.0 && midSquared == 0.0)
            return std::nullopt;

        if (midSquared == 0.0)
            return std::numeric_limits<double>::infinity();

        if (sideSquared == 0.0)
            return -std::numeric_limits<double>::infinity();

        // Samples near the float limit square to infinities; their ratio means nothing.
        const auto ratio = sideSquared / midSquared;
        return std::isnan (ratio) ? std::nullopt : std::optional<double> (10.0 * std::log10 (ratio));
    }

    /** True when a sample is NaN or infinite: its exponent bits are all set, and adding one to
        them carries into the sign bit. Or-ed over a run without a branch, which vectorises. */
    bool anyNonFinite (const float* samples, int numSamples) noexcept
    {
        std::uint32_t carries = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            carries |= (bits & 0x7f800000u) + 0x00800000u;
        }

        return (carries & 0x80000000u) != 0;
    }

    /** Silences the frames that are not finite, which leaves them out of every sum. */
    void silenceNonFinite (float* left, float* right, int numFrames) noexcept
    {
        for (int i = 0; i < numFrames; ++i)
        {
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            {
                left[i] = 0.0f;
                right[i] = 0.0f;
            }
        }
    }
}

StereoTimeline::StereoTimeline (double rate)
    : sampleRate (rate),
      // The processor's own bass corner, so that "below 180 Hz" means what it does to the sound.
      lowpassCoefficient (WidthKernel::lowpassCoefficientFor (rate / decimation)),
      windows ((size_t) maxWindows),
      runLeft ((size_t) runLength),
      runRight ((size_t) runLength),
      windowLength (runLength * (rate >= 1.0 && rate < 1.0e7 ? std::max ((std::int64_t) 1, (std::int64_t) std::llround (shortestWindowSeconds * rate / runLength))
                                                             : 1))
{
}

void StereoTimeline::add (const float* left, const float* right, int numSamples) noexcept
{
    while (numSamples > 0)
    {
        const auto n = std::min (numSamples, runLength - inRun);
        sumFullBand (runSums, left, right, n);

        // A run passed over by the band split is not even copied.
        if (runsToPass == 0)
        {
            std::copy (left, left + n, runLeft.data() + inRun);
            std::copy (right, right + n, runRight.data() + inRun);
        }

        inRun += n;
        left += n;
        right += n;
        numSamples -= n;

        if (inRun == runLength)
            takeRun();
    }
}

void StereoTimeline::finish() noexcept
{
    if (inRun > 0)
        takeRun();
}

int StereoTimeline::nextGap() noexcept
{
    // One run in `stride` measured: gaps from 0 to 2 * stride - 2 runs, stride - 1 on average.
    const auto stride = (std::uint32_t) std::max ((std::int64_t) 1, windowLength / ((std::int64_t) runsPerWindow * runLength));

    if (stride == 1)
        return 0;

    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return (int) (random % (2 * stride - 1));
}

void StereoTimeline::takeRun() noexcept
{
    const auto numFrames = std::exchange (inRun, 0);

    // Runs never straddle windows: windows hold whole runs.
    if (framesInWindow == windowLength)
    {
        if (++current == maxWindows)
            mergeInPairs();

        framesInWindow = 0;
    }

    auto& window = windows[(size_t) current];
    window.merge (std::exchange (runSums, {}));
    framesInWindow += numFrames;
    frames += numFrames;

    if (runsToPass > 0)
    {
        --runsToPass;
        framesPassed += numFrames;
        filterSettled = false;
        return;
    }

    // The band filter rings down towards 0 after the sound stops; denormals would crawl there.
    const juce::ScopedNoDenormals noDenormals;
    auto* left = runLeft.data();
    auto* right = runRight.data();

    // Frames that are not finite are silenced, which leaves them out of the sums.
    if (anyNonFinite (left, numFrames) || anyNonFinite (right, numFrames))
        silenceNonFinite (left, right, numFrames);

    // After a gap the filter starts from the run's first frame and settles before anything is summed.
    auto settling = 0;

    if (! filterSettled)
    {
        settling = numFrames > 2 * warmUp ? warmUp : 0;
        lowMid = (left[0] + right[0]) * 0.5f;
        lowSide = (left[0] - right[0]) * 0.5f;
        Window discarded;
        sumLowBand (discarded, left, right, settling, 0.0f);
        filterSettled = true;
    }

    // The frames summed stand for themselves, those that settled the filter and those passed over.
    const auto summed = numFrames - settling;
    const auto weight = (double) (framesPassed + numFrames) / (double) summed;
    sumLowBand (window, left + settling, right + settling, summed, (float) weight);

    Window split;
    sumFullBand (split, left + settling, right + settling, summed);
    window.splitMidSquared += split.midSquared * weight;
    window.splitSideSquared += split.sideSquared * weight;
    framesPassed = 0;
    runsToPass = nextGap();
}

void StereoTimeline::sumFullBand (Window& sums, const float* left, const float* right, int numFrames) noexcept
{
    // Four frames at a time in two sets of vector sums, so that no sum waits on the add before
    // it; each lane is a sum of its own, in the order of its frames. Mid and side are taken as
    // l + r and l - r here and scaled by a quarter at the end, exactly.
    using Four = float __attribute__ ((vector_size (16)));
    Four midSquared[2] {}, sideSquared[2] {}, midTimesSide[2] {};
    const auto whole = numFrames / 8 * 8;
    const auto finite = ! (anyNonFinite (left, numFrames) || anyNonFinite (right, numFrames));

    if (finite)
    {
        for (int i = 0; i < whole; i += 8)
        {
            for (int set = 0; set < 2; ++set)
            {
                Four l, r;
                std::memcpy (&l, left + i + 4 * set, sizeof (l));
                std::memcpy (&r, right + i + 4 * set, sizeof (r));
                const auto mid = l + r;
                const auto side = l - r;
                midSquared[set] += mid * mid;
                sideSquared[set] += side * side;
                midTimesSide[set] += mid * side;
            }
        }
    }

    double rest[3] {};

    // The last few frames, and every frame where some are not finite: those are left out.
    for (int i = finite ? whole : 0; i < numFrames; ++i)
    {
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            continue;

        const auto mid = (double) left[i] + (double) right[i];
        const auto side = (double) left[i] - (double) right[i];
        rest[0] += mid * mid;
        rest[1] += side * side;
        rest[2] += mid * side;
    }

    for (int set = 0; set < 2; ++set)
    {
        for (int k = 0; k < 4; ++k)
        {
            rest[0] += midSquared[set][k];
            rest[1] += sideSquared[set][k];
            rest[2] += midTimesSide[set][k];
        }
    }

    sums.midSquared += rest[0] * 0.25;
    sums.sideSquared += rest[1] * 0.25;
    sums.midTimesSide += rest[2] * 0.25;
}

void StereoTimeline::sumLowBand (Window& window, const float* left, const float* right, int numFrames, float weight) noexcept
{
    // Each group of eight frames' mean goes through the one-pole low-pass, at an eighth of the
    // rate, written so that only one multiply and one add wait on the step before; each mean
    // stands for its eight frames. Above the corner is the rest: the split divides the power.
    float lowMidSquared = 0.0f, lowSideSquared = 0.0f;
    const auto keep = 1.0f - lowpassCoefficient;

    for (int start = 0; start < numFrames; start += decimation)
    {
        const auto count = std::min (decimation, numFrames - start);
        float leftSum = 0.0f, rightSum = 0.0f;

        for (int k = 0; k < count; ++k)
        {
            leftSum += left[start + k];
            rightSum += right[start + k];
        }

        const auto midMean = (leftSum + rightSum) * 0.5f / (float) count;
        const auto sideMean = (leftSum - rightSum) * 0.5f / (float) count;
        lowMid = keep * lowMid + lowpassCoefficient * midMean;
        lowSide = keep * lowSide + lowpassCoefficient * sideMean;
        lowMidSquared += lowMid * lowMid * (float) count;
        lowSideSquared += lowSide * lowSide * (float) count;
    }

    window.lowMidSquared += (double) lowMidSquared * weight;
    window.lowSideSquared += (double) lowSideSquared * weight;
}

void StereoTimeline::mergeInPairs() noexcept
{
    for (int i = 0; i < maxWindows / 2; ++i)
    {
        auto merged = windows[(size_t) (2 * i)];
        merged.merge (windows[(size_t) (2 * i + 1)]);
        windows[(size_t) i] = merged;
    }

    for (int i = maxWindows / 2; i < maxWindows; ++i)
        windows[(size_t) i] = {};

    current = maxWindows / 2;
    windowLength *= 2;
}

int StereoTimeline::getNumWindows() const noexcept
{
    return frames == 0 ? 0 : current + 1;
}

StereoTimeline::Window StereoTimeline::total() const noexcept
{
    Window sum;

    for (int i = 0; i < getNumWindows(); ++i)
        sum.merge (windows[(size_t) i]);

    return sum;
}

void StereoTimeline::Window::merge (const Window& other) noexcept
{
    midSquared += other.midSquared;
    sideSquared += other.sideSquared;
    midTimesSide += other.midTimesSide;
    lowMidSquared += other.lowMidSquared;
    lowSideSquared += other.lowSideSquared;
    splitMidSquared += other.splitMidSquared;
    splitSideSquared += other.splitSideSquared;
}

std::optional<double> StereoTimeline::Window::correlation() const noexcept
{
    // With l = mid + side and r = mid - side.
    const auto leftSquared = midSquared + sideSquared + 2.0 * midTimesSide;
    const auto rightSquared = midSquared + sideSquared - 2.0 * midTimesSide;
    const auto denominator = std::sqrt (std::max (0.0, leftSquared)) * std::sqrt (std::max (0.0, rightSquared));

    if (! (denominator > 0.0) || ! std::isfinite (denominator))
        return std::nullopt;

    return std::clamp ((midSquared - sideSquared) / denominator, -1.0, 1.0);
}

std::optional<double> StereoTimeline::Window::lowSideToMid() const noexcept
{
    return ratioInDecibels (lowSideSquared, lowMidSquared);
}

std::optional<double> StereoTimeline::Window::highSideToMid() const noexcept
{
    // Rounding may leave a hair below 0 where nearly all is below the corner.
    return ratioInDecibels (std::max (0.0, splitSideSquared - lowSideSquared), std::max (0.0, splitMidSquared - lowMidSquared));
}
}
