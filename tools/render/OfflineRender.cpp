/*
 * Drives the processor over a whole input block by block, as an offline host render does. Each
 * block is read interleaved and split into planar channels for the processor. It is measured
 * before and after processing. It is then either interleaved again as float or quantised to
 * integers, and written. Automation is set on the parameters at each block's start. The loop stops
 * on a short read, a failed write or a progress callback that returns false. The images are
 * finished and the processor released on every way out.
 */
#include "OfflineRender.h"

#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "SampleConversion.h"

#include <vector>

namespace QuellmarRender
{
namespace
{
    /** Interleaved blocks for the file side, planar ones for the processor. */
    struct Buffers
    {
        // The integer and dry buffers are allocated only when the flag is set; run passes whether
        // the output is integer.
        Buffers (int blockSize, bool keepIntegers)
            : interleaved ((size_t) blockSize * 2), integers (keepIntegers ? (size_t) blockSize * 2 : 0),
              planar (2, blockSize), dry (keepIntegers ? 2 : 0, blockSize)
        {
        }

        std::vector<float> interleaved;
        // Interleaved integers, filled by the read when stored samples are kept and by quantise
        // otherwise.
        std::vector<std::int32_t> integers;
        // dry keeps the block as read, to compare with what the processor hands back.
        juce::AudioBuffer<float> planar, dry;
    };

    void deinterleave (const float* source, juce::AudioBuffer<float>& dest, int numFrames)
    {
        auto* left = dest.getWritePointer (0);
        auto* right = dest.getWritePointer (1);

        for (int i = 0; i < numFrames; ++i)
        {
            left[i] = source[2 * i];
            right[i] = source[2 * i + 1];
        }
    }

    void interleave (const juce::AudioBuffer<float>& source, float* dest, int numFrames)
    {
        const auto* left = source.getReadPointer (0);
        const auto* right = source.getReadPointer (1);

        for (int i = 0; i < numFrames; ++i)
        {
            dest[2 * i] = left[i];
            dest[2 * i + 1] = right[i];
        }
    }

    /** Quantises the processed block in place of the integers read. A sample the processor left
        exactly as it came keeps its stored integer, so nothing is lost even where float holds
        fewer bits than the file (32-bit integers). */
    std::int64_t quantise (Buffers& buffers, int numFrames, int bits, bool keepUnchanged)
    {
        std::int64_t clipped = 0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* wet = buffers.planar.getReadPointer (channel);
            const auto* dry = keepUnchanged ? buffers.dry.getReadPointer (channel) : nullptr;
            // Offset by the channel, so out[2 * i] walks this channel's slots in the interleaved
            // integers.
            auto* out = buffers.integers.data() + channel;

            for (int i = 0; i < numFrames; ++i)
            {
                // The test is exact float equality: a sample the processor moved by even the
                // smallest step is quantised again.
                if (dry != nullptr && wet[i] == dry[i])
                    continue;   // out[2 * i] still holds the sample as read

                bool wasClipped = false;
                out[2 * i] = floatToInteger (wet[i], bits, wasClipped);
                clipped += wasClipped ? 1 : 0;
            }
        }

        return clipped;
    }
}

void setPlainValue (QuellmarAudioProcessor& processor, const juce::ParameterID& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id.getParamID());
    jassert (parameter != nullptr);
    // The plain value is mapped through the parameter's own range into 0 to 1, then set with
    // notification, so listeners see it as an automation change.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

