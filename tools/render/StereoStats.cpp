/*
 * Accumulates, in double, sums of squares, the cross product and peaks over every finite frame.
 * The getters derive RMS, peaks and correlation from these totals, so add may be called in any
 * number of blocks.
 */
#include "StereoStats.h"

#include <algorithm>
#include <cmath>

namespace QuellmarRender
{
void StereoStats::add (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = (double) left[i];
        const auto r = (double) right[i];

        // One bad sample drops its whole frame, so both channels keep the same count.
        if (! std::isfinite (l) || ! std::isfinite (r))
        {
            ++nonFinite;
            continue;
        }

        const auto mid = (l + r) * 0.5;
        const auto side = (l - r) * 0.5;

        sumLeftSquared += l * l;
        sumRightSquared += r * r;
        sumProduct += l * r;
        sumMidSquared += mid * mid;
        sumSideSquared += side * side;
        midPeak = std::max (midPeak, std::abs (mid));
        sidePeak = std::max (sidePeak, std::abs (side));
        leftPeak = std::max (leftPeak, std::abs (l));
        rightPeak = std::max (rightPeak, std::abs (r));
        ++count;
    }
}

double StereoStats::getMidRms() const noexcept
{
    return count > 0 ? std::sqrt (sumMidSquared / (double) count) : 0.0;
}

double StereoStats::getSideRms() const noexcept
{
    return count > 0 ? std::sqrt (sumSideSquared / (double) count) : 0.0;
}

std::optional<double> StereoStats::getCorrelation() const noexcept
{
    // Correlation is sumProduct over the product of the channels' root sums of squares. For
    // example, l = r gives 1. A silent channel, or a product that overflows, gives nothing.
    const auto denominator = std::sqrt (sumLeftSquared) * std::sqrt (sumRightSquared);

    if (! (denominator > 0.0) || ! std::isfinite (denominator))
        return std::nullopt;

    // Rounding may carry an exact +-1 a hair past the bound.
    return std::clamp (sumProduct / denominator, -1.0, 1.0);
}

std::optional<double> toDecibels (double linear) noexcept
{
    // The negated test also returns nothing for NaN and negatives, not just zero. For example, 0.5
    // gives about -6.02 dB.
    if (! (linear > 0.0))
        return std::nullopt;

    return 20.0 * std::log10 (linear);
}
}
