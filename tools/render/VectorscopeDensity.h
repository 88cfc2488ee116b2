#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QuellmarRender
{
    /** How often each point of the vectorscope was visited over a whole signal: a square grid
        of counts over side (across, left to the left) and mid (up). The grid starts small and
        doubles its reach whenever a frame lands outside it, merging its cells in pairs, so it
        always spans the loudest frame counted with at most a factor of two to spare and needs
        no second pass over the audio. Adding frames never allocates.

        The first 16384 frames are all counted; the next 16384 counted are one frame in two,
        then one in four and so on, each standing for as many, at random places so that no
        period in the sound can fall in step with the choice. A long file is drawn from a few
        hundred thousand frames spread over its whole length, which shows its image as well as
        all of them would, and costs a render little: each frame counted is a miss in the cache. */
    class VectorscopeDensity
    {
    public:
        static constexpr int gridSize = 256;   // cells along each axis: 256 KB of counts, which stay in the cache

        VectorscopeDensity();

        /** Adds the frames; frames with a NaN or infinite sample and digital silence (both
            channels exactly 0, which has no direction) are left out. */
        void add (const float* left, const float* right, int numSamples) noexcept;

        /** Half the width of the grid, in the units of mid and side ((l + r) / 2, (l - r) / 2). */
        double getReach() const noexcept  { return reach; }

        /** Frames counted in the grid (each standing for as many frames as the stride was then). */
        long long getNumCounted() const noexcept  { return counted; }

        /** Frames counted at each stride before it doubles. */
        static constexpr long long framesPerStride = 1 << 14;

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
        long long counted = 0, countedAtThisStride = 0;
        std::uint32_t stride = 1, untilNext = 0, random = 0x9e3779b9u;

        void count (double l, double r) noexcept;
        void growReach (double value) noexcept;
    };
}
