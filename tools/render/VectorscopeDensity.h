#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QuellmarRender
{
    /** How often each point of the vectorscope was visited over a whole signal: a square grid
        of counts over side (across, left to the left) and mid (up). The grid starts small and
        doubles its reach whenever a frame lands outside it, merging its cells in pairs, so it
        always spans the loudest frame with at most a factor of two to spare and needs no
        second pass over the audio. Adding frames never allocates. */
    class VectorscopeDensity
    {
    public:
        static constexpr int gridSize = 512;   // cells along each axis

        VectorscopeDensity();

        /** Adds the frames; frames with a NaN or infinite sample and digital silence (both
            channels exactly 0, which has no direction) are left out. */
        void add (const float* left, const float* right, int numSamples) noexcept;

        /** Half the width of the grid, in the units of mid and side ((l + r) / 2, (l - r) / 2). */
        double getReach() const noexcept  { return reach; }

        /** Frames counted in the grid. */
        long long getNumCounted() const noexcept  { return counted; }

        /** The count of a cell; column 0 is the far left (right channel only is to the right),
            row 0 the bottom (mid negative). */
        std::uint32_t getCount (int column, int row) const noexcept  { return cells[(std::size_t) (row * gridSize + column)]; }

        /** The centre of a column (as side pointing left, (r - l) / 2 negated to the left) or of
            a row (as mid), in signal units. */
        double centreOf (int index) const noexcept  { return ((double) index + 0.5) * cellSize - reach; }

        /** The smallest distance from the centre, along either axis, within which the given
            share of the counted frames lies. */
        double reachHolding (double share) const noexcept;

    private:
        std::vector<std::uint32_t> cells, spare;
        double reach, cellSize, cellsPerUnit;
        long long counted = 0;

        void doubleReach() noexcept;
    };
}
