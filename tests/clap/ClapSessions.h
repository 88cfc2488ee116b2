#pragma once

#include "ClapHost.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

/** A host's change of one parameter at a frame of the whole stream; ids are the plug-in's
    CLAP parameter IDs (0 width, 1 enabled, 2 bypass), values are plain values. */
struct TimedChange
{
    int frame;
    clap_id id;
    double value;
};

/** Settings sent before the first block, then blocks of `blockSize` with changes at their frames. */
struct ClapSession
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool inPlace = false;
    std::vector<TimedChange> changes;
};

/** Plays the session through the hosted plug-in: activate, then process every block with the
    changes that fall in it as events at their frame. */
juce::AudioBuffer<float> renderThroughClap (ClapHostedPlugin& plugin, const ClapSession& session,
                                            const juce::AudioBuffer<float>& input);

/** Plays the session on an in-process processor: changes at frame 0 before prepareToPlay, the
    others by splitting the block at their frames (`splitAtEvents`) or at the block's start. */
juce::AudioBuffer<float> renderInProcess (const ClapSession& session, const juce::AudioBuffer<float>& input,
                                          bool splitAtEvents = true);

/** Sets a parameter of an in-process processor as a host would, by plain value. */
void setPlain (QuellmarAudioProcessor& processor, clap_id id, double value);

/** Deterministic stereo noise in [-1, 1). */
juce::AudioBuffer<float> makeStereoNoise (int numSamples, juce::int64 seed);

/** Passes when both buffers hold the same bits; otherwise names the first differing sample. */
::testing::AssertionResult sameBits (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected);
