#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "LinearRamp.h"
#include "ProcessorState.h"

/** The stereo width processor the host talks to: one stereo bus in and out, parameters
    `width` (-1..1) and `enabled`, processing in place with ramped parameter changes.
*/
class QuellmarAudioProcessor final : public juce::AudioProcessor
{
public:
    QuellmarAudioProcessor();
    ~QuellmarAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** The host's own bypass (a format adapter's bypass switch): fades the effect out over the
        same 20 ms as switching `enabled` off, and back in once processBlock resumes. `enabled`
        itself is left alone. Real-time safe, like processBlock. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** setStateInformation, telling whether the blob was restored or ignored. */
    bool restoreState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Both block entry points: the host's bypass only changes the on-state's target.
    void processStereoBlock (juce::AudioBuffer<float>& buffer, bool bypassedByHost) noexcept;

    LinearRamp smoothedWidth;
    LinearRamp smoothedEnabled;
    float lowpassStateL = 0.0f;
    float lowpassStateR = 0.0f;
    float lowpassCoeff = 0.0f;

    // Whether the last block came through the host's bypass, so that a prepare while bypassed
    // leaves the effect faded out instead of fading it out again from full.
    bool hostBypassed = false;

    // Held from construction so the audio thread never looks a parameter up by name. The blocks
    // read each parameter's own value, which every writer sets first: a format adapter may store
    // a value on the audio thread and leave the listeners (the state's tree among them) to be
    // told later on another thread.
    const juce::RangedAudioParameter& widthParameter;
    const juce::RangedAudioParameter& enabledParameter;

    ProcessorState savedState { parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellmarAudioProcessor)
};
