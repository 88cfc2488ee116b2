/*
 * Runs one plugin implementation and the WidthLawModel reference model on identical blocks, and
 * reports the first sample where they disagree bit for bit. prepare must come before process,
 * because it hands the model the plugin's current parameter values as its steady start. After
 * that, set calls reach the model only through the values read back from the plugin at each block.
 */
#pragma once

#include "PluginUnderTest.h"
#include "WidthLawModel.h"

#include <cstring>
#include <string>
#include <vector>

/** Drives one user of the block rules (the processor or the headless processor) and the reference
    model side by side on the same input. */
class ProcessorHarness
{
public:
    enum class Signal { noise, constantLeft, nan };

    /* The seed fixes the noise sequence, so a run repeats exactly. */
    explicit ProcessorHarness (PluginUnderTest::Kind kind = PluginUnderTest::Kind::processor, juce::int64 seed = 1234)
        : plugin (PluginUnderTest::make (kind)), random (seed) {}

    std::unique_ptr<PluginUnderTest> plugin;

    float plain (const char* id) { return plugin->plain (id); }
    void set (const char* id, float plainValue) { plugin->set (id, plainValue); }

    void prepare (double rate)
    {
        plugin->prepare (rate);
        /* The model starts from the values the plugin reports, so both begin steady at the same
           settings. */
        model.prepare (rate, plain ("width"), plain ("enabled"));
    }

    /** Processes one block through both; returns "" or a description of the first difference. */
    std::string process (int numSamples, int numChannels = 2, Signal signal = Signal::noise)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, sampleFor (signal, c));

        /* A copy of the block, which the model processes in place and so turns into the expected
           output. */
        juce::AudioBuffer<float> input (buffer);
        plugin->processBuffer (buffer);

        /* With fewer than two channels the model is not run, so the expected output is the
           unchanged input. */
        if (numChannels >= 2)
            model.block (plain ("width"), plain ("enabled"), input.getWritePointer (0), input.getWritePointer (1), numSamples);

        /* Kept so a test can inspect the plugin's output after a mismatch or a NaN block. */
        lastOutput = buffer;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                if (! sameBits (buffer.getSample (c, i), input.getSample (c, i)))
                    return "channel " + std::to_string (c) + " sample " + std::to_string (i) + ": got "
                         + std::to_string (buffer.getSample (c, i)) + ", expected " + std::to_string (input.getSample (c, i));
        return {};
    }

    static bool sameBits (float a, float b)
    {
        /* Any two NaNs match whatever their payload; otherwise the comparison is bitwise, so 0.0
           and -0.0 differ. */
        if (std::isnan (a) && std::isnan (b))
            return true;
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    juce::AudioBuffer<float> lastOutput;
    WidthLawModel::Model model;

private:
    float sampleFor (Signal signal, int channel)
    {
        switch (signal)
        {
            case Signal::constantLeft: return channel == 0 ? 1.0f : 0.0f;
            case Signal::nan:          return std::numeric_limits<float>::quiet_NaN();
            case Signal::noise:        break;
        }
        /* Uniform in [-1, 1), drawn per sample and channel from the seeded generator. */
        return random.nextFloat() * 2.0f - 1.0f;
    }

    juce::Random random;
};
