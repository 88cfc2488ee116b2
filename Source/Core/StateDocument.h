#pragma once

#include "ParameterRules.h"
#include "StateTree.h"

#include <array>
#include <atomic>

/** The saved state of the two parameters and the rules by which it is saved and restored, the
    same for every user: QuellmarAudioProcessor (VST3, Standalone, renderer) and the headless
    processor of the LV2 and CLAP adapters. Blobs are fixed to the byte (StateBlob).

    The document is the tree a save writes: type "Parameters", one child per parameter with its
    `id` and its `value` as the parameter last had it copied in. Values are copied in at every
    save and restore, and whenever the user asks (copyChangedValues). Beyond the plain framework
    behaviour it keeps what users have come to rely on:
    - a restore replaces the document wholesale: unknown children and attributes, the root tag's
      letter case and the children's order are written back by the next save;
    - a parameter the restored document does not name keeps its value, and its child carries only
      its `id` until the parameter changes;
    - a restored value text stays as written while the parameter's value equals it under the
      ramps' equality test ("-0.7" for the grid's float nearest -0.7), and restoring such a text
      changes nothing;
    - a value text "nan" reads as 0, like any other text that is not a number.

    Threads: noteChanged is lock-free and may come from any thread, the audio thread included.
    Everything else must not run concurrently with itself; the caller serialises it.
*/
class StateDocument final
{
public:
    /** The parameters whose values the document carries. */
    struct Parameters
    {
        virtual ~Parameters() = default;

        /** The plain value the parameter holds now. */
        virtual float getPlainValue (ParameterRules::Parameter p) const = 0;

        /** Gives the parameter a plain value as a host would (clamped and snapped by its rules;
            listeners told when it changes), and reports a change with noteChanged. */
        virtual void setPlainValue (ParameterRules::Parameter p, float plainValue) = 0;
    };

    /** The document of a fresh instance, holding the parameters' present values. */
    explicit StateDocument (Parameters& parameters);

    /** Tells the document that a parameter's value has changed. */
    void noteChanged (ParameterRules::Parameter p) noexcept;

    /** Copies the values that changed since their last copy into the document. */
    void copyChangedValues();

    /** Writes the blob of the document with the present values into dest, replacing its content. */
    void save (juce::MemoryBlock& dest);

    /** Restores a blob: false, and nothing changed, for one the rules ignore (short, foreign,
        unreadable, another root tag). Otherwise the parameters get the document's values. */
    bool restore (const void* data, size_t sizeInBytes);

    /** The root tag a restored document must have (ignoring case). */
    juce::String getRootTag() const  { return tree.type.toString(); }

private:
    struct Remembered
    {
        float treeValue = 0.0f;   // the value the document holds for the parameter
        juce::var writtenText;    // the restored value text, while the document's value still equals it
    };

    static constexpr auto numParameters = (size_t) ParameterRules::numParameters;

    void prepareRestoredTree (StateTree& restored);
    void applyRestoredValues();
    void writeValue (StateTree& child, ParameterRules::Parameter p, float plainValue);

    Parameters& parameters;
    StateTree tree;
    std::array<std::atomic<bool>, numParameters> changedSinceCopy {};
    std::array<std::atomic<bool>, numParameters> withoutValue {};
    std::array<Remembered, numParameters> remembered;
};
