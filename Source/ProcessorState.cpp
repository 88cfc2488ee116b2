/*
 * Joins the processor's parameter state to a StateDocument. The constructor caches each parameter
 * by its rule index. The parameter listener marks a parameter changed in the document only when
 * its plain value really moves. The tree listener has the document copy changed values whenever
 * the state writes a `value`. Save, restore, getRootTag and that copy all run under documentLock.
 */
#include "ProcessorState.h"

namespace
{
    // The plain value as the parameter state derives it from the parameter's own value.
    float plainValueOf (const juce::RangedAudioParameter& parameter) noexcept
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    }
}

ProcessorState::ProcessorState (juce::AudioProcessorValueTreeState& state)
    : parameterState (state)
{
    for (auto p : ParameterRules::allParameters)
    {
        auto* parameter = parameterState.getParameter (ParameterRules::infoOf (p).id);
        // parameterValueChanged indexes parameterObjects by the framework's parameter index, so
        // each rule's index must equal its parameter's own.
        jassert (parameter != nullptr && parameter->getParameterIndex() == (int) p);
        parameterObjects[(size_t) p] = parameter;
        lastAnnounced[(size_t) p] = plainValueOf (*parameter);
    }

    // Made only once every parameter is cached, and before any listener is added, so a change can
    // never reach a null document.
    document = std::make_unique<StateDocument> (static_cast<StateDocument::Parameters&> (*this));

    for (auto* parameter : parameterObjects)
        parameter->addListener (this);

    parameterState.state.addListener (this);
}

ProcessorState::~ProcessorState()
{
    parameterState.state.removeListener (this);

    for (auto* parameter : parameterObjects)
        parameter->removeListener (this);
}

void ProcessorState::save (juce::MemoryBlock& dest)
{
    const juce::ScopedLock lock (documentLock);
    document->save (dest);
}

bool ProcessorState::restore (const void* data, size_t sizeInBytes)
{
    const juce::ScopedLock lock (documentLock);
    return document->restore (data, sizeInBytes);
}

juce::String ProcessorState::getRootTag()
{
    const juce::ScopedLock lock (documentLock);
    return document->getRootTag();
}

//==============================================================================
float ProcessorState::getPlainValue (Parameter p) const
{
    return plainValueOf (*parameterObjects[(size_t) p]);
}

void ProcessorState::setPlainValue (Parameter p, float plainValue)
{
    auto& parameter = *parameterObjects[(size_t) p];
    // setValueNotifyingHost tells the host and every listener, this object's parameterValueChanged
    // among them.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

// Any thread, the audio thread included: lock-free.
void ProcessorState::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex < 0 || parameterIndex >= ParameterRules::numParameters)
        return;

    const auto plain = plainValueOf (*parameterObjects[(size_t) parameterIndex]);

    // exchange stores the new value and returns the old one in one step, so setting a parameter to
    // 0.5 twice notes at most the first.
    if (lastAnnounced[(size_t) parameterIndex].exchange (plain) != plain)
        document->noteChanged ((Parameter) parameterIndex);
}

// The parameter state has copied changed values into its tree: the document takes its copy too.
void ProcessorState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only a `value` property on a direct child of the state's tree counts; other properties and
    // deeper trees are ignored.
    if (property != juce::Identifier ("value") || tree.getParent() != parameterState.state)
        return;

    const juce::ScopedLock lock (documentLock);
    document->copyChangedValues();
}
