#pragma once

#include <algorithm>
#include <optional>

namespace QuellmarRender
{
    /** Running mid/side levels and left/right correlation over a whole stereo signal.
        Mid and side are scaled as the processor scales them: (l + r) / 2 and (l - r) / 2. */
    class StereoStats
    {
    public:
        void add (const float* left, const float* right, int numSamples) noexcept;

        double getMidPeak() const noexcept    { return midPeak; }
        double getSidePeak() const noexcept   { return sidePeak; }
        double getMidRms() const noexcept;
        double getSideRms() const noexcept;

        /** Largest magnitude on either channel, to tell whether a file goes past full scale. */
        double getSamplePeak() const noexcept { return std::max (leftPeak, rightPeak); }
        double getLeftPeak() const noexcept   { return leftPeak; }
        double getRightPeak() const noexcept  { return rightPeak; }

        /** Frames with a NaN or infinite sample. They are counted here and left out of every
            level, so that one bad sample does not turn the whole report into infinities. */
        long long getNonFiniteFrames() const noexcept  { return nonFinite; }

        /** Sum of l*r over the root of the sums of squares: 1 for mono, -1 for L = -R.
            Nothing while either channel is silent throughout, where it has no meaning. */
        std::optional<double> getCorrelation() const noexcept;

        long long getNumSamples() const noexcept  { return count; }

    private:
        long long count = 0;
        double sumLeftSquared = 0.0, sumRightSquared = 0.0, sumProduct = 0.0;
        double sumMidSquared = 0.0, sumSideSquared = 0.0;
        double midPeak = 0.0, sidePeak = 0.0, leftPeak = 0.0, rightPeak = 0.0;
        long long nonFinite = 0;
    };

    /** Decibels relative to full scale; nothing for silence. */
    std::optional<double> toDecibels (double linear) noexcept;
}
