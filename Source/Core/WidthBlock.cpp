#include "WidthBlock.h"

#include "ScopedFlushToZero.h"
#include "WidthKernel.h"

namespace WidthBlock
{
void prepare (Members state, double sampleRate) noexcept
{
    state.smoothedWidth.reset (WidthKernel::widthRampSteps (sampleRate));
    state.smoothedEnabled.reset (WidthKernel::enabledRampSteps (sampleRate));
    state.lowpassStateL = 0.0f;
    state.lowpassStateR = 0.0f;
    state.lowpassCoeff = WidthKernel::lowpassCoefficientFor (sampleRate);
}

void startSteady (Members state, float widthValue, float enabledValue) noexcept
{
    state.smoothedWidth.setCurrentAndTargetValue (widthValue);
    state.smoothedEnabled.setCurrentAndTargetValue (state.hostBypassed ? 0.0f : WidthKernel::onStateFor (enabledValue));
}

namespace
{
    // Steady ramps that keep their targets, with the effect off, or on at width 0: the law leaves
    // every frame, both ramps and the filters as they are, so there is nothing to do, not even to
    // switch the arithmetic mode. (The law's own thresholds take in these exact values with room.)
    bool leavesBlockUntouched (const Members& state, float widthValue, float onState) noexcept
    {
        if (state.smoothedWidth.isSmoothing() || state.smoothedEnabled.isSmoothing()
            || widthValue != state.smoothedWidth.getTargetValue() || onState != state.smoothedEnabled.getTargetValue())
            return false;

        return onState == 0.0f || (onState == 1.0f && widthValue == 0.0f);
    }
}

bool process (Members state, float widthValue, float enabledValue, bool bypassedByHost,
              float* left, float* right, int numSamples) noexcept
{
    const auto onState = bypassedByHost ? 0.0f : WidthKernel::onStateFor (enabledValue);

    if (leavesBlockUntouched (state, widthValue, onState))
    {
        state.hostBypassed = bypassedByHost;
        return true;
    }

    // Decaying filter states and ramps never run into slow denormal arithmetic; the ramps' steps
    // are worked out under the same mode as the frames.
    const ScopedFlushToZero flushToZero;

    state.hostBypassed = bypassedByHost;
    state.smoothedWidth.setTargetValue (widthValue);
    state.smoothedEnabled.setTargetValue (onState);

    if (numSamples > 0)
        WidthKernel::process ({ state.smoothedWidth, state.smoothedEnabled, state.lowpassStateL, state.lowpassStateR, state.lowpassCoeff },
                              left, right, numSamples);

    return false;
}
}
