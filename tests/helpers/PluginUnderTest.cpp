/*
 * Implements PluginUnderTest in three ways, so the same tests can run against the framework
 * processor, the framework-free HeadlessProcessor, or a state-only reference processor. Each
 * adapter turns string parameter ids into its own lookups and maps prepare, process, save and load
 * onto its processor's calls. The framework adapter and the headless adapter count value changes
 * per parameter in a two-slot array, while the reference reports none. make picks the adapter by
 * Kind.
 */
#include "PluginUnderTest.h"

#include "Core/HeadlessProcessor.h"
#include "PluginProcessor.h"
#include "helpers/HeadlessDesktop.h"
#include "reference/FrameworkStateProcessor.h"

namespace
{
ParameterRules::Parameter parameterFor (const char* id)
{
    // An id unknown to ParameterRules gives a negative index, and the assertion catches that only
    // in debug builds.
    const auto index = ParameterRules::indexOfId (id);
    jassert (index >= 0);
    return (ParameterRules::Parameter) index;
}

class ProcessorUnderTest final : public PluginUnderTest,
                                 private juce::AudioProcessorParameter::Listener
{
public:
    ProcessorUnderTest()
    {
        // Listening to every parameter lets announcedChanges count each value notification by
        // parameter index.
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ProcessorUnderTest() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    float plain (const char* id) override  { return processor.parameters.getRawParameterValue (id)->load(); }

    void set (const char* id, float plainValue) override
    {
        auto* parameter = processor.parameters.getParameter (id);
        // setValueNotifyingHost takes a normalised value, so the plain value is first converted
        // through the parameter's own range.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void saveInto (juce::MemoryBlock& dest) override  { processor.getStateInformation (dest); }

    bool load (const void* data, size_t size) override
    {
        // Sizes beyond the int range are clamped to the largest int that the processor call
        // accepts.
        return processor.restoreState (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    }

    void prepare (double sampleRate) override  { processor.prepareToPlay (sampleRate, 512); }

    void process (float* left, float* right, int numSamples) override
    {
        float* channels[] { left, right };
        // The buffer refers to the caller's two arrays, so processing writes the samples in place.
        juce::AudioBuffer<float> buffer (channels, 2, numSamples);
        processor.processBlock (buffer, midi);
    }

    void processBypassed (float* left, float* right, int numSamples) override
    {
        float* channels[] { left, right };
        juce::AudioBuffer<float> buffer (channels, 2, numSamples);
        processor.processBlockBypassed (buffer, midi);
    }

    void processBuffer (juce::AudioBuffer<float>& buffer) override  { processor.processBlock (buffer, midi); }

    std::array<int, 2> announcedChanges() const override  { return changes; }

    bool letThePeriodicCopyRun() override
    {
        // The parameter state copies changed values at most half a second apart.
        HeadlessDesktop::pumpMessages (700);
        return true;
    }

private:
    void parameterValueChanged (int index, float) override  { ++changes[(size_t) index]; }
    void parameterGestureChanged (int, bool) override {}

    QuellmarAudioProcessor processor;
    juce::MidiBuffer midi;
    std::array<int, 2> changes {};
};

// State only: processing does nothing.
class StateReferenceUnderTest final : public PluginUnderTest
{
public:
    // The framework's parameter state counts the first announcement of each parameter as a change
    // even when the value is the one it holds (a child without `value` then gets one). The shared
    // rules count only real changes; announcing each value once here leaves that quirk out of the
    // comparison.
    StateReferenceUnderTest()
    {
        for (auto* parameter : processor.getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
    }

    float plain (const char* id) override  { return processor.parameters.getRawParameterValue (id)->load(); }

    void set (const char* id, float plainValue) override
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void saveInto (juce::MemoryBlock& dest) override  { processor.getStateInformation (dest); }

    bool load (const void* data, size_t size) override
    {
        // The reference does not tell; a blob it took leaves a tree of its own.
        const auto before = processor.parameters.state;
        processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
        return processor.parameters.state != before;
    }

    void prepare (double) override {}
    void process (float*, float*, int) override {}
    void processBypassed (float*, float*, int) override {}
    void processBuffer (juce::AudioBuffer<float>&) override {}
    // The reference announces nothing, so its counts are always zero.
    std::array<int, 2> announcedChanges() const override  { return {}; }

    bool letThePeriodicCopyRun() override
    {
        HeadlessDesktop::pumpMessages (700);
        return true;
    }

private:
    Reference::FrameworkStateProcessor processor;
};

class HeadlessUnderTest final : public PluginUnderTest
{
public:
    // Values come straight from the headless processor by rule index, not through a framework
    // parameter tree.
    float plain (const char* id) override  { return processor.getParameter (parameterFor (id)); }

    void set (const char* id, float plainValue) override
    {
        const auto p = parameterFor (id);
        // A call is counted only when the processor reports it as a change.
        if (processor.setParameter (p, plainValue))
            ++changes[(size_t) p];
    }

    void saveInto (juce::MemoryBlock& dest) override  { processor.getState (dest); }

    bool load (const void* data, size_t size) override
    {
        // Changes from loading are counted by comparing each value before and after, so a state
        // that leaves a value alone adds nothing for that value.
        const auto before = std::array { plain ("width"), plain ("enabled") };
        const auto accepted = processor.setState (data, size);

        for (size_t i = 0; i < 2; ++i)
            changes[i] += std::array { plain ("width"), plain ("enabled") }[i] != before[i];

        return accepted;
    }

    // Activation, then an empty block: the processor's prepare, which starts steady at once.
    void prepare (double sampleRate) override
    {
        processor.activate (sampleRate, 512);
        float none = 0.0f;
        // A zero-length block runs the processor's first-block handling without any audio.
        processor.process (&none, &none, &none, &none, 0);
    }

    void process (float* left, float* right, int numSamples) override
    {
        // The inputs and outputs are the same arrays, so processing happens in place.
        processor.process (left, right, left, right, (uint32_t) numSamples);
    }

    void processBypassed (float* left, float* right, int numSamples) override
    {
        processor.processBypassed (left, right, left, right, (uint32_t) numSamples);
    }

    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        // A buffer with fewer than two channels is left untouched.
        if (buffer.getNumChannels() >= 2)
            process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
    }

    std::array<int, 2> announcedChanges() const override  { return changes; }

    // Nothing is pumped here. The false result sets this adapter apart from the two that pump
    // messages and return true.
    bool letThePeriodicCopyRun() override  { return false; }

private:
    HeadlessProcessor processor;
    std::array<int, 2> changes {};
};
}

std::unique_ptr<PluginUnderTest> PluginUnderTest::make (Kind kind)
{
    switch (kind)
    {
        case Kind::processor:      return std::make_unique<ProcessorUnderTest>();
        case Kind::headless:       return std::make_unique<HeadlessUnderTest>();
        case Kind::stateReference: return std::make_unique<StateReferenceUnderTest>();
    }
    // A Kind outside the three listed cases gives a null pointer.
    return {};
}
