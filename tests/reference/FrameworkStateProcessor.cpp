/*
 * Saves and restores two parameters, a float width and a bool enabled, through the framework's
 * parameter state and RestoredChildTracker, with no audio. A save takes the tracker's copy of the
 * state tree, turns it into XML and hands it to StateBlob::write. A restore reads the blob, checks
 * its root tag and makes a tree from it. It then reads NaN values as 0, lets the tracker prepare
 * the tree, and only after that replaces the state.
 */
#include "FrameworkStateProcessor.h"

#include "StateBlob.h"

#include <cmath>

namespace Reference
{
namespace
{
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    void readNaNValuesAsZero (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
    {
        // ValueTree children are shared handles, so setting the property on the loop's copy
        // changes the restored tree. Children that name no known parameter are left as they were
        // read.
        for (auto child : restored)
            if (const auto* value = child.getPropertyPointer (valueProperty))
                if (std::isnan ((float) *value) && parameters.getParameter (child[idProperty].toString()) != nullptr)
                    child.setProperty (valueProperty, 0.0, nullptr);
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        return {
            std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "width", 1 }, "Width",
                                                         juce::NormalisableRange<float> (-1.0f, 1.0f, 0.01f, 1.0f),
                                                         0.0f, juce::AudioParameterFloatAttributes().withLabel ("%")),
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "enabled", 1 }, "Enabled", true,
                                                        juce::AudioParameterBoolAttributes())
        };
    }
}

FrameworkStateProcessor::FrameworkStateProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout())
{
}

FrameworkStateProcessor::~FrameworkStateProcessor() = default;

void FrameworkStateProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = restoredChildren.copyStateForSaving().createXml())
        StateBlob::write (*xml, destData);
}

void FrameworkStateProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlob::read (data, sizeInBytes);

    // An unreadable blob, or a root tag other than the state's type, leaves every parameter as it
    // was.
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    readNaNValuesAsZero (restored, parameters);
    restoredChildren.prepareRestoredTree (restored);
    parameters.replaceState (restored);
}
} // namespace Reference
