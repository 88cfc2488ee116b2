/*
 * Renders a RenderPlan, a list of steps each giving a block length, parameter changes and an
 * optional re-prepare, by copying a stereo input block by block through a processor into one
 * output buffer. render drives a given processor, such as a hosted instance, with plain
 * prepareToPlay calls. renderInProcess drives a fresh QuellmarAudioProcessor and models how each
 * format's host forwards prepares: VST3 drops repeats of an unchanged rate and size, and LV2
 * rebuilds the processor from its saved state. Both go through play, which prepares once before
 * the first step and releases after the last. The two outputs are then compared bit for bit, and
 * checked for NaN, Inf and subnormals.
 */
#include "Rendering.h"

#include "PluginProcessor.h"

#include <cmath>
#include <cstring>

// The bypass parameter is left out of the name search. Where a format makes a named parameter the
// host's bypass, that parameter is found only through hostBypass, and its own name returns null.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, QuellmarParameter parameter)
{
    if (parameter == QuellmarParameter::hostBypass)
        return processor.getBypassParameter();

    // Any parameter other than width or hostBypass is looked up as "Enabled".
    const auto* name = parameter == QuellmarParameter::width ? "Width" : "Enabled";

    for (auto* candidate : processor.getParameters())
        if (candidate != processor.getBypassParameter() && candidate->getName (64) == name)
            return candidate;

    return nullptr;
}

int RenderPlan::totalSamples() const
{
    int total = 0;

    for (const auto& step : steps)
        total += step.numSamples;

    return total;
}

// The last step takes the remainder. For example, 700 samples in blocks of 256 give steps of 256,
// 256 and 188. A blockSize of zero or less never ends the loop.
RenderPlan RenderPlan::uniform (double sampleRate, int blockSize, int numSamples)
{
    RenderPlan plan;
    plan.sampleRate = sampleRate;
    plan.announcedBlockSize = blockSize;

    for (int done = 0; done < numSamples; done += blockSize)
        plan.steps.push_back ({ juce::jmin (blockSize, numSamples - done) });

    return plan;
}

// Values lie in [-1, 1), and the same seed gives the same buffer, so both renders can be fed
// identical input.
juce::AudioBuffer<float> makeNoise (int numSamples, juce::int64 seed, int numChannels)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

namespace
{
    /** Plays the plan on whichever processor current() names at each step: the in-process
        models of re-instantiating wrappers swap it on prepare. */
    template <typename Current, typename Prepare, typename Release>
    juce::AudioBuffer<float> play (const RenderPlan& plan, const juce::AudioBuffer<float>& input,
                                   Current&& current, Prepare&& prepare, Release&& release)
    {
        // The input must have at least two channels and at least totalSamples() samples, because
        // each step reads from it at the running position.
        juce::AudioBuffer<float> output (2, plan.totalSamples());
        auto sampleRate = plan.sampleRate;
        auto announced = plan.announcedBlockSize;
        prepare (sampleRate, announced);

        juce::MidiBuffer midi;
        int position = 0;
        bool bypassedByCalls = false;

        for (const auto& step : plan.steps)
        {
            if (step.prepare)
            {
                if (step.releaseFirst)
                    release();

                // A step rate or size of zero or less keeps the value from the previous prepare.
                sampleRate = step.sampleRate > 0.0 ? step.sampleRate : sampleRate;
                announced = step.announcedBlockSize > 0 ? step.announcedBlockSize : announced;
                prepare (sampleRate, announced);
            }

            // current() is fetched only after any prepare. A reinstantiating prepare destroys the
            // old processor, so a reference held from before would dangle.
            auto& processor = current();

            for (const auto& change : step.changes)
            {
                // With no bypass parameter, the host's bypass becomes calls to
                // processBlockBypassed for this step and all later ones, until a change below 0.5
                // turns it off.
                if (change.parameter == QuellmarParameter::hostBypass && processor.getBypassParameter() == nullptr)
                {
                    bypassedByCalls = change.normalisedValue >= 0.5f;
                    continue;
                }

                auto* parameter = findParameter (processor, change.parameter);

                if (parameter == nullptr)
                {
                    ADD_FAILURE() << "the processor lacks its Width or Enabled parameter or the host's bypass";
                    return output;
                }

                parameter->setValueNotifyingHost (change.normalisedValue);
            }

            // Each step gets its own buffer of exactly numSamples. That length may exceed the
            // announced block size, as the repeated-prepare test needs.
            juce::AudioBuffer<float> block (2, step.numSamples);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, position, step.numSamples);

            if (bypassedByCalls)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            // Clearing keeps any MIDI the processor wrote from being fed back into the next block.
            midi.clear();

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, position, block, ch, 0, step.numSamples);

