#pragma once

#include <cmath>
#include <cstdint>

namespace QuellmarRender
{
    /** Integer samples travel left-justified in 32 bits, as the audio file library hands them
        over for every depth. One scale serves both directions, full scale being 2^31, so an
        integer read, turned to float and quantised back at its own depth comes back unchanged. */
    inline constexpr double integerFullScale = 2147483648.0;

    inline float integerToFloat (std::int32_t sample) noexcept
    {
        // Exact for depths up to 24 bits; 32-bit samples round to float's 24-bit mantissa.
        return (float) ((double) sample * (1.0 / integerFullScale));
    }

    /** Rounds to the nearest step of an integer depth (8 to 32 bits) and returns it left-justified.
        Values beyond full scale are clipped, and `clipped` says so; a NaN writes as 0. */
    inline std::int32_t floatToInteger (float sample, int bits, bool& clipped) noexcept
    {
        const auto steps = std::ldexp (1.0, bits - 1);
        auto scaled = std::nearbyint ((double) sample * steps);

        if (std::isnan (scaled))
            scaled = 0.0;

        clipped = scaled > steps - 1.0 || scaled < -steps;
        const auto limited = scaled > steps - 1.0 ? steps - 1.0 : (scaled < -steps ? -steps : scaled);
        return (std::int32_t) ((std::int64_t) limited * ((std::int64_t) 1 << (32 - bits)));
    }
}
