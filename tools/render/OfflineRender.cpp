#include "OfflineRender.h"

#include "ParameterIDs.h"
#include "PluginProcessor.h"

namespace QuellmarRender
{
void setPlainValue (QuellmarAudioProcessor& processor, const juce::ParameterID& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id.getParamID());
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

OfflineRender::Result OfflineRender::run (QuellmarAudioProcessor& processor,
                                          juce::AudioFormatReader& reader,
                                          juce::AudioFormatWriter& writer) const
{
    Result result;
    const auto sampleRate = reader.sampleRate;
    const auto length = reader.lengthInSamples;

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < length; position += buffer.getNumSamples())
    {
        const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, length - position);
        buffer.setSize (2, numSamples, false, false, true);

        if (! reader.read (&buffer, 0, numSamples, position, true, true))
        {
            result.error = "reading the input failed at sample " + juce::String (position);
            break;
        }

        result.before.add (buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples);

        // Automation lands where a host would put it: on the parameter, before the block.
        if (automation != nullptr)
            if (const auto width = automation->widthAt ((double) position / sampleRate))
                setPlainValue (processor, ParameterIDs::width, *width);

        processor.processBlock (buffer, midi);
        result.after.add (buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples);

        if (! writer.writeFromAudioSampleBuffer (buffer, 0, numSamples))
        {
            result.error = "writing the output failed at sample " + juce::String (position);
            break;
        }

        if (onProgress != nullptr && ! onProgress ((double) (position + numSamples) / (double) length))
        {
            result.error = "interrupted; nothing was written";
            break;
        }
    }

    processor.releaseResources();
    return result;
}
}
