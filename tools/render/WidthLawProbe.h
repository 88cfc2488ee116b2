#pragma once

namespace QuellmarRender
{
    /** Mid and side gain of the real processor at one steady width and one frequency. */
    struct WidthLawPoint
    {
        float width;
        double midGain, sideGain;
    };

    /** Feeds a pure-mid sine (L = R) and then a pure-side sine (L = -R) through a fresh processor
        held at the given width, and compares output and input RMS once the filter has settled. */
    WidthLawPoint measureWidthLaw (float width, double frequency, double sampleRate = 48000.0);
}
