#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Keeps restored state faithful for parameters that a loaded document does not name.

    Such a parameter keeps its present value, and its freshly added child carries only its
    `id` until the parameter next changes, so a save writes it without a `value`. The framework's
    parameter state would instead reset the parameter to its default and write a value at once;
    this class gives the restored tree a child holding the present value (so nothing is reset)
    and strips that value from saved copies until the parameter changes.
*/
class RestoredChildTracker final : private juce::AudioProcessorValueTreeState::Listener,
                                   private juce::ValueTree::Listener
{
public:
    explicit RestoredChildTracker (juce::AudioProcessorValueTreeState& state);
    ~RestoredChildTracker() override;

    /** Appends, in ID order, a child for each parameter the document does not name. */
    void completeRestoredTree (juce::ValueTree& restored);

    /** Removes the values that the saved copy must not carry yet, and notes that values were copied. */
    void prepareSavedCopy (juce::ValueTree& copy);

private:
    static constexpr size_t numParameters = 2;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    int indexOf (const juce::String& parameterID) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::array<juce::String, numParameters> ids;                // in ID order, as the state orders new children
    std::array<std::atomic<bool>, numParameters> changedSinceCopy {};
    std::array<std::atomic<bool>, numParameters> withoutValue {};
};
