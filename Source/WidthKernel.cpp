#include "WidthKernel.h"

#include <cmath>

namespace WidthKernel
{
namespace
{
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

    struct Pair { float left, right; };

    Pair plainPath (float l, float r, float midGain, float sideGain) noexcept
    {
        const auto mid = (l + r) * midSideScale;
        const auto side = (l - r) * midSideScale;
        const auto m = mid * midGain;
        const auto s = side * sideGain;
        return { m + s, m - s };
    }

    // Narrowing with the band below the corner kept apart: the low band only loses side by b.
    Pair splitPath (float l, float r, float midGain, float sideGain, float bass,
                    float& lowpassStateL, float& lowpassStateR, float coeff) noexcept
    {
        lowpassStateL = lowpassStateL + coeff * (l - lowpassStateL);
        lowpassStateR = lowpassStateR + coeff * (r - lowpassStateR);
        const auto lowLeft = lowpassStateL;
        const auto lowRight = lowpassStateR;

        // One non-finite input would otherwise poison the filter until the next prepare.
        if (! std::isfinite (lowpassStateL)) lowpassStateL = 0.0f;
        if (! std::isfinite (lowpassStateR)) lowpassStateR = 0.0f;

        const auto highLeft = l - lowLeft;
        const auto highRight = r - lowRight;
        const auto lowMid = (lowLeft + lowRight) * midSideScale;
        const auto m = ((highLeft + highRight) * midSideScale) * midGain;
        const auto s = ((highLeft - highRight) * midSideScale) * sideGain;
        return { ((1.0f - bass) * lowLeft + lowMid * bass) + (m + s),
                 ((1.0f - bass) * lowRight + lowMid * bass) + (m - s) };
    }
}

float lowpassCoefficientFor (double sampleRate) noexcept
{
    return 1.0f - std::exp (bassCornerRadians / (float) sampleRate);
}

int widthRampSteps (double sampleRate) noexcept    { return (int) std::floor (widthRampSeconds * sampleRate); }
int enabledRampSteps (double sampleRate) noexcept  { return (int) std::floor (enabledRampSeconds * sampleRate); }

void process (State st, float* left, float* right, int numSamples) noexcept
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
            const auto sideGain = w * narrowSideFactor + 1.0f;
            const auto midGain = aw * narrowMidFactor + 1.0f;
            const auto bass = aw * bassMonoFactor;

            out = bass > bassThreshold
                ? splitPath (l, r, midGain, sideGain, bass, st.lowpassStateL, st.lowpassStateR, st.lowpassCoeff)
                : plainPath (l, r, midGain, sideGain);
        }
        else
        {
            const auto sideGain = (w * w) * widenSquareFactor + (w * widenLinearFactor + 1.0f);
            out = plainPath (l, r, 1.0f, sideGain);
        }

        left[i] = (out.left - l) * e + l;
        right[i] = (out.right - r) * e + r;
    }
}
}
