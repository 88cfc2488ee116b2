#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace QuellmarRender
{
    /** The stereo image over time: left/right correlation, and side against mid below and above
        the processor's 180 Hz bass corner, in consecutive windows. Windows start at 40 ms and are
        merged in pairs whenever their number reaches the limit, so any length ends with between
        half the limit and the limit of them, without knowing the length beforehand.

        It must cost a render little. Correlation and the levels of mid and side take every frame,
        in sums the compiler vectorises. The band split takes runs of frames: all of them while
        windows are short (the first minute or so), then about eight runs at random places in
        each window, each standing for the runs passed over; it runs on means of eight frames,
        at an eighth of the rate. Adding frames never allocates. */
    class StereoTimeline
    {
    public:
        static constexpr int maxWindows = 384;

        /** Shorter windows would show the correlation of single bass cycles, not of the sound.
            Windows hold whole runs. */
        static constexpr double shortestWindowSeconds = 0.04;

        /** Frames the band split averages: the mean of eight frames keeps all below 180 Hz
            (a droop of 0.01 dB there) and lets the filter run at an eighth of the rate. */
        static constexpr int decimation = 8;

        /** Frames in a run of the band split; the first warmUp of a run that follows a gap only
            settle the filter. */
        static constexpr int runLength = 256, warmUp = 64;

        /** Runs measured in each window, on average, once windows are long enough to pass over some. */
        static constexpr int runsPerWindow = 8;

        explicit StereoTimeline (double sampleRate);

        /** Adds frames; frames with a NaN or infinite sample take their time but are left out
            of every sum. */
        void add (const float* left, const float* right, int numSamples) noexcept;

        /** Takes in the frames still held back; call once after the last add(). */
        void finish() noexcept;

        /** Sums over one window, of mid and side as (l + r) / 2 and (l - r) / 2. */
        struct Window
        {
            double midSquared = 0.0, sideSquared = 0.0, midTimesSide = 0.0;

            // Over the runs the band split measured, weighted to stand for the whole window:
            // the part below the corner, and all of it, of which the rest is above the corner.
            double lowMidSquared = 0.0, lowSideSquared = 0.0, splitMidSquared = 0.0, splitSideSquared = 0.0;

            void merge (const Window& other) noexcept;

            /** Left/right correlation; nothing where either channel is silent throughout. */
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
        double sampleRate;
        float lowpassCoefficient;
        float lowMid = 0.0f, lowSide = 0.0f;
        bool filterSettled = true;   // a signal starts from silence, as the processor's filter does
        std::vector<Window> windows;
        std::vector<float> runLeft, runRight;
        std::int64_t windowLength, frames = 0, framesInWindow = 0;
        std::int64_t framesPassed = 0;
        int current = 0, inRun = 0, runsToPass = 0;
        std::uint32_t random = 0x2545f491u;
        Window runSums;   // the full-band sums of the run so far

        void takeRun() noexcept;
        void sumLowBand (Window& window, const float* left, const float* right, int numFrames, float weight) noexcept;
        static void sumFullBand (Window& sums, const float* left, const float* right, int numFrames) noexcept;
        void mergeInPairs() noexcept;
        int nextGap() noexcept;
    };
}
