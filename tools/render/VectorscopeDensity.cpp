#include "VectorscopeDensity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuellmarRender
{
namespace
{
    // About -66 dBFS: quieter material still fills the grid, as the grid only ever grows.
    constexpr double startingReach = 1.0 / 2048.0;
}

VectorscopeDensity::VectorscopeDensity()
    : cells ((size_t) gridSize * gridSize), spare ((size_t) gridSize * gridSize),
      reach (startingReach), cellSize (2.0 * startingReach / gridSize), cellsPerUnit (gridSize / (2.0 * startingReach))
{
}

void VectorscopeDensity::add (const float* left, const float* right, int numSamples) noexcept
{
    auto i = (std::int64_t) untilNext;

    while (i < numSamples)
    {
        count ((double) left[i], (double) right[i]);

        if (++countedAtThisStride == framesPerStride)
        {
            stride *= 2;
            countedAtThisStride = 0;
        }

        // The next frame at a random distance: each of 1 to 2 * stride - 1 once in 2 * stride,
        // and stride itself twice, which makes stride the mean exactly.
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        const auto step = random & (2 * stride - 1);
        i += step == 0 ? stride : step;
    }

    untilNext = (std::uint32_t) (i - numSamples);
}

void VectorscopeDensity::count (double l, double r) noexcept
{
    if (! std::isfinite (l) || ! std::isfinite (r) || (l == 0.0 && r == 0.0))
        return;

    // Left-only material leans to the upper left, as on a goniometer.
    const auto across = (r - l) * 0.5;
    const auto up = (l + r) * 0.5;

    if (std::abs (across) >= reach || std::abs (up) >= reach)
        growReach (std::max (std::abs (across), std::abs (up)));

    // Rounding may carry a value a hair below the reach onto the cell past the last.
    const auto column = std::min ((int) ((across + reach) * cellsPerUnit), gridSize - 1);
    const auto row = std::min ((int) ((up + reach) * cellsPerUnit), gridSize - 1);
    auto& cell = cells[(size_t) (row * gridSize + column)];
    cell = (std::uint32_t) std::min ((std::uint64_t) cell + stride, (std::uint64_t) std::numeric_limits<std::uint32_t>::max());
    ++counted;
}

void VectorscopeDensity::growReach (double value) noexcept
{
    while (value >= reach)
    {
        // Grown by a power of two up to half the grid at once, each old cell falls wholly into
        // one new cell: its index over the factor, shifted towards the middle.
        auto factor = 2;
        while (factor < gridSize / 2 && value >= reach * factor)
            factor *= 2;

        const auto offset = gridSize / 2 - gridSize / (2 * factor);
        std::fill (spare.begin(), spare.end(), 0u);

        for (int row = 0; row < gridSize; ++row)
        {
            for (int column = 0; column < gridSize; ++column)
            {
                auto& merged = spare[(size_t) ((offset + row / factor) * gridSize + offset + column / factor)];
                const auto sum = (std::uint64_t) merged + cells[(size_t) (row * gridSize + column)];
                merged = (std::uint32_t) std::min (sum, (std::uint64_t) std::numeric_limits<std::uint32_t>::max());
            }
        }

        std::swap (cells, spare);
        reach *= factor;
        cellSize = 2.0 * reach / gridSize;
        cellsPerUnit = gridSize / (2.0 * reach);
    }
}

double VectorscopeDensity::reachHolding (double share) const noexcept
{
    if (counted == 0)
        return 0.0;

    // Counts by ring: ring k holds the cells whose farther axis distance from the centre is k cells.
    std::vector<long long> rings ((size_t) gridSize / 2);

    for (int row = 0; row < gridSize; ++row)
    {
        const auto rowRing = row < gridSize / 2 ? gridSize / 2 - 1 - row : row - gridSize / 2;

        for (int column = 0; column < gridSize; ++column)
        {
            const auto columnRing = column < gridSize / 2 ? gridSize / 2 - 1 - column : column - gridSize / 2;
            rings[(size_t) std::max (rowRing, columnRing)] += getCount (column, row);
        }
    }

    long long total = 0;
    for (auto n : rings)
        total += n;

    const auto wanted = share * (double) total;
    long long sum = 0;

    for (size_t ring = 0; ring < rings.size(); ++ring)
    {
        sum += rings[ring];

        if ((double) sum >= wanted)
            return (double) (ring + 1) * cellSize;
    }

    return reach;
}
}
