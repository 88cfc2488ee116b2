#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace QuellmarRender
{
    /** The audio file formats the renderer reads and writes: WAV, AIFF and FLAC. */
    class AudioFiles
    {
    public:
        AudioFiles();

        struct Input
        {
            std::unique_ptr<juce::AudioFormatReader> reader;
            juce::AudioFormat* format = nullptr;
            juce::String error;   // one line, naming the file; empty on success
        };

        /** Opens a stereo file for reading; anything else comes back with an error. */
        Input openStereoInput (const juce::File& file);

        /** What the result is written as. */
        struct OutputChoice
        {
            juce::AudioFormat* format = nullptr;
            int bitsPerSample = 0;
            bool copyMetadata = false;
            juce::String error;

            /** "WAV 32-bit float", "FLAC 24-bit" */
            juce::String describe() const;
            bool isFloat() const;
        };

        /** 32-bit float WAV, or the input's own format and bit depth when sameFormat is set.
            Refuses an output name whose extension belongs to a different format. */
        OutputChoice chooseOutput (const Input& input, bool sameFormat, const juce::File& outputFile);

        /** Creates the writer; it takes the stream on success and leaves it untouched otherwise. */
        static std::unique_ptr<juce::AudioFormatWriter> createWriter (const OutputChoice& choice,
                                                                      std::unique_ptr<juce::OutputStream>& stream,
                                                                      const juce::AudioFormatReader& reader);

    private:
        juce::AudioFormatManager formats;
    };

    /** "WAV", "AIFF", "FLAC" */
    juce::String shortFormatName (const juce::AudioFormat& format);
}
