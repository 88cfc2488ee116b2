#include "ProcessorHost.h"

#include "ParameterIDs.h"

#include <cmath>
#include <cstring>
#include <thread>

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

    // The instance whose host values the calling thread is handing to the listeners, if any.
    thread_local const ProcessorHost* sendingHostChangesOf = nullptr;

    // Often enough for an editor to follow automation smoothly.
    constexpr int pendingChangesHz = 30;
}

ProcessorHost::ProcessorHost (juce::AudioProcessor::WrapperType wrapperType)
    : processor (makeProcessor (wrapperType))
{
    for (auto p : { width, enabled })
    {
        const auto& id = idOf (p).getParamID();
        parameterObjects[(size_t) p] = processor->parameters.getParameter (id);
        jassert (parameterObjects[(size_t) p] != nullptr);
    }

    processor->setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
    startTimerHz (pendingChangesHz);
}

ProcessorHost::~ProcessorHost()
{
    // Stopping the timer does not wait for a callback that is running on the message thread.
    closing = true;
    stopTimer();

    while (timerCallbacksRunning.load() > 0)
        std::this_thread::yield();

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
    // As the processor reads it: ahead of the state's copy while a change is pending.
    const auto& parameter = parameterOf (p);
    return parameter.convertFrom0to1 (parameter.getValue());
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

    if (parameter.convertFrom0to1 (normalised) == getParameter (p))
        return;

    // The parameter's own value is what the processor reads; the value the editor's and the
    // renderer's route would store. Telling the listeners locks, so it waits for another thread.
    parameter.setValue (normalised);
    changePending[(size_t) p].store (true, std::memory_order_release);
}

void ProcessorHost::sendPendingChanges()
{
    const auto* previous = std::exchange (sendingHostChangesOf, this);

    for (auto p : { width, enabled })
    {
        if (changePending[(size_t) p].exchange (false, std::memory_order_acq_rel))
        {
            auto& parameter = parameterOf (p);
            parameter.sendValueChangedMessageToListeners (parameter.getValue());
        }
    }

    sendingHostChangesOf = previous;
}

void ProcessorHost::timerCallback()
{
    ++timerCallbacksRunning;

    if (! closing.load())
        sendPendingChanges();

    --timerCallbacksRunning;
}

bool ProcessorHost::isSendingHostChanges() const noexcept
{
    return sendingHostChangesOf == this;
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
    sendPendingChanges();
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    return blob;
}

void ProcessorHost::setState (const void* data, size_t size)
{
    // The state compares what it restores with what it holds: it must hold the host's values.
    sendPendingChanges();

    if (data != nullptr && size <= (size_t) std::numeric_limits<int>::max())
        processor->setStateInformation (data, (int) size);
}
} // namespace HostBridge
