/*
 * Shared helpers for the renderer tests. They build repeatable stereo signals, write and read them
 * as WAV, AIFF or FLAC through the framework's writers or libsndfile, and run the plugin processor
 * in process to make the reference output. They also run the renderer binary through the shell
 * with its streams captured. Tests compare that reference against the binary's files with
 * bitIdentical, so both sides must use the same width, enabled state and block size.
 * TempFolderTest supplies the per-test folder that runShell uses as its working directory and that
 * TearDown deletes.
 */
#include "RenderTestHelpers.h"

#include "ParameterIDs.h"
#include "PluginProcessor.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

namespace RenderTest
{
namespace
{
    // Takes the value in the parameter's own units and maps it into the normalised 0..1 range that
    // setValueNotifyingHost expects.
    void setPlain (QuellmarAudioProcessor& processor, const juce::ParameterID& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id.getParamID());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The capture files live in the test folder, so deleting them right after reading keeps them
    // out of listFolder snapshots.
    juce::String readAndRemove (const juce::File& f)
    {
        auto text = f.loadFileAsString();
        f.deleteFile();
        return text;
    }
}

// The fixed seed makes every call of the same length give the same samples. Right carries the 60
// Hz part at 0.7 and the 1500 Hz part inverted, so the sides are partly alike and partly opposed.
// The peak stays below 0.3 + 0.2 + 0.05 = 0.55.
Stereo makeTestSignal (int numSamples, double sampleRate)
{
    Stereo s;
    s.sampleRate = sampleRate;
    juce::Random random (1234);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (double) i / sampleRate;
        const auto low = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 60.0 * t);
        const auto high = 0.2 * std::sin (juce::MathConstants<double>::twoPi * 1500.0 * t);
        s.left.push_back ((float) (low + high + 0.1 * (random.nextDouble() - 0.5)));
        s.right.push_back ((float) (0.7 * low - high + 0.1 * (random.nextDouble() - 0.5)));
    }

    return s;
}

// rightFactor 1 gives mono and -1 opposite polarity. The phase comes from the sample index each
// time, so long signals build up no rounding drift.
Stereo makeSine (double frequency, float amplitude, float rightFactor, int numSamples, double sampleRate)
{
    Stereo s;
    s.sampleRate = sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        s.left.push_back (x);
        s.right.push_back (rightFactor * x);
    }

    return s;
}

void writeAudio (const juce::File& file, const Stereo& signal, Format format, int bitsPerSample)
{
    // Deleted first because the framework's FileOutputStream writes at the end of an existing file
    // rather than replacing it.
    file.deleteFile();

    // WAV and AIFF come from the framework's writers, so the renderer reads files it did not write;
    // FLAC from the audio file library, the framework here having no FLAC codec.
    if (format == Format::flac)
    {
        // libsndfile takes frames as interleaved left, right pairs.
        std::vector<float> interleaved;
        for (int i = 0; i < signal.size(); ++i)
            interleaved.insert (interleaved.end(), { signal.left[(size_t) i], signal.right[(size_t) i] });

        SF_INFO info {};
        info.samplerate = (int) signal.sampleRate;
        info.channels = 2;
        // Any bit depth other than 16 is written as 24-bit PCM.
        info.format = SF_FORMAT_FLAC | (bitsPerSample == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
        auto* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (out, nullptr) << sf_strerror (nullptr);
        EXPECT_EQ (sf_writef_float (out, interleaved.data(), signal.size()), signal.size());
        sf_close (out);
        return;
    }

    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (format == Format::aiff)
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();

    // Ownership of the stream passes to the writer only once it is created, so release() comes
    // after the check; on failure, stream still deletes it.
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream.get(), signal.sampleRate, 2,
                                                                                   bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr) << "cannot write " << audioFormat->getFormatName() << " at " << bitsPerSample << " bits";
    stream.release();

    // The writer's destructor, at scope end, finishes the file and closes the stream.
    const float* channels[] { signal.left.data(), signal.right.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, signal.size()));
}

