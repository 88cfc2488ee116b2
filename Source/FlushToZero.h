#pragma once

#include <cmath>

/** Products as x86-64 rounds them while denormals are flushed, on every architecture.

    With flushing on (the processor's processBlock), both x86-64 and arm64 give zero for a product
    below the smallest normal float, 2^-126, but they judge "below" differently: x86-64 looks at
    the product rounded to float's precision, arm64 at the exact product. So an exact product
    within 2^-151 under 2^-126, which rounds up to 2^-126, is 2^-126 on x86-64 and 0 on arm64.

    `times` gives x86-64's answer on arm64 too: where a product came out 0, the same product taken
    2^24 times larger (exact scaling, far from the flushing range) shows whether rounding reaches
    2^-126. Without flushing a product in that range is never 0, so nothing changes. Sums,
    differences and products by a power of two are exact whenever they are that small, and a
    quotient of normal floats never falls in the range, so only products need this.
*/
namespace FlushToZero
{
    inline constexpr float smallestNormal = 0x1p-126f;
    inline constexpr float productScale = 0x1p24f;
    inline constexpr float scaledSmallestNormal = 0x1p-102f;

    inline float times (float a, float b) noexcept
    {
        const auto product = a * b;

       #if defined (__aarch64__)
        if (product == 0.0f)
        {
            const auto scaled = (a * productScale) * b;

            if (std::abs (scaled) >= scaledSmallestNormal)
                return std::copysign (smallestNormal, scaled);
        }
       #endif

        return product;
    }
}
