/*
 * A stereo-in, stereo-out effect with two parameters built from the shared definitions. Each audio
 * block hands the processor's ramp and filter members, together with the current plain parameter
 * values, to WidthBlock, which processes the first two channels in place. Host bypass runs the
 * same path with a flag set. Preparation goes through WidthBlock as well, and saved state is
 * written and read back through savedState.
 */
#include "PluginProcessor.h"

#include "Core/ParameterRules.h"
#include "Core/WidthBlock.h"
#include "ParameterIDs.h"
#include "PluginEditorFactory.h"

namespace
{
    // The type name given to the parameter tree's root.
    const juce::Identifier stateType { "Parameters" };

    // The plain value exactly as the parameter state derives it from the parameter's own value.
    float plainValueOf (const juce::RangedAudioParameter& parameter) noexcept
    {
        // getValue() is normalised 0..1, and convertFrom0to1 maps it back into the parameter's own
        // range.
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
    // The shared definitions, and no conversion functions of our own: the framework's defaults
    // give "-0.25" and "On"/"Off", as ParameterRules writes them.
    const auto& width = ParameterRules::infoOf (ParameterRules::width);
    const auto& enabled = ParameterRules::infoOf (ParameterRules::enabled);

    return {
        std::make_unique<juce::AudioParameterFloat> (ParameterIDs::width, width.name,
                                                     juce::NormalisableRange<float> (width.minimum, width.maximum, width.interval, width.skew),
                                                     width.defaultValue,
                                                     juce::AudioParameterFloatAttributes().withLabel (width.label)),
        std::make_unique<juce::AudioParameterBool> (ParameterIDs::enabled, enabled.name,
                                                    enabled.defaultValue > 0.5f,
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

// A single program with no name; switching and renaming do nothing.
int QuellmarAudioProcessor::getNumPrograms()                                 { return 1; }
int QuellmarAudioProcessor::getCurrentProgram()                              { return 0; }
void QuellmarAudioProcessor::setCurrentProgram (int)                         {}
const juce::String QuellmarAudioProcessor::getProgramName (int)              { return {}; }
void QuellmarAudioProcessor::changeProgramName (int, const juce::String&)    {}

//==============================================================================
void QuellmarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const WidthBlock::Members state { smoothedWidth, smoothedEnabled, lowpassStateL, lowpassStateR, lowpassCoeff, hostBypassed };
    // prepare runs for the sample rate before startSteady is given the current plain values, so
    // startSteady works on state already prepared for this rate.
    WidthBlock::prepare (state, sampleRate);
    WidthBlock::startSteady (state, plainValueOf (widthParameter), plainValueOf (enabledParameter));
}

void QuellmarAudioProcessor::releaseResources() {}

void QuellmarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Normal and host-bypassed blocks share one function and differ only in the flag, so both
    // paths use the same ramps and filter state.
    processStereoBlock (buffer, false);
}

void QuellmarAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processStereoBlock (buffer, true);
}

void QuellmarAudioProcessor::processStereoBlock (juce::AudioBuffer<float>& buffer, bool bypassedByHost) noexcept
{
    // A mono buffer is none of ours to touch; the ramps wait for the next stereo block.
    if (buffer.getNumChannels() < 2)
        return;

    // The plain values are read once per block. Only channels 0 and 1 are passed, and any further
    // channel is left untouched.
    WidthBlock::process ({ smoothedWidth, smoothedEnabled, lowpassStateL, lowpassStateR, lowpassCoeff, hostBypassed },
                         plainValueOf (widthParameter), plainValueOf (enabledParameter), bypassedByHost,
                         buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

//==============================================================================
void QuellmarAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    savedState.save (destData);
}

void QuellmarAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host's call returns no result, so restoreState's success flag is dropped here.
    restoreState (data, sizeInBytes);
}

bool QuellmarAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // A negative size is refused before the cast, where it would wrap: −1 would become the largest
    // size_t.
    return sizeInBytes >= 0 && savedState.restore (data, (size_t) sizeInBytes);
}

//==============================================================================
bool QuellmarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    // Only stereo in and stereo out is accepted; any other layout is refused.
    return layouts.getMainOutputChannelSet() == stereo && layouts.getMainInputChannelSet() == stereo;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the new processor.
    return new QuellmarAudioProcessor();
}
