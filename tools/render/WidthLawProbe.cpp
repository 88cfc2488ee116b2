/*
 * Measures the processor's mid and side gain at one fixed width from output and input RMS of a
 * sine. measureWidthLaw runs measureGain twice, each time on a new processor: a mid sine read back
 * as mid, then a side sine read back as side.
 */
#include "WidthLawProbe.h"

#include "OfflineRender.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <cmath>

namespace QuellmarRender
{
namespace
{
    constexpr int blockSize = 512;

    /** RMS of the output's mid or side over the second half of one second of a sine sent in as
        mid (sideInput false) or side, relative to the input's. */
    double measureGain (float width, double frequency, double sampleRate, bool sideInput, bool measureSide)
    {
        QuellmarAudioProcessor processor;
        setPlainValue (processor, ParameterIDs::width, width);
        processor.prepareToPlay (sampleRate, blockSize);   // the ramps start steady at this width

        // Only samples from settled onward count, which skips the filter's start-up. At 48000 Hz
        // this is samples 24000 to 47999.
        const auto total = (int) sampleRate;
        const auto settled = total / 2;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double inSquares = 0.0, outSquares = 0.0;

        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, total - start);
            // The last block can be short: 48000 / 512 leaves 384 samples. Resizing with
            // avoidReallocating keeps the storage.
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                const auto x = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * (start + i) / sampleRate));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, sideInput ? -x : x);
            }

            processor.processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
            {
                if (start + i < settled)
                    continue;

                const auto l = (double) buffer.getSample (0, i);
                const auto r = (double) buffer.getSample (1, i);
                // Half sum and half difference mirror how the input was built, so an unchanged
                // signal measures a gain of 1.
                const auto out = measureSide ? (l - r) * 0.5 : (l + r) * 0.5;
                const auto in = 0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * (start + i) / sampleRate);
                inSquares += in * in;
                outSquares += out * out;
            }
        }

        return std::sqrt (outSquares / inSquares);
    }
}

WidthLawPoint measureWidthLaw (float width, double frequency, double sampleRate)
{
    return { width,
             measureGain (width, frequency, sampleRate, false, false),
             measureGain (width, frequency, sampleRate, true, true) };
}
}
