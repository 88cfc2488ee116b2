#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace Reference
{
/** (The processor's class before the state rules moved to Source/Core/StateDocument, kept
    unchanged as the reference those rules are held to.)

    Keeps restored state faithful where the framework's parameter state would not.

    - A parameter that a loaded document does not name keeps its present value, and its freshly
      added child carries only its `id` until the parameter next changes, so a save writes it
      without a `value`. The framework's parameter state would instead reset the parameter to its
      default and write a value at once; this class gives the restored tree a child holding the
      present value (so nothing is reset) and strips that value from saved copies until then.
    - A restored value text stays as written while the parameter's value equals it under the
      ramps' equality test ("-0.7" for the float nearest -0.7 on the 0.01 grid). The framework
      compares exactly: it would tell the host of a change when the text lands a rounding step
      away from the present value, and rewrite the text with the float's full expansion. Restoring
      such a text gives the tree the present value instead, and saved copies get the text back.
*/
class RestoredChildTracker final : private juce::AudioProcessorValueTreeState::Listener,
                                   private juce::ValueTree::Listener
{
public:
    explicit RestoredChildTracker (juce::AudioProcessorValueTreeState& state);
    ~RestoredChildTracker() override;

    /** Readies a restored tree for the parameter state: appends, in ID order, a child for each
        parameter the document does not name, and remembers the value texts the document holds. */
    void prepareRestoredTree (juce::ValueTree& restored);

    /** The parameter state's copy of its tree, as a save writes it. */
    juce::ValueTree copyStateForSaving();

private:
    static constexpr size_t numParameters = 2;

    struct Remembered
    {
        float treeValue = 0.0f;   // the value the state's tree holds for the parameter
        juce::var writtenText;    // the restored value text, while the tree's value still equals it
    };

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    int indexOf (const juce::String& parameterID) const;
    float valueAfterApplying (size_t index, float plainValue) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::array<juce::String, numParameters> ids;                // in ID order, as the state orders new children
    std::array<std::atomic<bool>, numParameters> withoutValue {};

    // Taken inside the state's own lock (its tree callbacks) and never around a call into the state.
    juce::CriticalSection rememberedLock;
    std::array<Remembered, numParameters> remembered;
};
} // namespace Reference
