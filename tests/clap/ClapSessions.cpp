/*
 * Shared helpers for the CLAP tests: plug-in file paths fixed at build time, seeded stereo noise,
 * an exact bitwise buffer comparison, and two renderers of one `ClapSession`. `renderThroughClap`
 * drives the hosted instance block by block, sending each change as an event at its offset within
 * the block, while `renderInProcess` drives `QuellmarAudioProcessor` itself, treating change id 2
 * as the bypass switch and ids 0 and 1 as parameters. Both step through the input in `blockSize`
 * strides with a shorter last block, so their outputs can be compared frame for frame.
 */
#include "ClapSessions.h"

#include <cstring>

std::string builtClapFile()
{
    return QUELLMAR_CLAP_FILE;
}

std::string checkedClapFile()
{
    return QUELLMAR_CHECKED_CLAP_FILE;
}

// The same seed always yields the same buffer, channel 0 filled before channel 1, with samples in
// [-1, 1).
juce::AudioBuffer<float> makeStereoNoise (int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    // The shape is checked first, so an empty buffer fails here rather than by indexing out of
    // range.
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << actual.getNumChannels() << "x" << actual.getNumSamples()
                                             << ", expected " << expected.getNumChannels() << "x" << expected.getNumSamples();

    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
        {
            const auto a = actual.getSample (ch, i), e = expected.getSample (ch, i);

            // `memcmp` compares bits, so -0.0 and 0.0 count as different; only the first differing
            // sample is reported.
            if (std::memcmp (&a, &e, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": " << a << ", expected " << e;
        }

    return ::testing::AssertionSuccess();
}

void setPlain (QuellmarAudioProcessor& processor, clap_id id, double value)
{
    // Indexes parameters by id, so ids 0 and 1 must follow the processor's parameter order; the
    // plain value is mapped through the parameter's range to [0, 1].
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[(int) id]);
    param->setValueNotifyingHost (param->convertTo0to1 ((float) value));
}

juce::AudioBuffer<float> renderThroughClap (ClapHostedPlugin& plugin, const ClapSession& session,
                                            const juce::AudioBuffer<float>& input)
{
    const auto total = input.getNumSamples();
    juce::AudioBuffer<float> output (2, total);
    juce::AudioBuffer<float> in (2, session.blockSize), out (2, session.blockSize);
    ClapEventList events;

    if (! plugin.activate (session.sampleRate, (uint32_t) session.blockSize))
    {
        ADD_FAILURE() << "activate refused";
        return output;
    }

    // For 22050 frames in 512-frame blocks this runs 43 full blocks and one of 34 frames.
    for (int start = 0; start < total; start += session.blockSize)
    {
        const auto n = juce::jmin (session.blockSize, total - start);
        events.clear();

        // Only changes whose frame lies inside this block are sent, in session order, at their
        // offset within it; a change at or past the input's end is never sent.
        for (const auto& change : session.changes)
            if (change.frame >= start && change.frame < start + n)
                events.addParamValue ((uint32_t) (change.frame - start), change.id, change.value);

        for (int ch = 0; ch < 2; ++ch)
            in.copyFrom (ch, 0, input, ch, start, n);

        auto& target = session.inPlace ? in : out;
        EXPECT_EQ (plugin.process (in.getArrayOfReadPointers(), target.getArrayOfWritePointers(), (uint32_t) n, events.input()),
                   CLAP_PROCESS_CONTINUE);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, target, ch, 0, n);
    }

    // Deactivating here leaves the instance ready to be activated again by a later render.
    plugin.deactivate();
    return output;
}

// Changes at frame 0 are applied before `prepareToPlay`; later ones are applied in their block,
// either before the whole block when not splitting, or, when splitting, after the frames before
// them are processed with the old values. Splitting relies on the changes being in frame order,
// since `processUpTo` skips any cut at or before the current position.
juce::AudioBuffer<float> renderInProcess (const ClapSession& session, const juce::AudioBuffer<float>& input, bool splitAtEvents)
{
    QuellmarAudioProcessor processor;
    bool bypassed = false;

    const auto apply = [&] (const TimedChange& change)
    {
        if (change.id == 2)
            bypassed = change.value >= 0.5;
        else
            setPlain (processor, change.id, change.value);
    };

    for (const auto& change : session.changes)
        if (change.frame == 0)
            apply (change);

    processor.prepareToPlay (session.sampleRate, session.blockSize);

    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    const auto total = input.getNumSamples();

    for (int start = 0; start < total; start += session.blockSize)
    {
        const auto end = juce::jmin (start + session.blockSize, total);
        auto from = start;

        const auto processUpTo = [&] (int to)
        {
            if (to <= from)
                return;

            // The piece points into `output` at `from` without copying, so processing it writes
            // the result in place.
            juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, from, to - from);
            bypassed ? processor.processBlockBypassed (piece, midi) : processor.processBlock (piece, midi);
            from = to;
        };

        for (const auto& change : session.changes)
            if (change.frame > 0 && change.frame >= start && change.frame < end)
            {
                if (splitAtEvents)
                    processUpTo (change.frame);

                apply (change);
            }

        processUpTo (end);
    }

    return output;
}
