#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace QuellmarRender
{
    /** The stereo image over time: left/right correlation, and side against mid below and above
        the processor's 180 Hz bass corner, in consecutive windows. Windows start short and are
        merged in pairs whenever their number reaches the limit, so any length ends with between
        half the limit and the limit of them, without knowing the length beforehand. Every sum
        adds up exactly when merged. Adding frames never allocates. */
    class StereoTimeline
    {
    public:
        static constexpr int maxWindows = 1024;

        /** Shorter windows would show the correlation of single bass cycles, not of the sound. */
        static constexpr double shortestWindowSeconds = 0.04;

        explicit StereoTimeline (double sampleRate);

        /** Adds frames; a frame with a NaN or infinite sample takes its time but is left out of
            every sum, and the band filter skips it. */
        void add (const float* left, const float* right, int numSamples) noexcept;

        /** Sums over one window. Mid and side are (l + r) / 2 and (l - r) / 2. */
        struct Window
        {
            double leftSquared = 0.0, rightSquared = 0.0, product = 0.0;
            double lowMidSquared = 0.0, lowSideSquared = 0.0, highMidSquared = 0.0, highSideSquared = 0.0;
            std::int64_t finiteFrames = 0;

            void merge (const Window& other) noexcept;

            /** Nothing where either channel is silent throughout. */
            std::optional<double> correlation() const noexcept;

            /** Side against mid in dB; nothing where both are silent, infinities where only one is. */
            std::optional<double> lowSideToMid() const noexcept;
            std::optional<double> highSideToMid() const noexcept;
        };

        /** The windows so far, the last one possibly partial. */
        int getNumWindows() const noexcept;
        const Window& getWindow (int index) const noexcept  { return windows[(size_t) index]; }

        /** Frames per window, and in all (NaN frames included: they take their time). */
        std::int64_t getWindowLength() const noexcept  { return windowLength; }
        std::int64_t getNumFrames() const noexcept     { return frames; }
        double getSampleRate() const noexcept          { return sampleRate; }

        /** All the windows together. */
        Window total() const noexcept;

    private:
        double sampleRate, lowpassCoefficient;
        double lowMid = 0.0, lowSide = 0.0;
        std::vector<Window> windows;
        std::int64_t windowLength, frames = 0, framesInWindow = 0;
        int current = 0;

        void mergeInPairs() noexcept;
    };
}