// The frame count is the vector size halved, so an odd trailing value is never written. The tags
// are set before the samples.
void writeIntegers (const juce::File& file, int sndfileFormat, const std::vector<int>& interleaved, double sampleRate,
                    const std::vector<std::pair<int, std::string>>& tags)
{
    file.deleteFile();
    SF_INFO info {};
    info.samplerate = (int) sampleRate;
    info.channels = 2;
    info.format = sndfileFormat;
    auto* out = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (out, nullptr) << sf_strerror (nullptr);

    for (const auto& [id, text] : tags)
        sf_set_string (out, id, text.c_str());

    EXPECT_EQ (sf_writef_int (out, interleaved.data(), (sf_count_t) interleaved.size() / 2), (sf_count_t) interleaved.size() / 2);
    sf_close (out);
}

namespace
{
    // Null, with the test failed, when libsndfile cannot open the file.
    SNDFILE* openForReading (const juce::File& file, SF_INFO& info)
    {
        auto* in = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);

        if (in == nullptr)
            ADD_FAILURE() << "cannot read " << file.getFullPathName() << ": " << sf_strerror (nullptr);

        return in;
    }
}

// On an open failure this returns an empty result, the test already marked failed. Otherwise it
// reads every frame as int, then collects each string tag libsndfile defines that the file
// carries.
IntegerReadBack readIntegers (const juce::File& file)
{
    IntegerReadBack result;
    SF_INFO info {};
    auto* in = openForReading (file, info);

    if (in == nullptr)
        return result;

    result.format = info.format;
    result.samples.resize ((size_t) info.frames * 2);
    sf_readf_int (in, result.samples.data(), info.frames);

    for (int id = SF_STR_FIRST; id <= SF_STR_LAST; ++id)
        if (const auto* text = sf_get_string (in, id))
            result.tags.push_back ({ id, text });

    sf_close (in);
    return result;
}

// 480 frames, 16-bit at 48 kHz, of the same quiet sine on every channel, for inputs with channel
// counts other than two.
void writeWavWithChannels (const juce::File& file, int numChannels)
{
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, (unsigned int) numChannels, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();

    juce::AudioBuffer<float> buffer (numChannels, 480);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.1f * (float) std::sin (0.05 * i));

    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

// Returns an empty result when the file cannot be opened. Subtypes PCM_16 and PCM_24 map to 16 and
// 24, signed or unsigned 8-bit to 8, and every other subtype, float included, to 32.
ReadBack readAudio (const juce::File& file)
{
    ReadBack result;
    SF_INFO info {};
    auto* in = openForReading (file, info);

    if (in == nullptr)
        return result;

    EXPECT_EQ (info.channels, 2) << file.getFullPathName();
    std::vector<float> interleaved ((size_t) info.frames * 2);
    EXPECT_EQ (sf_readf_float (in, interleaved.data(), info.frames), info.frames);

    SF_FORMAT_INFO major {};
    major.format = info.format & SF_FORMAT_TYPEMASK;
    sf_command (nullptr, SFC_GET_FORMAT_INFO, &major, sizeof (major));
    result.formatName = major.name;

    const auto subtype = info.format & SF_FORMAT_SUBMASK;
    result.isFloat = subtype == SF_FORMAT_FLOAT;
    result.bitsPerSample = subtype == SF_FORMAT_PCM_16 ? 16 : subtype == SF_FORMAT_PCM_24 ? 24
                         : (subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8) ? 8 : 32;
    result.signal.sampleRate = info.samplerate;

    for (size_t i = 0; i < (size_t) info.frames; ++i)
    {
        result.signal.left.push_back (interleaved[2 * i]);
        result.signal.right.push_back (interleaved[2 * i + 1]);
    }

    sf_close (in);
    return result;
}

