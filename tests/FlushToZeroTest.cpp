#include "FlushToZero.h"
#include "WidthKernel.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <sstream>
#include <vector>

// Products near the smallest normal float while denormals are flushed, as during processing: the
// result x86-64 gives, on whatever this runs on (natively on x86-64, under qemu on arm64).

namespace
{
std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

std::string hexOf (float v)
{
    std::ostringstream out;
    out << std::hexfloat << v << " (0x" << std::hex << bitsOf (v) << ")";
    return out.str();
}

struct ProductCase
{
    const char* name;
    float a, b;
    float flushed;   // the product while denormals are flushed
};

// A volatile read keeps the compiler from working the products out itself, in its own mode.
float multiplied (float a, float b)
{
    volatile auto va = a, vb = b;
    return FlushToZero::times (va, vb);
}

TEST (FlushToZero, ProductsRoundBeforeTheyAreFlushed)
{
    const ProductCase cases[] = {
        // (1 - 2^-23) (1 + 2^-23) 2^-126 = (1 - 2^-46) 2^-126: rounds to 2^-126
        { "rounds up to the smallest normal", 0x1.fffffcp-1f, 0x1.000002p-126f, 0x1p-126f },
        { "rounds up, negative", -0x1.fffffcp-1f, 0x1.000002p-126f, -0x1p-126f },
        { "rounds up, both negative", -0x1.fffffcp-1f, -0x1.000002p-126f, 0x1p-126f },
        // the side gain at width -0.6 times a side just above the smallest normal
        { "a side gain's product", 0.64f, 0x1.9p-126f, 0x1p-126f },
        // (1 - 2^-24) 2^-126 needs no rounding: a denormal, flushed
        { "exactly below the smallest normal", 0x1.fffffep-1f, 0x1p-126f, 0.0f },
        { "halving the smallest normal", 0.5f, 0x1p-126f, 0.0f },
        // (1 - 2^-23)(1 + 2^-24)... rounds to the largest denormal's neighbour below: flushed
        { "rounds down, stays below", 0x1.fffffap-1f, 0x1.000002p-126f, 0.0f },
        { "far below", 0.25f, 0x1.8p-126f, 0.0f },
        { "just above the smallest normal", 0x1.000002p+0f, 0x1p-126f, 0x1.000002p-126f },
        { "an ordinary product", 0.7f, 0.3f, 0.7f * 0.3f },
        { "zero times a small value", 0.0f, 0x1.000002p-126f, 0.0f },
        { "a denormal input counts as zero", 0x1p-130f, 16.0f, 0.0f },
        { "large times small", 0x1p100f, 0x1p-126f, 0x1p-26f },
    };

    const juce::ScopedNoDenormals flushing;

    for (const auto& c : cases)
    {
        const auto got = multiplied (c.a, c.b);
        EXPECT_EQ (bitsOf (got), bitsOf (c.flushed)) << c.name << ": " << hexOf (c.a) << " x " << hexOf (c.b)
                                                      << " gave " << hexOf (got) << ", expected " << hexOf (c.flushed);
    }
}

TEST (FlushToZero, WithoutFlushingProductsAreIeee)
{
    const float values[] = { 0x1.fffffcp-1f, 0x1.000002p-126f, 0x1p-126f, 0x1p-140f, 0.64f, 0x1.9p-126f,
                             -0.5f, 3.0e38f, 0.0f, -0.0f, 1.0f };

    for (auto a : values)
        for (auto b : values)
        {
            volatile auto va = a, vb = b;
            const auto expected = va * vb;
            EXPECT_EQ (bitsOf (multiplied (a, b)), bitsOf (expected)) << hexOf (a) << " x " << hexOf (b);
        }

    EXPECT_TRUE (std::isnan (multiplied (std::numeric_limits<float>::quiet_NaN(), 0x1p-126f)));
    EXPECT_TRUE (std::isnan (multiplied (std::numeric_limits<float>::infinity(), 0.0f)));
}

// The width law on a side just above the smallest normal, as the renderer comparison feeds it: the
// high band's side gain at width -0.6 makes exactly such a product, whichever path runs. By
// x86-64's rule the new left is 2^-126, less than a normal away from the input, so the crossfade
// (new - l) * e + l keeps the input; by arm64's own rule the new left would be 0, and so the output.
TEST (FlushToZero, TheKernelsSideProductRoundsUpOnEveryPath)
{
    std::vector<WidthKernel::Path> paths { WidthKernel::Path::scalar };

    for (auto p : { WidthKernel::Path::sse2, WidthKernel::Path::avx2, WidthKernel::Path::neon })
        if (WidthKernel::isAvailable (p))
            paths.push_back (p);

    const juce::ScopedNoDenormals flushing;

    for (auto path : paths)
    {
        LinearRamp width, enabled;
        width.reset (2400);
        width.setCurrentAndTargetValue (-0.6f);
        enabled.reset (960);
        enabled.setCurrentAndTargetValue (1.0f);
        float lowL = 0.0f, lowR = 0.0f;

        std::vector<float> left (11, 0x1.9p-126f), right (11, -0x1.9p-126f);
        WidthKernel::processOn (path, { width, enabled, lowL, lowR, WidthKernel::lowpassCoefficientFor (48000.0) },
                                left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
        {
            EXPECT_EQ (bitsOf (left[i]), bitsOf (0x1.9p-126f)) << "path " << (int) path << ", frame " << i;
            EXPECT_EQ (bitsOf (right[i]), bitsOf (-0x1.9p-126f)) << "path " << (int) path << ", frame " << i;
        }

        EXPECT_EQ (lowL, 0.0f);
        EXPECT_EQ (lowR, 0.0f);
    }
}
}
