#include "HeadlessProcessor.h"

#include "WidthBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // Brings the inputs into the outputs without reading a buffer after it has been written:
    // an output may be its own input, the other channel's input, or share one input buffer.
    void placeInputsInOutputs (const float* inL, const float* inR, float* outL, float* outR, size_t numFrames) noexcept
    {
        const auto bytes = sizeof (float) * numFrames;

        if (outL == inR && outR == inL && inL != inR)
        {
            std::swap_ranges (outL, outL + numFrames, outR);
            return;
        }

        const auto copyLeft  = [&] { if (outL != inL) std::memcpy (outL, inL, bytes); };
        const auto copyRight = [&] { if (outR != inR) std::memcpy (outR, inR, bytes); };

        // Writing the left output first would overwrite the right input before it is read.
        if (outL != inL && outL == inR)
        {
            copyRight();
            copyLeft();
        }
        else
        {
            copyLeft();
            copyRight();
        }
    }
}

HeadlessProcessor::HeadlessProcessor() = default;

bool HeadlessProcessor::setParameter (Parameter p, float plainValue) noexcept
{
    if (std::isnan (plainValue))
        return false;

    const auto legal = ParameterRules::legalValue (p, plainValue);

    if (legal == getParameter (p))
        return false;

    values[(size_t) p].store (legal, std::memory_order_relaxed);
    document.noteChanged (p);
    return true;
}

//==============================================================================
void HeadlessProcessor::activate (double sampleRate, int) noexcept
{
    WidthBlock::prepare ({ smoothedWidth, smoothedEnabled, lowpassStateL, lowpassStateR, lowpassCoeff, hostBypassed }, sampleRate);
    active = true;
    startSteady = true;
    untouched.holds = false;
}

void HeadlessProcessor::deactivate() noexcept
{
    active = false;
}

void HeadlessProcessor::process (const float* inL, const float* inR, float* outL, float* outR, uint32_t numFrames) noexcept
{
    run (inL, inR, outL, outR, numFrames, false);
}

void HeadlessProcessor::processBypassed (const float* inL, const float* inR, float* outL, float* outR, uint32_t numFrames) noexcept
{
    run (inL, inR, outL, outR, numFrames, true);
}

void HeadlessProcessor::run (const float* inL, const float* inR, float* outL, float* outR, uint32_t numFrames, bool bypassedByHost) noexcept
{
    if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr)
        return;

    const auto widthValue = getParameter (ParameterRules::width);
    const auto enabledValue = getParameter (ParameterRules::enabled);

    if (inL == outL && inR == outR && ! startSteady && untouched.matches (widthValue, enabledValue, bypassedByHost))
        return;

    const WidthBlock::Members state { smoothedWidth, smoothedEnabled, lowpassStateL, lowpassStateR, lowpassCoeff, hostBypassed };

    // The first block after activation starts steady at the values it finds, so hosts may set the
    // parameters just before it and offline hosts match the renderer sample for sample.
    if (startSteady)
    {
        WidthBlock::startSteady (state, widthValue, enabledValue);
        startSteady = false;
    }

    placeInputsInOutputs (inL, inR, outL, outR, numFrames);

    // One block in the law's terms, however long: its targets are taken once, at its start.
    auto remaining = numFrames;
    auto frames = (int) std::min (remaining, (uint32_t) std::numeric_limits<int>::max());
    auto leftAlone = WidthBlock::process (state, widthValue, enabledValue, bypassedByHost, outL, outR, frames);

    for (remaining -= (uint32_t) frames; remaining > 0; remaining -= (uint32_t) frames)
    {
        outL += frames;
        outR += frames;
        frames = (int) std::min (remaining, (uint32_t) std::numeric_limits<int>::max());
        leftAlone = WidthBlock::process (state, widthValue, enabledValue, bypassedByHost, outL, outR, frames);
    }

    untouched = { leftAlone, widthValue, enabledValue, bypassedByHost };
}

//==============================================================================
void HeadlessProcessor::getState (juce::MemoryBlock& dest)
{
    document.save (dest);
}

bool HeadlessProcessor::setState (const void* data, size_t sizeInBytes)
{
    return document.restore (data, sizeInBytes);
}
