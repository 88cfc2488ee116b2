#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "LinearRamp.h"
#include "RestoredChildTracker.h"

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

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    LinearRamp smoothedWidth;
    LinearRamp smoothedEnabled;
    float lowpassStateL = 0.0f;
    float lowpassStateR = 0.0f;
    float lowpassCoeff = 0.0f;

    // Held from construction so the audio thread never looks a parameter up by name.
    std::atomic<float>& widthValue;
    std::atomic<float>& enabledValue;

    RestoredChildTracker restoredChildren { parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuellmarAudioProcessor)
};
