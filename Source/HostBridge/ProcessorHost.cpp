#include "ProcessorHost.h"

#include "ParameterIDs.h"

#include <cmath>
#include <cstring>

namespace HostBridge
{
namespace
{
    std::unique_ptr<QuellmarAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType wrapperType)
    {
        // The processor reads its wrapper type from here while it is constructed.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapperType;
        return std::make_unique<QuellmarAudioProcessor>();
    }
}

ProcessorHost::ProcessorHost (juce::AudioProcessor::WrapperType wrapperType)
    : processor (makeProcessor (wrapperType))
{
    for (auto p : { width, enabled })
    {
        const auto& id = idOf (p).getParamID();
        parameterObjects[(size_t) p] = processor->parameters.getParameter (id);
        plainValues[(size_t) p] = processor->parameters.getRawParameterValue (id);
        jassert (parameterObjects[(size_t) p] != nullptr && plainValues[(size_t) p] != nullptr);
    }

    processor->setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
}

ProcessorHost::~ProcessorHost()
{
    deactivate();
    processor.reset();
}

//==============================================================================
const juce::ParameterID& ProcessorHost::idOf (Parameter p) noexcept
{
    return p == width ? ParameterIDs::width : ParameterIDs::enabled;
}

float ProcessorHost::defaultValueOf (Parameter p) const noexcept
{
    const auto& parameter = parameterOf (p);
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

float ProcessorHost::getParameter (Parameter p) const noexcept
{
    return plainValues[(size_t) p]->load();
}

float ProcessorHost::legalValueOf (Parameter p, float plainValue) const noexcept
{
    // The range conversions clamp and snap, but would carry a NaN straight through.
    if (std::isnan (plainValue))
        return getParameter (p);

    const auto& parameter = parameterOf (p);
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (plainValue));
}

void ProcessorHost::setParameter (Parameter p, float plainValue) noexcept
{
    if (std::isnan (plainValue))
        return;

    auto& parameter = parameterOf (p);
    const auto normalised = parameter.convertTo0to1 (plainValue);

    // The same route as the editor and the renderer take, so the value lands exactly as theirs do.
    if (parameter.convertFrom0to1 (normalised) != getParameter (p))
        parameter.setValueNotifyingHost (normalised);
}

//==============================================================================
void ProcessorHost::activate (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    active = true;
    startSteady = true;
}

void ProcessorHost::deactivate()
{
    if (! active)
        return;

    processor->releaseResources();
    active = false;
}

template <typename ProcessFn>
void ProcessorHost::runBlock (const float* inL, const float* inR, float* outL, float* outR, int numFrames, ProcessFn&& fn) noexcept
{
    if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr || numFrames < 0)
        return;

    // Hosts may fill the parameters only just before the first block: that block starts steady at
    // them, as a fresh prepareToPlay does, so offline hosts match the renderer sample for sample.
    if (startSteady)
    {
        processor->prepareToPlay (sampleRate, maximumBlockSize);
        startSteady = false;
    }

    if (numFrames > 0)
    {
        if (outL != inL)
            std::memcpy (outL, inL, sizeof (float) * (size_t) numFrames);
        if (outR != inR)
            std::memcpy (outR, inR, sizeof (float) * (size_t) numFrames);
    }

    // Refers to the host's buffers: at two channels the buffer keeps its pointers inside itself.
    float* channels[] { outL, outR };
    juce::AudioBuffer<float> buffer (channels, 2, numFrames);
    fn (buffer);
}

void ProcessorHost::process (const float* inL, const float* inR, float* outL, float* outR, int numFrames) noexcept
{
    runBlock (inL, inR, outL, outR, numFrames, [this] (auto& buffer) { processor->processBlock (buffer, noMidi); });
}

void ProcessorHost::processBypassed (const float* inL, const float* inR, float* outL, float* outR, int numFrames) noexcept
{
    runBlock (inL, inR, outL, outR, numFrames, [this] (auto& buffer) { processor->processBlockBypassed (buffer, noMidi); });
}

//==============================================================================
juce::MemoryBlock ProcessorHost::getState()
{
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    return blob;
}

void ProcessorHost::setState (const void* data, size_t size)
{
    if (data != nullptr && size <= (size_t) std::numeric_limits<int>::max())
        processor->setStateInformation (data, (int) size);
}
} // namespace HostBridge
