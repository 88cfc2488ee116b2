#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Core/StateDocument.h"

#include <array>
#include <atomic>

/** Saving and restoring for QuellmarAudioProcessor through the shared state rules
    (StateDocument), with the parameter objects of the processor's parameter state as the values.

    A restore gives each parameter its value through the parameter itself, so the host and the
    editor are told of every change. The parameter state's own periodic copy of changed values
    into its tree is also a copy into the document, as it was when that tree was the document.
*/
class ProcessorState final : private StateDocument::Parameters,
                             private juce::AudioProcessorParameter::Listener,
                             private juce::ValueTree::Listener
{
public:
    explicit ProcessorState (juce::AudioProcessorValueTreeState& parameterState);
    ~ProcessorState() override;

    /** The blob of the present state. Any thread, never the audio thread. */
    void save (juce::MemoryBlock& dest);

    /** Restores a blob; false when it is ignored. Any thread, never the audio thread. */
    bool restore (const void* data, size_t sizeInBytes);

    /** The root tag a blob must have to be restored (ignoring case). */
    juce::String getRootTag();

private:
    using Parameter = ParameterRules::Parameter;

    float getPlainValue (Parameter p) const override;
    void setPlainValue (Parameter p, float plainValue) override;

    void parameterValueChanged (int parameterIndex, float) override;
    void parameterGestureChanged (int, bool) override {}
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::AudioProcessorValueTreeState& parameterState;
    std::array<juce::RangedAudioParameter*, ParameterRules::numParameters> parameterObjects {};

    // The value each parameter last announced, so that only real changes count as changes.
    std::array<std::atomic<float>, ParameterRules::numParameters> lastAnnounced {};

    // Never held around a call into the parameter state's tree; taken inside its copy.
    juce::CriticalSection documentLock;
    std::unique_ptr<StateDocument> document;
};
