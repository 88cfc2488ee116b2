#include "StereoTimeline.h"

#include "WidthKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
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

        return 10.0 * std::log10 (sideSquared / midSquared);
    }
}

StereoTimeline::StereoTimeline (double rate)
    : sampleRate (rate),
      // The processor's own bass split, so that "below 180 Hz" means what it does to the sound.
      lowpassCoefficient ((double) WidthKernel::lowpassCoefficientFor (rate)),
      windows ((size_t) maxWindows),
      windowLength (rate >= 1.0 && rate < 1.0e7 ? std::max ((std::int64_t) 1, (std::int64_t) std::llround (shortestWindowSeconds * rate)) : 1)
{
}

void StereoTimeline::add (const float* left, const float* right, int numSamples) noexcept
{
    // The band filter rings down towards 0 after the sound stops; denormals would crawl there.
    const juce::ScopedNoDenormals noDenormals;

    for (int i = 0; i < numSamples; ++i)
    {
        if (framesInWindow == windowLength)
        {
            if (++current == maxWindows)
                mergeInPairs();

            framesInWindow = 0;
        }

        ++framesInWindow;
        ++frames;

        const auto l = (double) left[i];
        const auto r = (double) right[i];

        if (! std::isfinite (l) || ! std::isfinite (r))
            continue;

        const auto mid = (l + r) * 0.5;
        const auto side = (l - r) * 0.5;
        lowMid += lowpassCoefficient * (mid - lowMid);
        lowSide += lowpassCoefficient * (side - lowSide);
        const auto highMid = mid - lowMid;
        const auto highSide = side - lowSide;

        auto& window = windows[(size_t) current];
        window.leftSquared += l * l;
        window.rightSquared += r * r;
        window.product += l * r;
        window.lowMidSquared += lowMid * lowMid;
        window.lowSideSquared += lowSide * lowSide;
        window.highMidSquared += highMid * highMid;
        window.highSideSquared += highSide * highSide;
        ++window.finiteFrames;
    }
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
    leftSquared += other.leftSquared;
    rightSquared += other.rightSquared;
    product += other.product;
    lowMidSquared += other.lowMidSquared;
    lowSideSquared += other.lowSideSquared;
    highMidSquared += other.highMidSquared;
    highSideSquared += other.highSideSquared;
    finiteFrames += other.finiteFrames;
}

std::optional<double> StereoTimeline::Window::correlation() const noexcept
{
    const auto denominator = std::sqrt (leftSquared) * std::sqrt (rightSquared);

    if (! (denominator > 0.0) || ! std::isfinite (denominator))
        return std::nullopt;

    return std::clamp (product / denominator, -1.0, 1.0);
}

std::optional<double> StereoTimeline::Window::lowSideToMid() const noexcept
{
    return ratioInDecibels (lowSideSquared, lowMidSquared);
}

std::optional<double> StereoTimeline::Window::highSideToMid() const noexcept
{
    return ratioInDecibels (highSideSquared, highMidSquared);
}
}