OfflineRender::Result OfflineRender::run (QuellmarAudioProcessor& processor, SoundInput& input,
                                          SoundOutput& output, const OutputFormat& format) const
{
    Result result;
    const auto sampleRate = input.getSampleRate();
    const auto length = input.getNumFrames();
    const auto integerOutput = ! format.sampleType.isFloat;
    // A missing input type falls back to a default SampleType. Integers are kept only when both
    // input and output are integer and the input has no more bits. So 16-bit in and 24-bit out
    // keeps them, while 24-bit in and 16-bit out quantises every sample again.
    const auto inputType = input.sampleType.value_or (SampleType {});

    // The stored integers are kept only where they can be written back as they are.
    const auto keepIntegers = integerOutput && ! inputType.isFloat && inputType.bits <= format.sampleType.bits;

    // Non-realtime mode and the block size are set before prepareToPlay, so the processor prepares
    // for this render.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    Buffers buffers (blockSize, integerOutput);
    juce::MidiBuffer midi;

    for (std::int64_t position = 0; position < length; position += blockSize)
    {
        // The last block is the remainder: 1000 frames in blocks of 512 read 512, then 488.
        const auto wanted = (int) juce::jmin ((std::int64_t) blockSize, length - position);
        // The integer pointer is passed only when integers are kept, so otherwise only floats are
        // read.
        const auto numFrames = input.read (buffers.interleaved.data(), keepIntegers ? buffers.integers.data() : nullptr, wanted);

        if (numFrames <= 0)
        {
            result.endedEarly = true;
            break;
        }

        // Sized to the frames actually read without reallocating, so the processor and the
        // statistics see no stale frames from a longer block.
        buffers.planar.setSize (2, numFrames, false, false, true);
        deinterleave (buffers.interleaved.data(), buffers.planar, numFrames);
        result.before.add (buffers.planar.getReadPointer (0), buffers.planar.getReadPointer (1), numFrames);

        if (beforeImage != nullptr)
            beforeImage->add (buffers.planar.getReadPointer (0), buffers.planar.getReadPointer (1), numFrames);

        // Copied before processBlock, which overwrites planar in place.
        if (keepIntegers)
            for (int channel = 0; channel < 2; ++channel)
                buffers.dry.copyFrom (channel, 0, buffers.planar, channel, 0, numFrames);

        // Automation lands where a host would put it: on the parameter, before the block.
        if (automation != nullptr)
        {
            // The time of the block's first frame: position 48000 at 48 kHz gives 1.0 s. Changes
            // therefore land only at block boundaries, every 512 frames by default.
            const auto seconds = (double) position / sampleRate;

            if (const auto width = automation->widthAt (seconds))
                setPlainValue (processor, ParameterIDs::width, *width);

            if (const auto on = automation->enabledAt (seconds))
                setPlainValue (processor, ParameterIDs::enabled, *on ? 1.0f : 0.0f);
        }

        processor.processBlock (buffers.planar, midi);
        result.after.add (buffers.planar.getReadPointer (0), buffers.planar.getReadPointer (1), numFrames);

        if (afterImage != nullptr)
            afterImage->add (buffers.planar.getReadPointer (0), buffers.planar.getReadPointer (1), numFrames);

        bool written = false;

        if (integerOutput)
        {
            result.clippedSamples += quantise (buffers, numFrames, format.sampleType.bits, keepIntegers);
            written = output.writeIntegers (buffers.integers.data(), numFrames);
        }
        else
        {
            // Float output reuses the interleaved read buffer for the processed block.
            interleave (buffers.planar, buffers.interleaved.data(), numFrames);
            written = output.writeFloat (buffers.interleaved.data(), numFrames);
        }

        if (! written)
        {
            // position is the first frame of the block that failed.
            result.error = "writing the output failed at sample " + juce::String (position);
            break;
        }

        result.framesRendered += numFrames;

        // A short read is counted and written before it ends the loop, so the frames that did
        // arrive are in the output.
        if (numFrames < wanted)
        {
            result.endedEarly = true;
            break;
        }

        // The share done after this block: of 1000 frames, the first block of 512 reports 0.512.
        if (onProgress != nullptr && ! onProgress ((double) (position + numFrames) / (double) length))
        {
            result.error = "interrupted; nothing was written";
            break;
        }
    }

    // Reached on every exit from the loop, errors included, so the images cover what was
    // processed.
    for (auto* image : { beforeImage, afterImage })
        if (image != nullptr)
            image->finish();

    processor.releaseResources();
    return result;
}
}
