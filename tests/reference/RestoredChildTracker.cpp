#include "RestoredChildTracker.h"

#include "LinearRamp.h"
#include "ParameterIDs.h"

namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier childType { "PARAM" };

    // The parameter state binds a parameter to the last child naming it.
    juce::ValueTree lastChildNaming (const juce::ValueTree& tree, const juce::String& id)
    {
        for (auto i = tree.getNumChildren(); --i >= 0;)
            if (tree.getChild (i)[idProperty].toString() == id)
                return tree.getChild (i);

        return {};
    }
}

Reference::RestoredChildTracker::RestoredChildTracker (juce::AudioProcessorValueTreeState& state)
    : parameters (state),
      ids { ParameterIDs::enabled.getParamID(), ParameterIDs::width.getParamID() }
{
    // The state has copied every value into its tree while it was being built.
    for (size_t i = 0; i < numParameters; ++i)
    {
        remembered[i].treeValue = parameters.getRawParameterValue (ids[i])->load();
        parameters.addParameterListener (ids[i], this);
    }

    parameters.state.addListener (this);
}

Reference::RestoredChildTracker::~RestoredChildTracker()
{
    parameters.state.removeListener (this);

    for (const auto& id : ids)
        parameters.removeParameterListener (id, this);
}

void Reference::RestoredChildTracker::prepareRestoredTree (juce::ValueTree& restored)
{
    const juce::ScopedLock lock (rememberedLock);

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto present = parameters.getRawParameterValue (ids[i])->load();
        auto& entry = remembered[i];
        auto child = lastChildNaming (restored, ids[i]);

        if (! child.isValid())
        {
            // A value the tree does not hold yet is a change since the last copy: it is written at once.
            const auto changedSinceCopy = ! withoutValue[i] && ! LinearRamp::approximatelyEqual (entry.treeValue, present);
            restored.appendChild (juce::ValueTree (childType, { { idProperty, ids[i] },
                                                                { valueProperty, (double) present } }),
                                  nullptr);
            withoutValue[i] = ! changedSinceCopy;
            entry = { present, {} };
            continue;
        }

        const auto changedSinceCopy = ! LinearRamp::approximatelyEqual (entry.treeValue, present);
        withoutValue[i] = false;
        entry = { present, child[valueProperty] };

        if (! child.hasProperty (valueProperty))
            continue;

        const auto written = (float) entry.writtenText;

        if (! LinearRamp::approximatelyEqual (valueAfterApplying (i, written), present))
        {
            entry.treeValue = written;
            continue;
        }

        // An equal value changes nothing; handing the state the present value keeps it from telling
        // the host. A parameter changed since its last copy still has its value written at once.
        child.setProperty (valueProperty, (double) present, nullptr);

        if (changedSinceCopy && ! LinearRamp::approximatelyEqual (written, present))
            entry.writtenText = juce::var();
    }
}

juce::ValueTree Reference::RestoredChildTracker::copyStateForSaving()
{
    // The texts are taken before the copy: one that a later change has replaced never goes back into it.
    decltype (remembered) texts;
    {
        const juce::ScopedLock lock (rememberedLock);
        texts = remembered;
    }

    auto copy = parameters.copyState();

    for (size_t i = 0; i < numParameters; ++i)
    {
        auto child = lastChildNaming (copy, ids[i]);

        if (! child.isValid())
            continue;

        // Read after the copy, so that a change made before it keeps its value in the copy.
        if (withoutValue[i])
        {
            child.removeProperty (valueProperty, nullptr);
            continue;
        }

        // The text goes back while the tree still holds what it held, or a value equal to the text.
        const auto& text = texts[i].writtenText;
        const auto copied = (float) child[valueProperty];

        if (! text.isVoid() && child.hasProperty (valueProperty)
            && (copied == texts[i].treeValue || LinearRamp::approximatelyEqual (copied, (float) text)))
            child.setProperty (valueProperty, text, nullptr);
    }

    return copy;
}

void Reference::RestoredChildTracker::parameterChanged (const juce::String& parameterID, float)
{
    if (const auto i = indexOf (parameterID); i >= 0)
        withoutValue[(size_t) i] = false;
}

// The state copies changed values into its tree with an exact comparison; a copied value that no
// longer equals the restored text replaces it for good.
void Reference::RestoredChildTracker::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != valueProperty || tree.getParent() != parameters.state)
        return;

    if (const auto i = indexOf (tree[idProperty].toString()); i >= 0)
    {
        const juce::ScopedLock lock (rememberedLock);
        auto& entry = remembered[(size_t) i];
        entry.treeValue = (float) tree[valueProperty];

        if (! entry.writtenText.isVoid() && ! LinearRamp::approximatelyEqual (entry.treeValue, (float) entry.writtenText))
            entry.writtenText = juce::var();
    }
}

int Reference::RestoredChildTracker::indexOf (const juce::String& parameterID) const
{
    for (size_t i = 0; i < numParameters; ++i)
        if (ids[i] == parameterID)
            return (int) i;
    return -1;
}

// What the parameter holds after the state applies a plain value: normalised, snapped, read back.
float Reference::RestoredChildTracker::valueAfterApplying (size_t index, float plainValue) const
{
    const auto& parameter = *parameters.getParameter (ids[index]);
    const auto once = parameter.convertFrom0to1 (parameter.convertTo0to1 (plainValue));
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (once));
}
