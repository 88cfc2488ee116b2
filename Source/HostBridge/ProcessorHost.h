#pragma once

#include "PluginProcessor.h"

#include <array>

namespace HostBridge
{
/** The format-neutral half of a plug-in format adapter: owns one QuellmarAudioProcessor and
    turns a host's calls (parameter values, activation, stereo blocks, bypass, state) into
    processor calls. Each format adapter only translates its own API to this class.

    Threads: setParameter, process and processBypassed belong to the audio thread and neither
    allocate nor lock; activate, deactivate, getState, setState and sendPendingChanges to the
    host's main thread.

    A host value reaches the processor at once, but the parameter's listeners (the state's tree,
    an open editor, the adapter's own listeners) are told later: their notification takes locks.
    A timer on the framework's message thread tells them, and so does every getState and
    setState first, so a save right after a change carries it.
*/
class ProcessorHost final : private juce::Timer
{
public:
    /** Host-facing parameter indices, in the processor's parameter order. */
    enum Parameter : int { width = 0, enabled = 1, numParameters = 2 };

    explicit ProcessorHost (juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined);
    ~ProcessorHost() override;

    QuellmarAudioProcessor& getProcessor() noexcept  { return *processor; }

    //==============================================================================
    /** The parameter's ID, range and default as the host should announce them. */
    static const juce::ParameterID& idOf (Parameter p) noexcept;
    juce::RangedAudioParameter& parameterOf (Parameter p) const noexcept  { return *parameterObjects[(size_t) p]; }
    float defaultValueOf (Parameter p) const noexcept;

    /** The plain value the parameter holds now. */
    float getParameter (Parameter p) const noexcept;

    /** What the parameter would hold after being given `plainValue`: clamped to its range and
        snapped to its step by the parameter's own conversions. A NaN changes nothing. */
    float legalValueOf (Parameter p, float plainValue) const noexcept;

    /** Sets a parameter from the host, as the parameter itself limits it; nothing happens when
        the legal value equals the present one. The processor picks it up at the next block; the
        parameter's listeners are told later, by sendPendingChanges. */
    void setParameter (Parameter p, float plainValue) noexcept;

    /** Tells the parameters' listeners of the host values set since the last call. */
    void sendPendingChanges();

    /** True on the thread that is telling the listeners of host values right now, so that an
        adapter does not hand those values back to the host as the plug-in's own changes. */
    bool isSendingHostChanges() const noexcept;

    //==============================================================================
    /** Prepares for processing. The next block takes the parameters' values as its steady
        starting point, without ramps, whatever was set in between. */
    void activate (double sampleRate, int maximumBlockSize);
    void deactivate();
    bool isActive() const noexcept  { return active; }

    /** Processes one stereo block. Input and output may be the same buffers (in place) or
        different ones; any frame count, 0 included. */
    void process (const float* inL, const float* inR, float* outL, float* outR, int numFrames) noexcept;

    /** The same block through the processor's bypassed path, for formats with a host bypass. */
    void processBypassed (const float* inL, const float* inR, float* outL, float* outR, int numFrames) noexcept;

    //==============================================================================
    /** The processor's state blob, unchanged. */
    juce::MemoryBlock getState();
    void setState (const void* data, size_t size);

private:
    void timerCallback() override;

    template <typename ProcessFn>
    void runBlock (const float* inL, const float* inR, float* outL, float* outR, int numFrames, ProcessFn&& fn) noexcept;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<QuellmarAudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, numParameters> parameterObjects {};
    std::array<std::atomic<bool>, numParameters> changePending {};

    // The timer may fire on the message thread while the host destroys us on its own thread.
    std::atomic<bool> closing { false };
    std::atomic<int> timerCallbacksRunning { 0 };

    juce::MidiBuffer noMidi;

    double sampleRate = 48000.0;
    int maximumBlockSize = 0;
    bool active = false;
    bool startSteady = true;

    JUCE_DECLARE_NON_COPYABLE (ProcessorHost)
};
} // namespace HostBridge
