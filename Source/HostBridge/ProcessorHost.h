#pragma once

#include "PluginProcessor.h"

#include <array>

namespace HostBridge
{
/** The format-neutral half of a plug-in format adapter: owns one QuellmarAudioProcessor and
    turns a host's calls (parameter values, activation, stereo blocks, bypass, state) into
    processor calls. Each format adapter only translates its own API to this class.

    Threads: setParameter, process and processBypassed belong to the audio thread and never
    allocate; activate, deactivate, getState and setState to the host's main thread.
*/
class ProcessorHost final
{
public:
    /** Host-facing parameter indices, in the processor's parameter order. */
    enum Parameter : int { width = 0, enabled = 1, numParameters = 2 };

    explicit ProcessorHost (juce::AudioProcessor::WrapperType wrapperType = juce::AudioProcessor::wrapperType_Undefined);
    ~ProcessorHost();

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
        the legal value equals the present one. The processor picks it up at the next block. */
    void setParameter (Parameter p, float plainValue) noexcept;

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
    template <typename ProcessFn>
    void runBlock (const float* inL, const float* inR, float* outL, float* outR, int numFrames, ProcessFn&& fn) noexcept;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<QuellmarAudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, numParameters> parameterObjects {};
    std::array<std::atomic<float>*, numParameters> plainValues {};
    juce::MidiBuffer noMidi;

    double sampleRate = 48000.0;
    int maximumBlockSize = 0;
    bool active = false;
    bool startSteady = true;

    JUCE_DECLARE_NON_COPYABLE (ProcessorHost)
};
} // namespace HostBridge
