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
    constexpr int lanes = 8;   // independent partial sums, so that the sums vectorise without reordering any one of them

    std::optional<double> ratioInDecibels (double sideSquared, double midSquared) noexcept
    {
        if (sideSquared == 0.0 && midSquared == 0.0)
            return std::nullopt;

        if (midSquared == 0.0)
            return std::numeric_limits<double>::infinity();

        if (sideSquared == 0.0)
            return -std::numeric_limits<double>::infinity();

        return 10.0 * std::log10 (sideSquared / midSquared);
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
      windowLength (decimation * (rate >= 1.0 && rate < 1.0e7 ? std::max ((std::int64_t) 1, (std::int64_t) std::llround (shortestWindowSeconds * rate / decimation))
                                                              : 1))
{
}

void StereoTimeline::add (const float* left, const float* right, int numSamples) noexcept
{
    while (numSamples > 0)
    {
        const auto n = std::min (numSamples, runLength - inRun);

        // A run passed over is not even copied.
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

    if (runsToPass > 0)
    {
        --runsToPass;
        framesPassed += numFrames;
        filterSettled = false;
        advance (numFrames, nullptr, nullptr, 0.0f);
        return;
    }

    // The band filter rings down towards 0 after the sound stops; denormals would crawl there.
    const juce::ScopedNoDenormals noDenormals;
    auto* left = runLeft.data();
    auto* right = runRight.data();

    // Frames that are not finite are silenced, which leaves them out of every sum.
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
        sumInto (discarded, left, right, settling, 0.0f);
        filterSettled = true;
    }

    // The frames summed stand for themselves, those that settled the filter and those passed over.
    const auto summed = numFrames - settling;
    const auto weight = (float) ((double) (framesPassed + numFrames) / (double) summed);
    framesPassed = 0;
    runsToPass = nextGap();

    advance (settling, nullptr, nullptr, 0.0f);
    advance (summed, left + settling, right + settling, weight);
}

void StereoTimeline::advance (int numFrames, const float* left, const float* right, float weight) noexcept
{
    // Window by window; windows and runs both start on a multiple of the decimation.
    for (int done = 0; done < numFrames;)
    {
        if (framesInWindow == windowLength)
        {
            if (++current == maxWindows)
                mergeInPairs();

            framesInWindow = 0;
        }

        const auto n = (int) std::min ((std::int64_t) (numFrames - done), windowLength - framesInWindow);

        if (left != nullptr)
            sumInto (windows[(size_t) current], left + done, right + done, n, weight);

        framesInWindow += n;
        frames += n;
        done += n;
    }
}

void StereoTimeline::sumInto (Window& window, const float* left, const float* right, int numFrames, float weight) noexcept
{
    static_assert (decimation == lanes);

    // Lanes of partial sums, one per frame of a group of eight. The group's mean goes through
    // the one-pole low-pass, at an eighth of the rate, written so that only one multiply and
    // one add wait on the step before. Each mean stands for its eight frames. Above the corner
    // is the rest: this split divides the power between the two bands.
    float midSquared[lanes] {}, sideSquared[lanes] {}, midTimesSide[lanes] {};
    float lowMidSquared = 0.0f, lowSideSquared = 0.0f;
    const auto keep = 1.0f - lowpassCoefficient;

    for (int start = 0; start < numFrames; start += lanes)
    {
        const auto count = std::min (lanes, numFrames - start);
        float mid[lanes] {}, side[lanes] {};

        if (count == lanes)
        {
            for (int k = 0; k < lanes; ++k)
            {
                mid[k] = (left[start + k] + right[start + k]) * 0.5f;
                side[k] = (left[start + k] - right[start + k]) * 0.5f;
            }
        }
        else
        {
            // The very end of the signal: a group short of eight frames.
            for (int k = 0; k < count; ++k)
            {
                mid[k] = (left[start + k] + right[start + k]) * 0.5f;
                side[k] = (left[start + k] - right[start + k]) * 0.5f;
            }
        }

        for (int k = 0; k < lanes; ++k)
        {
            midSquared[k] += mid[k] * mid[k];
            sideSquared[k] += side[k] * side[k];
            midTimesSide[k] += mid[k] * side[k];
        }

        const auto scale = count == lanes ? 0.125f : 1.0f / (float) count;
        const auto midMean = (((mid[0] + mid[1]) + (mid[2] + mid[3])) + ((mid[4] + mid[5]) + (mid[6] + mid[7]))) * scale;
        const auto sideMean = (((side[0] + side[1]) + (side[2] + side[3])) + ((side[4] + side[5]) + (side[6] + side[7]))) * scale;
        lowMid = keep * lowMid + lowpassCoefficient * midMean;
        lowSide = keep * lowSide + lowpassCoefficient * sideMean;
        lowMidSquared += lowMid * lowMid * (float) count;
        lowSideSquared += lowSide * lowSide * (float) count;
    }

    double sums[3] {};

    for (int k = 0; k < lanes; ++k)
    {
        sums[0] += midSquared[k];
        sums[1] += sideSquared[k];
        sums[2] += midTimesSide[k];
    }

    window.midSquared += sums[0] * weight;
    window.sideSquared += sums[1] * weight;
    window.midTimesSide += sums[2] * weight;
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
    return ratioInDecibels (std::max (0.0, sideSquared - lowSideSquared), std::max (0.0, midSquared - lowMidSquared));
}
}
