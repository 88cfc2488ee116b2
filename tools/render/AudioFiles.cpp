/*
 * Opens stereo input files, chooses an output format and creates writers for the renderer. The
 * constructor registers the basic formats plus a FLAC format. openStereoInput lets each registered
 * format try the file's content until one reads it, then rejects files that are not stereo or lack
 * a usable rate or length. chooseOutput takes that Input and picks the format, bit depth and
 * whether metadata is copied, and refuses an output name that another format would claim.
 * createWriter builds the writer from the choice and the input's reader. Failures come back as
 * text in the result.
 */
#include "AudioFiles.h"

#include "SystemFlac.h"

namespace QuellmarRender
{
namespace
{
    // In this code 32 bits marks the float case; see isFloat.
    constexpr int floatBits = 32;
    constexpr int flacCompressionLevel = 5;   // libFLAC's own default

    // Builds the count text for error messages, for example "1 channel" or "3 channels".
    juce::String channelCount (int n)
    {
        return juce::String (n) + (n == 1 ? " channel" : " channels");
    }
}

// Returns the format name up to its first space. The result is compared with "WAV" and "FLAC"
// below.
juce::String shortFormatName (const juce::AudioFormat& format)
{
    return format.getFormatName().upToFirstOccurrenceOf (" ", false, false);
}

AudioFiles::AudioFiles()
{
    formats.registerBasicFormats();
    // Passing false keeps the basic formats' default. release() hands the FLAC format over to the
    // format manager.
    formats.registerFormat (createFlacFormat().release(), false);
}

AudioFiles::Input AudioFiles::openStereoInput (const juce::File& file)
{
    Input input;
    // Every error below names the file by its quoted full path.
    const auto name = file.getFullPathName().quoted();

    if (! file.exists())
        return { {}, nullptr, name + " does not exist" };

    if (file.isDirectory())
        return { {}, nullptr, name + " is a folder, not an audio file" };

    {
        // This stream exists only to get the system's reason for an unreadable file. It closes at
        // the end of the block, before the formats are tried.
        juce::FileInputStream probe (file);

        if (probe.failedToOpen())
            return { {}, nullptr, "cannot read " + name + ": " + probe.getStatus().getErrorMessage() };
    }

    // Each format looks at the content itself, so a misnamed file still opens as what it is.
    for (auto* format : formats)
    {
        // Each format gets a new stream, because a reader that fails deletes the stream it was
        // given.
        auto stream = file.createInputStream();

        if (stream == nullptr)
            break;

        // Passing true means the stream is deleted if the format rejects it. On success the reader
        // owns it.
        if (auto* reader = format->createReaderFor (stream.release(), true))
        {
            input.reader.reset (reader);
            input.format = format;
            break;
        }
    }

    if (input.reader == nullptr)
        return { {}, nullptr, name + " is not a WAV, AIFF or FLAC file that can be read" };

    const auto channels = (int) input.reader->numChannels;

    if (channels != 2)
        return { {}, nullptr, name + " has " + channelCount (channels) + ": Quellmar processes stereo files only" };

    // The negated test rejects a NaN rate as well as zero or negative ones.
    if (! (input.reader->sampleRate > 0.0) || input.reader->lengthInSamples < 0)
        return { {}, nullptr, name + " has no usable sample rate or length" };

    return input;
}

AudioFiles::OutputChoice AudioFiles::chooseOutput (const Input& input, bool sameFormat, const juce::File& outputFile)
{
    OutputChoice choice;

    if (sameFormat)
    {
        // With --format same, the format and bit depth are copied from the input, so for example a
        // 24-bit FLAC stays 24-bit FLAC.
        choice.format = input.format;
        choice.bitsPerSample = (int) input.reader->bitsPerSample;

        // The error is set while the format stays filled in. Callers must check error before using
        // the choice.
        if (! choice.format->getPossibleBitDepths().contains (choice.bitsPerSample))
        {
            choice.error = "cannot write " + juce::String (choice.bitsPerSample) + "-bit " + shortFormatName (*choice.format)
                         + " as --format same asks; leave it out to write 32-bit float WAV";
            return choice;
        }
    }
    else
    {
        choice.format = formats.findFormatForFileExtension ("wav");
        choice.bitsPerSample = floatBits;
    }

    // This compares the registered format objects, so metadata is copied only when the output uses
    // the input's format.
    choice.copyMetadata = (choice.format == input.format);

    // If any other registered format claims the output's name, the choice is refused. For example,
    // out.flac would hold WAV data when the default is in effect.
    for (auto* other : formats)
    {
        if (other != choice.format && other->canHandleFile (outputFile))
        {
            choice.error = outputFile.getFullPathName().quoted() + " is named as " + shortFormatName (*other)
                         + " but would hold " + shortFormatName (*choice.format)
                         + (sameFormat ? juce::String() : juce::String (" (--format same keeps the input's format)"));
            return choice;
        }
    }

    return choice;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::createWriter (const OutputChoice& choice,
                                                                   std::unique_ptr<juce::OutputStream>& stream,
                                                                   const juce::AudioFormatReader& reader)
{
    // When metadata is not copied, the writer gets an empty set.
    const auto metadata = choice.copyMetadata ? reader.metadataValues : juce::StringPairArray();
    // FLAC takes the compression level; the other formats take quality index 0.
    const auto quality = shortFormatName (*choice.format) == "FLAC" ? flacCompressionLevel : 0;

    std::unique_ptr<juce::AudioFormatWriter> writer (choice.format->createWriterFor (stream.get(), reader.sampleRate, 2,
                                                                                     choice.bitsPerSample, metadata, quality));

    // On success the writer owns the stream. On failure the caller's unique_ptr still owns it and
    // deletes it.
    if (writer != nullptr)
        stream.release();   // the writer owns it now

    return writer;
}

juce::String AudioFiles::OutputChoice::describe() const
{
    // Builds text such as "WAV 32-bit float" or "FLAC 24-bit".
    return shortFormatName (*format) + " " + juce::String (bitsPerSample) + "-bit" + (isFloat() ? " float" : "");
}

bool AudioFiles::OutputChoice::isFloat() const
{
    // The WAV writer stores 32-bit samples as floats; the others write integers only.
    return bitsPerSample == floatBits && shortFormatName (*format) == "WAV";
}
}