            position += step.numSamples;
        }

        release();
        return output;
    }

    void useStereo (juce::AudioProcessor& processor)
    {
        const auto stereo = juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (stereo);
        layout.outputBuses.add (stereo);
        processor.setBusesLayout (layout);
    }
}

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const RenderPlan& plan,
                                 const juce::AudioBuffer<float>& input)
{
    // The layout is set before play's first prepareToPlay, so the instance is prepared as stereo
    // in and out.
    useStereo (processor);

    // Only prepareToPlay: calling setRateAndBufferSizeDetails first would make the framework's
    // VST3 hosting take the new size as already applied and skip passing it on.
    return play (plan, input,
                 [&]() -> juce::AudioProcessor& { return processor; },
                 [&] (double sampleRate, int blockSize) { processor.prepareToPlay (sampleRate, blockSize); },
                 [&] { processor.releaseResources(); });
}

PrepareForwarding prepareForwardingOf (PluginFormatKind kind)
{
    return kind == PluginFormatKind::vst3 ? PrepareForwarding::skipUnchanged : PrepareForwarding::reinstantiate;
}

juce::AudioBuffer<float> renderInProcess (const RenderPlan& plan, const juce::AudioBuffer<float>& input,
                                          PrepareForwarding forwarding)
{
    auto processor = std::make_unique<QuellmarAudioProcessor>();
    useStereo (*processor);

    bool prepared = false;
    double preparedRate = 0.0;
    int preparedSize = 0;

    const auto prepare = [&] (double sampleRate, int blockSize)
    {
        // A repeat is skipped only if nothing has been released since the last forwarded prepare,
        // because release clears prepared. So prepare(48000, 512) twice forwards once, while a
        // release in between forwards both.
        if (forwarding == PrepareForwarding::skipUnchanged && prepared
            && sampleRate == preparedRate && blockSize == preparedSize)
            return;

        // The order is new instance, prepare, then restore the blob, so the restored state is what
        // the first block at the new rate plays.
        if (forwarding == PrepareForwarding::reinstantiate)
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            processor = std::make_unique<QuellmarAudioProcessor>();
            useStereo (*processor);
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }
        else
        {
            // Rate details are set before prepareToPlay here, unlike in render, where the hosting
            // passes the rate and size on itself.
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
        }

        prepared = true;
        preparedRate = sampleRate;
        preparedSize = blockSize;
    };

    return play (plan, input,
                 [&]() -> juce::AudioProcessor& { return *processor; },
                 prepare,
                 [&] { processor->releaseResources(); prepared = false; });
}

::testing::AssertionResult bitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    // A shape mismatch fails before any sample is compared.
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << actual.getNumChannels() << "x" << actual.getNumSamples()
                                             << " instead of " << expected.getNumChannels() << "x" << expected.getNumSamples();

    for (int ch = 0; ch < expected.getNumChannels(); ++ch)
    {
        const auto* a = actual.getReadPointer (ch);
        const auto* e = expected.getReadPointer (ch);

        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            // Comparing bytes rather than values makes -0 differ from +0, and lets two NaNs with
            // the same bits match.
            if (std::memcmp (a + i, e + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": "
                                                     << juce::String (a[i], 9) << " instead of " << juce::String (e[i], 9);
        }
    }

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult allNormalOrZero (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto kind = std::fpclassify (buffer.getSample (ch, i));

            // The check fails on subnormals as well as on Inf and NaN. It reports only the first
            // offending sample.
            if (kind != FP_NORMAL && kind != FP_ZERO)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << " is "
                                                     << juce::String (buffer.getSample (ch, i), 9);
        }
    }

    return ::testing::AssertionSuccess();
}
