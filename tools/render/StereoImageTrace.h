#pragma once

#include "StereoTimeline.h"
#include "VectorscopeDensity.h"

namespace QuellmarRender
{
    /** What the picture shows of one signal, gathered while it is rendered: the density of its
        vectorscope and its image over time. */
    struct StereoImageTrace
    {
        explicit StereoImageTrace (double sampleRate) : timeline (sampleRate) {}

        void add (const float* left, const float* right, int numSamples) noexcept
        {
            density.add (left, right, numSamples);
            timeline.add (left, right, numSamples);
        }

        /** Takes in what is still held back; call once after the last add(). */
        void finish() noexcept  { timeline.finish(); }

        VectorscopeDensity density;
        StereoTimeline timeline;
    };
}
