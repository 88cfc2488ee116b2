#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sf_private_tag;

namespace QuellmarRender
{
    /** The containers the renderer writes. */
    enum class Container { wav, aiff, flac };

    /** "WAV", "AIFF", "FLAC" */
    juce::String containerName (Container container);

    /** How samples are stored: an integer depth from 8 to 32 bits, or 32-bit float. */
    struct SampleType
    {
        int bits = 32;
        bool isFloat = true;

        bool operator== (const SampleType& other) const noexcept  { return bits == other.bits && isFloat == other.isFloat; }
    };

    /** A text tag a file carries (title, artist, ...), by the audio file library's string id. */
    struct Tag
    {
        int id;
        std::string text;
    };

    /** A stereo input opened with the system's audio file library: WAV, RF64, AIFF, FLAC, and
        whatever compressed formats the library reads (Ogg Vorbis, Opus, MP3). */
    class SoundInput
    {
    public:
        SoundInput() = default;
        ~SoundInput();

        /** Opens a file, or an open descriptor (which stays the caller's). Returns an error line
            naming the file, empty on success. */
        juce::String open (const juce::File& file);
        juce::String openDescriptor (int fd, const juce::String& displayName);

        double getSampleRate() const noexcept       { return sampleRate; }
        std::int64_t getNumFrames() const noexcept  { return numFrames; }

        /** Reads up to numFrames interleaved frames as floats. For integer files, `integers`
            (when given) gets the exact samples too, left-justified. Returns the frames read:
            fewer than asked for means the file ended early. */
        int read (float* interleaved, std::int32_t* integers, int numFrames);

        /** "WAV", "AIFF", "FLAC", "OGG", ... */
        juce::String formatName;

        /** The container, when it is one the renderer can also write. */
        std::optional<Container> container;

        /** The stored sample type, for plain integer and float files; nothing for compressed ones. */
        std::optional<SampleType> sampleType;

        std::vector<Tag> tags;

        /** Set when the file's header promises more audio than the file holds. */
        juce::String truncation;

    private:
        sf_private_tag* file = nullptr;
        double sampleRate = 0.0;
        std::int64_t numFrames = 0;

        juce::String finishOpening (const juce::String& name, int channels, int format);

        JUCE_DECLARE_NON_COPYABLE (SoundInput)
    };

    /** What the result is written as. */
    struct OutputFormat
    {
        Container container = Container::wav;
        SampleType sampleType;

        /** "WAV 32-bit float", "FLAC 24-bit" */
        juce::String describe() const;
    };

    /** The usual file name extension of a container, without the dot. */
    juce::String extensionFor (Container container);

    /** A stereo output written through the audio file library onto an open descriptor. A WAV
        expected to outgrow the 4 GB a plain WAV can count is written as RF64. */
    class SoundOutput
    {
    public:
        SoundOutput() = default;
        ~SoundOutput();

        /** Opens for writing onto fd (which stays the caller's). Returns an error line, empty on success. */
        juce::String open (int fd, const OutputFormat& format, double sampleRate, std::int64_t expectedFrames,
                           const std::vector<Tag>& tags);

        bool writeFloat (const float* interleaved, int numFrames);

        /** Left-justified integers, as floatToInteger gives them. */
        bool writeIntegers (const std::int32_t* interleaved, int numFrames);

        /** Finishes the header; returns an error line, empty on success. */
        juce::String close();

    private:
        sf_private_tag* file = nullptr;

        JUCE_DECLARE_NON_COPYABLE (SoundOutput)
    };
}
