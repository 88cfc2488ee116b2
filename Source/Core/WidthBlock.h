#pragma once

#include "LinearRamp.h"

/** What happens around the width law once per block, for every user of it: the ramps' lengths and
    steady start, the targets a block takes from the parameters and from the host's bypass, then
    the law itself (WidthKernel).

    The state belongs to the caller, which hands it in by reference: QuellmarAudioProcessor keeps
    its members, the headless processor its own.
*/
namespace WidthBlock
{
    struct Members
    {
        LinearRamp& smoothedWidth;
        LinearRamp& smoothedEnabled;
        float& lowpassStateL;
        float& lowpassStateR;
        float& lowpassCoeff;
        bool& hostBypassed;   // whether the last block came through the host's bypass
    };

    /** Ramp lengths and filter coefficient for the rate; empties the filters. Allocates nothing,
        but belongs before processing starts, not on the audio thread. */
    void prepare (Members state, double sampleRate) noexcept;

    /** Both ramps steady at the given plain values, no ramp. While the host bypasses, the effect
        stays faded out rather than fading out again from full. */
    void startSteady (Members state, float widthValue, float enabledValue) noexcept;

    /** One stereo block in place: the plain values and the host's bypass become the ramps' targets,
        then every frame goes through the law. Any frame count, 0 included (targets only).
        True when the law left the block, the ramps and the filters as they were: the next block
        with the same values will leave them so too. */
    bool process (Members state, float widthValue, float enabledValue, bool bypassedByHost,
                  float* left, float* right, int numSamples) noexcept;
}
