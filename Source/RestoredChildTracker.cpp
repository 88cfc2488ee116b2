#include "RestoredChildTracker.h"

#include "ParameterIDs.h"

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier childType { "PARAM" };
}

RestoredChildTracker::RestoredChildTracker (juce::AudioProcessorValueTreeState& state)
    : parameters (state),
      ids { ParameterIDs::enabled.getParamID(), ParameterIDs::width.getParamID() }
{
    // Until the first copy into the tree, every parameter counts as changed, like the state's own flags.
    for (auto& flag : changedSinceCopy)
        flag = true;

    for (const auto& id : ids)
        parameters.addParameterListener (id, this);

    parameters.state.addListener (this);
}

RestoredChildTracker::~RestoredChildTracker()
{
    parameters.state.removeListener (this);

    for (const auto& id : ids)
        parameters.removeParameterListener (id, this);
}

void RestoredChildTracker::completeRestoredTree (juce::ValueTree& restored)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        if (restored.getChildWithProperty (idProperty, ids[i]).isValid())
        {
            withoutValue[i] = false;
            continue;
        }

        const auto present = parameters.getRawParameterValue (ids[i])->load();
        restored.appendChild (juce::ValueTree (childType, { { idProperty, ids[i] },
                                                            { valueProperty, (double) present } }),
                              nullptr);

        // A parameter changed since its last copy gets its value at once; the others wait for a change.
        withoutValue[i] = ! changedSinceCopy[i].load();
    }
}

void RestoredChildTracker::prepareSavedCopy (juce::ValueTree& copy)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        changedSinceCopy[i] = false;

        if (withoutValue[i])
            copy.getChildWithProperty (idProperty, ids[i]).removeProperty (valueProperty, nullptr);
    }
}

void RestoredChildTracker::parameterChanged (const juce::String& parameterID, float)
{
    if (const auto i = indexOf (parameterID); i >= 0)
    {
        changedSinceCopy[(size_t) i] = true;
        withoutValue[(size_t) i] = false;
    }
}

// The state's timer copies changed values into the tree; that counts as a copy too.
void RestoredChildTracker::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == valueProperty && tree.getParent() == parameters.state)
        if (const auto i = indexOf (tree.getProperty (idProperty).toString()); i >= 0)
            changedSinceCopy[(size_t) i] = false;
}

int RestoredChildTracker::indexOf (const juce::String& parameterID) const
{
    for (size_t i = 0; i < numParameters; ++i)
        if (ids[i] == parameterID)
            return (int) i;
    return -1;
}
