/*
 * Builds the fixed catalogue of processBlock situations and the helpers that set them up. Each
 * regime's setUp drives parameters and prepareToPlay on a fresh processor, so that the very next
 * block runs in that situation. setPlain goes through the parameter's own normalisation and host
 * notification. fillTestSignal derives every sample from an absolute frame index, so consecutive
 * blocks form one uninterrupted signal. identifierFor turns a regime's display name into a token
 * that test names accept.
 */
#include "ProcessingRegimes.h"

#include <cctype>
#include <cmath>

namespace ProcessingRegimes
{
void setPlain (QuellmarAudioProcessor& processor, const char* parameterID, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (parameterID);
    // The id must name an existing parameter; getParameter gives nullptr otherwise, and that
    // pointer is dereferenced here.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void fillTestSignal (juce::AudioBuffer<float>& buffer, juce::int64 startFrame)
{
    constexpr double twoPi = 6.283185307179586;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Time comes from the absolute frame, so a block starting at frame 512 picks up the
            // phase where the block at frame 0 stopped.
            const auto t = (double) (startFrame + i) / sampleRate;
            const auto bass = std::sin (twoPi * 55.0 * t + 0.7 * c);
            // Channels differ by a 0.7 rad bass phase offset and by treble at 1000 Hz on channel 0
            // against 1730 Hz on channel 1, which gives a side component. Peaks stay within 0.4 +
            // 0.25 = 0.65. At frame 0, channel 0 is 0 and channel 1 is 0.4 · sin 0.7 ≈ 0.26.
            const auto treble = std::sin (twoPi * (1000.0 + 730.0 * c) * t);
            buffer.setSample (c, i, (float) (0.4 * bass + 0.25 * treble));
        }
    }
}

namespace
{
    // Prepares with blockSize as the largest block, which is the size the regimes then feed.
    void prepare (QuellmarAudioProcessor& p, double rate = sampleRate)  { p.prepareToPlay (rate, blockSize); }

    void processSomeBlocks (QuellmarAudioProcessor& p)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // Four blocks, frames 0 to 2047, leave processing state behind for the next prepareToPlay
        // to deal with.
        for (int block = 0; block < 4; ++block)
        {
            fillTestSignal (buffer, block * blockSize);
            p.processBlock (buffer, midi);
        }
    }
}

const std::vector<Regime>& all()
{
    // Built on the first call and then shared by every test that iterates over the regimes.
    static const std::vector<Regime> regimes {
        { "before prepareToPlay",
          [] (QuellmarAudioProcessor& p) { setPlain (p, "width", -0.6f); },
          2, blockSize, true },
        { "first block after a second prepareToPlay",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", -0.7f);
              // Runs audio at 48 kHz, then changes width before re-preparing at 96 kHz, so the
              // first block after the second prepare must start from the new value and not from
              // what the earlier run left.
              prepare (p, 48000.0);
              processSomeBlocks (p);
              setPlain (p, "width", 0.6f);
              prepare (p, 96000.0);
          },
          2, blockSize, true },
        { "steady neutral",
          [] (QuellmarAudioProcessor& p) { prepare (p); },
          2, blockSize, false },
        { "steady off",
          [] (QuellmarAudioProcessor& p)
          {
              // Width is set but the effect is off before preparing, so the steady state is the
              // bypassed one and the block leaves the signal unchanged.
              setPlain (p, "width", 0.7f);
              setPlain (p, "enabled", 0.0f);
              prepare (p);
          },
          2, blockSize, false },
        { "steady widening",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", 0.8f);
              prepare (p);
          },
          2, blockSize, true },
        { "steady narrowing, split path",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", -0.9f);
              prepare (p);
          },
          2, blockSize, true },
        { "width ramp through neutral into narrowing",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", 0.5f);
              prepare (p);
              // Changed after prepare, so the next block moves width from 0.5 to -0.5, passing
              // through neutral.
              setPlain (p, "width", -0.5f);
          },
          2, blockSize, true },
        { "crossfade on to off",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", -0.6f);
              prepare (p);
              // Switching off after prepare makes the next block the crossfade away from the
              // processed signal.
              setPlain (p, "enabled", 0.0f);
          },
          2, blockSize, true },
        { "crossfade off to on",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", 0.6f);
              setPlain (p, "enabled", 0.0f);
              prepare (p);
              setPlain (p, "enabled", 1.0f);
          },
          2, blockSize, true },
        { "one channel",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", 0.6f);
              prepare (p);
          },
          1, blockSize, false },
        { "no samples",
          [] (QuellmarAudioProcessor& p)
          {
              setPlain (p, "width", -0.6f);
              prepare (p);
          },
          2, 0, false },
    };

    return regimes;
}

std::string identifierFor (const Regime& regime)
{
    std::string identifier;

    // Keeps only letters and digits, so "steady narrowing, split path" gives
    // "steadynarrowingsplitpath". The cast keeps isalnum defined for negative char values.
    for (const auto* c = regime.name; *c != 0; ++c)
        if (std::isalnum ((unsigned char) *c))
            identifier += *c;

    return identifier;
}
}
