#pragma once

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <vector>

/** A host's session with a processor, written down so the same session can be played on the
    hosted plug-in and on the in-process processor and the outputs compared.
*/
enum class QuellmarParameter
{
    width,
    enabled,
    hostBypass      // the host's bypass switch, not one of the processor's own parameters
};

/** The processor's own parameter, found by name: hosts may put a wrapper's bypass switch
    anywhere in the list and order the rest their own way. For hostBypass, the wrapper's bypass
    parameter. Null when it is missing. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, QuellmarParameter parameter);

struct ParameterChange
{
    QuellmarParameter parameter;
    float normalisedValue;
};

struct RenderStep
{
    int numSamples = 0;                      // the block passed to processBlock
    std::vector<ParameterChange> changes;    // applied (as host automation) before the block
    bool prepare = false;                    // prepareToPlay before the block, ahead of the changes
    bool releaseFirst = false;               // releaseResources before that prepareToPlay
    double sampleRate = 0.0;                 // for prepare: the new rate (0 = keep)
    int announcedBlockSize = 0;              // for prepare: the announced maximum (0 = keep)
};

struct RenderPlan
{
    double sampleRate = 44100.0;
    int announcedBlockSize = 512;
    std::vector<RenderStep> steps;

    int totalSamples() const;

    /** Equal blocks of blockSize covering numSamples (the last one shorter). */
    static RenderPlan uniform (double sampleRate, int blockSize, int numSamples);
};

/** Deterministic stereo noise in [-1, 1). */
juce::AudioBuffer<float> makeNoise (int numSamples, juce::int64 seed, int numChannels = 2);

/** Prepares the processor (stereo in and out), plays the plan over the input and returns the
    concatenated output. Parameter changes go through setValueNotifyingHost, as automation does.
    A processor without a bypass parameter is bypassed as the framework's hosts do it: through
    processBlockBypassed while hostBypass is on. */
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const RenderPlan& plan,
                                 const juce::AudioBuffer<float>& input);

/** How a host and plug-in wrapper pass the host's prepareToPlay calls on to the processor. */
enum class PrepareForwarding
{
    /** Every call reaches the processor. */
    direct,

    /** A call while prepared with the same rate and size is dropped (the framework's VST3 hosting). */
    skipUnchanged,

    /** Every call makes a new processor, which the wrapper prepares at its default values before it
        receives the old one's state (the framework's LV2 hosting with its LV2 client). */
    reinstantiate
};

PrepareForwarding prepareForwardingOf (PluginFormatKind kind);

/** Plays the plan on a fresh in-process processor, with prepare calls forwarded as given. */
juce::AudioBuffer<float> renderInProcess (const RenderPlan& plan, const juce::AudioBuffer<float>& input,
                                          PrepareForwarding forwarding);

/** Passes when both buffers hold the same bits; otherwise names the first differing sample. */
::testing::AssertionResult bitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected);

/** Passes when every sample is finite and not subnormal (zero is fine). */
::testing::AssertionResult allNormalOrZero (const juce::AudioBuffer<float>& buffer);
