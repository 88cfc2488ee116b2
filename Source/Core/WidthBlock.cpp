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

void process (Members state, float widthValue, float enabledValue, bool bypassedByHost,
              float* left, float* right, int numSamples) noexcept
{
    // Decaying filter states and ramps never run into slow denormal arithmetic; the ramps' steps
    // are worked out under the same mode as the frames.
    const ScopedFlushToZero flushToZero;

    state.hostBypassed = bypassedByHost;
    state.smoothedWidth.setTargetValue (widthValue);
    state.smoothedEnabled.setTargetValue (bypassedByHost ? 0.0f : WidthKernel::onStateFor (enabledValue));

    if (numSamples <= 0)
        return;

    WidthKernel::process ({ state.smoothedWidth, state.smoothedEnabled, state.lowpassStateL, state.lowpassStateR, state.lowpassCoeff },
                          left, right, numSamples);
}
}
