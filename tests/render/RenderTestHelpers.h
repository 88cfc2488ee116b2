#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace RenderTest
{
    /** A stereo signal in memory. */
    struct Stereo
    {
        std::vector<float> left, right;
        double sampleRate = 48000.0;

        int size() const noexcept  { return (int) left.size(); }
    };

    /** Deterministic noise plus a low and a high sine, different on each side, so that both
        the bass split and the stereo image have something to work on. */
    Stereo makeTestSignal (int numSamples, double sampleRate = 48000.0);

    /** A sine on the left and `rightFactor` times it on the right (1: mono, -1: polarity flipped). */
    Stereo makeSine (double frequency, float amplitude, float rightFactor, int numSamples, double sampleRate = 48000.0);

    enum class Format { wav, aiff, flac };

    /** Writes a file; 32-bit WAV is float, everything else integer. */
    void writeAudio (const juce::File& file, const Stereo& signal, Format format = Format::wav, int bitsPerSample = 32);

    /** Writes a WAV with any number of channels, each a quiet sine. */
    void writeWavWithChannels (const juce::File& file, int numChannels);

    struct ReadBack
    {
        Stereo signal;
        juce::String formatName;
        int bitsPerSample = 0;
        bool isFloat = false;
    };

    /** Reads a stereo file back with the audio file library. */
    ReadBack readAudio (const juce::File& file);

    /** Writes interleaved stereo integers, left-justified in 32 bits, exactly, in any of the
        audio file library's formats (major | subtype), with the given tags. */
    void writeIntegers (const juce::File& file, int sndfileFormat, const std::vector<int>& interleaved,
                        double sampleRate = 48000.0, const std::vector<std::pair<int, std::string>>& tags = {});

    struct IntegerReadBack
    {
        int format = 0;
        std::vector<int> samples;   // interleaved, left-justified
        std::vector<std::pair<int, std::string>> tags;
    };

    /** Reads a file's samples as exact left-justified integers, with its format and tags. */
    IntegerReadBack readIntegers (const juce::File& file);

    /** The reference: the processor driven directly, block by block, with the width set at
        each block start from automation (seconds, width) pairs as a host would set it. */
    Stereo processInProcess (const Stereo& input, float width, bool enabled, int blockSize,
                             const std::vector<std::pair<double, float>>& automation = {});

    struct RunResult
    {
        int exitCode = -1;
        juce::String out, err;
    };

    /** Runs the built quellmar-render in the given folder; stdout and stderr apart. */
    RunResult runRenderer (const juce::StringArray& args, const juce::File& folder);

    /** Runs a shell command line in the given folder, for the cases that need a shell (a terminal). */
    RunResult runShell (const juce::String& commandLine, const juce::File& folder);

    juce::String shellQuote (const juce::String& s);

    /** A fresh empty folder per test, removed afterwards. */
    class TempFolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        juce::File file (const juce::String& name) const  { return folder.getChildFile (name); }

        /** Writes makeTestSignal's signal into the folder as a float WAV and returns it. */
        Stereo writeInput (const juce::String& name = "in.wav", int numSamples = 4800, double sampleRate = 48000.0)
        {
            auto signal = makeTestSignal (numSamples, sampleRate);
            writeAudio (file (name), signal);
            return signal;
        }

        /** The names in the folder, sorted, hidden ones included: temporary files must not linger. */
        juce::StringArray listFolder() const;

        juce::File folder;
    };

    /** Exact sample-by-sample equality, naming the first difference. */
    ::testing::AssertionResult bitIdentical (const Stereo& expected, const Stereo& actual);
}
