#include "PluginProcessor.h"

#include "ParameterIDs.h"
#include "PluginEditorFactory.h"
#include "StateBlob.h"
#include "WidthKernel.h"

#include <cmath>

namespace
{
    const juce::Identifier stateType { "Parameters" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    // The framework reads the value text "nan" as a float NaN, which no range limit catches and
    // which would reach the audio path; like every other text that is not a number, it reads as 0.
    void readNaNValuesAsZero (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto child : restored)
            if (const auto* value = child.getPropertyPointer (valueProperty))
                if (std::isnan ((float) *value) && parameters.getParameter (child[idProperty].toString()) != nullptr)
                    child.setProperty (valueProperty, 0.0, nullptr);
    }

    // The plain value exactly as the parameter state derives it from the parameter's own value.
    float plainValueOf (const juce::RangedAudioParameter& parameter) noexcept
    {
        return parameter.convertFrom0to1 (parameter.getValue());
    }
}

QuellmarAudioProcessor::QuellmarAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout()),
      widthParameter (*parameters.getParameter (ParameterIDs::width.getParamID())),
      enabledParameter (*parameters.getParameter (ParameterIDs::enabled.getParamID()))
{
}

QuellmarAudioProcessor::~QuellmarAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout QuellmarAudioProcessor::createParameterLayout()
{
    // No conversion functions of our own: the framework's defaults give "-0.25" and "On"/"Off".
    return {
        std::make_unique<juce::AudioParameterFloat> (ParameterIDs::width, "Width",
                                                     juce::NormalisableRange<float> (-1.0f, 1.0f, 0.01f, 1.0f),
                                                     0.0f,
                                                     juce::AudioParameterFloatAttributes().withLabel ("%")),
        std::make_unique<juce::AudioParameterBool> (ParameterIDs::enabled, "Enabled", true,
                                                    juce::AudioParameterBoolAttributes())
    };
}

//==============================================================================
const juce::String QuellmarAudioProcessor::getName() const  { return "Quellmar"; }

double QuellmarAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool QuellmarAudioProcessor::acceptsMidi() const             { return false; }
bool QuellmarAudioProcessor::producesMidi() const            { return false; }
bool QuellmarAudioProcessor::isMidiEffect() const            { return false; }

juce::AudioProcessorEditor* QuellmarAudioProcessor::createEditor()  { return createQuellmarEditor (*this); }
bool QuellmarAudioProcessor::hasEditor() const                      { return true; }

int QuellmarAudioProcessor::getNumPrograms()                                 { return 1; }
int QuellmarAudioProcessor::getCurrentProgram()                              { return 0; }
void QuellmarAudioProcessor::setCurrentProgram (int)                         {}
const juce::String QuellmarAudioProcessor::getProgramName (int)              { return {}; }
void QuellmarAudioProcessor::changeProgramName (int, const juce::String&)    {}

//==============================================================================
void QuellmarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    smoothedWidth.reset (WidthKernel::widthRampSteps (sampleRate));
    smoothedWidth.setCurrentAndTargetValue (plainValueOf (widthParameter));
    smoothedEnabled.reset (WidthKernel::enabledRampSteps (sampleRate));
    smoothedEnabled.setCurrentAndTargetValue (hostBypassed ? 0.0f : WidthKernel::onStateFor (plainValueOf (enabledParameter)));
    lowpassStateL = 0.0f;
    lowpassStateR = 0.0f;
    lowpassCoeff = WidthKernel::lowpassCoefficientFor (sampleRate);
}

void QuellmarAudioProcessor::releaseResources() {}

void QuellmarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processStereoBlock (buffer, false);
}

void QuellmarAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processStereoBlock (buffer, true);
}

void QuellmarAudioProcessor::processStereoBlock (juce::AudioBuffer<float>& buffer, bool bypassedByHost) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // A mono buffer is none of ours to touch; the ramps wait for the next stereo block.
    if (buffer.getNumChannels() < 2)
        return;

    hostBypassed = bypassedByHost;
    smoothedWidth.setTargetValue (plainValueOf (widthParameter));
    smoothedEnabled.setTargetValue (bypassedByHost ? 0.0f : WidthKernel::onStateFor (plainValueOf (enabledParameter)));

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    WidthKernel::process ({ smoothedWidth, smoothedEnabled, lowpassStateL, lowpassStateR, lowpassCoeff },
                          buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

//==============================================================================
void QuellmarAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = restoredChildren.copyStateForSaving().createXml())
        StateBlob::write (*xml, destData);
}

void QuellmarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlob::read (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    readNaNValuesAsZero (restored, parameters);
    restoredChildren.prepareRestoredTree (restored);
    parameters.replaceState (restored);
}

//==============================================================================
bool QuellmarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return layouts.getMainOutputChannelSet() == stereo && layouts.getMainInputChannelSet() == stereo;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuellmarAudioProcessor();
}
