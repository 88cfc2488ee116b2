#pragma once

#include "PluginProcessor.h"

#include <ostream>
#include <string>
#include <vector>

/** The situations processBlock can be in, each as a processor set up so that its next blocks run
    in that situation. Shared by the real-time safety and the extreme-input tests, which must both
    hold in every one of them.
*/
namespace ProcessingRegimes
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    struct Regime
    {
        const char* name;
        void (*setUp) (QuellmarAudioProcessor&);
        int numChannels;
        int numSamples;
        bool changesAudio;   // whether the first block after setUp alters a test signal at all
    };

    const std::vector<Regime>& all();

    /** The regime's name with only letters and digits, as test names need it. */
    std::string identifierFor (const Regime& regime);

    /** Lets test output name the regime. */
    inline void PrintTo (const Regime& regime, std::ostream* out)  { *out << regime.name; }

    /** Sets a parameter from its plain value, as the host or the editor would. */
    void setPlain (QuellmarAudioProcessor& processor, const char* parameterID, float plainValue);

    /** A deterministic stereo test signal with bass and treble in both channels and a side component,
        continuing from frame startFrame, in every channel of the buffer. */
    void fillTestSignal (juce::AudioBuffer<float>& buffer, juce::int64 startFrame);
}
