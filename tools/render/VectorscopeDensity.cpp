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
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = (double) left[i];
        const auto r = (double) right[i];

        if (! std::isfinite (l) || ! std::isfinite (r) || (l == 0.0 && r == 0.0))
            continue;

        // Left-only material leans to the upper left, as on a goniometer.
        const auto across = (r - l) * 0.5;
        const auto up = (l + r) * 0.5;

        while (std::abs (across) >= reach || std::abs (up) >= reach)
            doubleReach();

        // Rounding may carry a value a hair below the reach onto the cell past the last.
        const auto column = std::min ((int) ((across + reach) * cellsPerUnit), gridSize - 1);
        const auto row = std::min ((int) ((up + reach) * cellsPerUnit), gridSize - 1);
        auto& cell = cells[(size_t) (row * gridSize + column)];

        if (cell != std::numeric_limits<std::uint32_t>::max())
            ++cell;

        ++counted;
    }
}

void VectorscopeDensity::doubleReach() noexcept
{
    // Each old cell falls wholly into one new cell: index / 2, shifted to the middle half.
    std::fill (spare.begin(), spare.end(), 0u);

    for (int row = 0; row < gridSize; ++row)
    {
        for (int column = 0; column < gridSize; ++column)
        {
            auto& merged = spare[(size_t) ((gridSize / 4 + row / 2) * gridSize + gridSize / 4 + column / 2)];
            const auto sum = (std::uint64_t) merged + cells[(size_t) (row * gridSize + column)];
            merged = (std::uint32_t) std::min (sum, (std::uint64_t) std::numeric_limits<std::uint32_t>::max());
        }
    }

    std::swap (cells, spare);
    reach *= 2.0;
    cellSize = 2.0 * reach / gridSize;
    cellsPerUnit = gridSize / (2.0 * reach);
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