// Works on a copy in place, as a host would: prepareToPlay, then blocks of blockSize with a
// shorter last one, for example 1000 frames at 512 give 512 and 488. Before each block, every
// automation point at or before the block's start time is applied in list order, so in a sorted
// list the latest point reached wins.
Stereo processInProcess (const Stereo& input, float width, bool enabled, int blockSize,
                         const std::vector<std::pair<double, float>>& automation)
{
    QuellmarAudioProcessor processor;
    setPlain (processor, ParameterIDs::width, width);
    setPlain (processor, ParameterIDs::enabled, enabled ? 1.0f : 0.0f);
    processor.prepareToPlay (input.sampleRate, blockSize);

    Stereo output = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < input.size(); start += blockSize)
    {
        const auto n = std::min (blockSize, input.size() - start);

        for (const auto& [seconds, value] : automation)
            if (seconds <= (double) start / input.sampleRate)
                setPlain (processor, ParameterIDs::width, value);

        float* channels[] { output.left.data() + start, output.right.data() + start };
        // The buffer wraps output's own memory, so processBlock writes straight into the result.
        juce::AudioBuffer<float> block (channels, 2, n);
        processor.processBlock (block, midi);
    }

    return output;
}

// Single quotes stop every shell expansion. An embedded quote becomes close, escaped quote,
// reopen: it's becomes 'it'\''s'.
juce::String shellQuote (const juce::String& s)
{
    return "'" + s.replace ("'", "'\\''") + "'";
}

RunResult runShell (const juce::String& commandLine, const juce::File& folder)
{
    const auto outFile = folder.getNonexistentChildFile ("stdout", ".txt");
    const auto errFile = folder.getNonexistentChildFile ("stderr", ".txt");
    // The subshell makes the captures cover the whole command line, even one with its own
    // redirection such as > piped.wav. stdin from /dev/null means nothing waits for input.
    const auto command = "cd " + shellQuote (folder.getFullPathName()) + " && ( " + commandLine + " ) >"
                       + shellQuote (outFile.getFullPathName()) + " 2>" + shellQuote (errFile.getFullPathName()) + " </dev/null";

    const auto status = std::system (command.toRawUTF8());

    RunResult result;
    // -1 when the shell did not exit normally, for example when it was killed by a signal.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.out = readAndRemove (outFile);
    result.err = readAndRemove (errFile);
    return result;
}

RunResult runRenderer (const juce::StringArray& args, const juce::File& folder)
{
    auto commandLine = shellQuote (QUELLMAR_RENDER_BINARY);

    for (const auto& arg : args)
        commandLine << " " << shellQuote (arg);

    return runShell (commandLine, folder);
}

void TempFolderTest::SetUp()
{
    // mkdtemp, not a name check: ctest runs these tests in parallel processes.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("quellmar-render-test-XXXXXX").getFullPathName().toStdString();
    ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
    // Set only after mkdtemp has replaced the X's with the name it created.
    folder = juce::File (juce::String (pattern));
}

void TempFolderTest::TearDown()
{
    folder.deleteRecursively();
}

juce::StringArray TempFolderTest::listFolder() const
{
    juce::StringArray names;

    // Hidden files are listed too: that is where a temporary output would hide.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // Sorted case-sensitively, so two listings compare equal whatever order the directory returns.
    names.sort (false);
    return names;
}

::testing::AssertionResult bitIdentical (const Stereo& expected, const Stereo& actual)
{
    // Lengths are compared first so the loop never reads past the shorter signal.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "lengths differ: " << expected.size() << " vs " << actual.size();

    for (int i = 0; i < expected.size(); ++i)
    {
        // Bytes are compared rather than values, where == would call NaN unequal to itself and -0
        // equal to +0.
        if (std::memcmp (&expected.left[(size_t) i], &actual.left[(size_t) i], sizeof (float)) != 0
            || std::memcmp (&expected.right[(size_t) i], &actual.right[(size_t) i], sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "first difference at sample " << i << ": expected ("
                                                 << expected.left[(size_t) i] << ", " << expected.right[(size_t) i] << "), got ("
                                                 << actual.left[(size_t) i] << ", " << actual.right[(size_t) i] << ")";
    }

    return ::testing::AssertionSuccess();
}
}
