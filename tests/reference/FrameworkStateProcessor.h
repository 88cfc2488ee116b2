#pragma once

#include "RestoredChildTracker.h"

namespace Reference
{
/** The processor's saving and restoring as they were before the state rules moved to the shared
    core: the framework's parameter state, whose tree was the saved document, and
    RestoredChildTracker. No audio. The state tests hold the processor and the headless processor
    to this, byte for byte, over random histories. */
class FrameworkStateProcessor final : public juce::AudioProcessor
{
public:
    FrameworkStateProcessor();
    ~FrameworkStateProcessor() override;

    const juce::String getName() const override  { return "Reference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override  { return 0.0; }
    bool acceptsMidi() const override  { return false; }
    bool producesMidi() const override  { return false; }
    juce::AudioProcessorEditor* createEditor() override  { return nullptr; }
    bool hasEditor() const override  { return false; }
    int getNumPrograms() override  { return 1; }
    int getCurrentProgram() override  { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override  { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState parameters;

private:
    RestoredChildTracker restoredChildren { parameters };
};
} // namespace Reference
