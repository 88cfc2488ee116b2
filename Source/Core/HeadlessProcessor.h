#pragma once

#include "LinearRamp.h"
#include "ParameterRules.h"
#include "StateDocument.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The processor's audio side without the framework's processor, parameter state or message
    thread, for format adapters of our own (LV2, CLAP): the same parameter rules, block rules and
    state rules as QuellmarAudioProcessor (ParameterRules, WidthBlock, StateDocument), so the same
    bits and the same blobs.

    Threads:
    - getParameter and setParameter: any thread, lock-free.
    - process and processBypassed: the audio thread; no allocation, no lock, no wait.
    - activate, deactivate, getState and setState: the host's main thread, never concurrently with
      each other; activate and deactivate never while a block runs.
    Nothing here starts a thread, takes a lock of its own or needs a display.
*/
class HeadlessProcessor final : private StateDocument::Parameters
{
public:
    using Parameter = ParameterRules::Parameter;

    HeadlessProcessor();

    //==============================================================================
    /** The plain value the parameter holds now. */
    float getParameter (Parameter p) const noexcept  { return values[(size_t) p].load (std::memory_order_relaxed); }

    /** Sets a parameter as a host sets it: clamped and snapped by its rules (ParameterRules), NaN
        ignored. The next block ramps to it (or starts steady at it, after activation). True when
        the value changed. */
    bool setParameter (Parameter p, float plainValue) noexcept;

    //==============================================================================
    /** All set-up for processing at this rate; the next block starts steady at the values the
        parameters hold then, whatever was set in between. */
    void activate (double sampleRate, int maximumBlockSize) noexcept;
    void deactivate() noexcept;
    bool isActive() const noexcept  { return active; }

    /** One stereo block from the inputs to the outputs. Any buffers a host may connect: separate,
        in place, crossed (each output on the other input), both inputs on one buffer; every
        arrangement gives the bits separate buffers give. Any frame count, 0 included. */
    void process (const float* inL, const float* inR, float* outL, float* outR, uint32_t numFrames) noexcept;

    /** The same block with the host's bypass on: the effect fades out over the on-switch's ramp
        and back in at the next process, the parameters untouched. */
    void processBypassed (const float* inL, const float* inR, float* outL, float* outR, uint32_t numFrames) noexcept;

    //==============================================================================
    /** The state blob, byte for byte what QuellmarAudioProcessor saves for the same history. */
    void getState (juce::MemoryBlock& dest);

    /** Restores a blob; false when it is ignored (the parameters keep their values). */
    bool setState (const void* data, size_t sizeInBytes);

private:
    float getPlainValue (Parameter p) const override  { return getParameter (p); }
    void setPlainValue (Parameter p, float plainValue) override  { setParameter (p, plainValue); }

    void run (const float* inL, const float* inR, float* outL, float* outR, uint32_t numFrames, bool bypassedByHost) noexcept;

    // Before the document, which reads them when it is made.
    std::array<std::atomic<float>, ParameterRules::numParameters> values {
        ParameterRules::defaultValues()[ParameterRules::width],
        ParameterRules::defaultValues()[ParameterRules::enabled]
    };

    LinearRamp smoothedWidth;
    LinearRamp smoothedEnabled;
    float lowpassStateL = 0.0f;
    float lowpassStateR = 0.0f;
    float lowpassCoeff = 0.0f;
    bool hostBypassed = false;

    bool active = false;
    bool startSteady = true;

    // The values of the last block when the law left it untouched: an in-place block with the same
    // values is left untouched too, so it returns before anything else (a host's steady blocks).
    struct UntouchedBlock
    {
        bool holds = false;
        float width = 0.0f, enabled = 0.0f;
        bool bypassedByHost = false;

        bool matches (float w, float e, bool bypassed) const noexcept
        {
            return holds && w == width && e == enabled && bypassed == bypassedByHost;
        }
    } untouched;

    StateDocument document { *this };
};
