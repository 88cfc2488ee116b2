#include "RenderTestHelpers.h"

#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "SystemFlac.h"

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

namespace RenderTest
{
namespace
{
    std::unique_ptr<juce::AudioFormat> makeFormat (Format format)
    {
        switch (format)
        {
            case Format::aiff: return std::make_unique<juce::AiffAudioFormat>();
            case Format::flac: return QuellmarRender::createFlacFormat();
            case Format::wav:  break;
        }

        return std::make_unique<juce::WavAudioFormat>();
    }

    void setPlain (QuellmarAudioProcessor& processor, const juce::ParameterID& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id.getParamID());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::String readAndRemove (const juce::File& f)
    {
        auto text = f.loadFileAsString();
        f.deleteFile();
        return text;
    }
}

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
    auto audioFormat = makeFormat (format);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();

    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream.get(), signal.sampleRate, 2,
                                                                                   bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr) << "cannot write " << audioFormat->getFormatName() << " at " << bitsPerSample << " bits";
    stream.release();

    const float* channels[] { signal.left.data(), signal.right.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, signal.size()));
}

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

ReadBack readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    formats.registerFormat (QuellmarRender::createFlacFormat().release(), false);

    ReadBack result;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return result;
    }

    EXPECT_EQ (reader->numChannels, 2u) << file.getFullPathName();
    const auto n = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (2, n);
    EXPECT_TRUE (reader->read (&buffer, 0, n, 0, true, true));

    result.formatName = reader->getFormatName();
    result.bitsPerSample = (int) reader->bitsPerSample;
    result.isFloat = reader->usesFloatingPointData;
    result.signal.sampleRate = reader->sampleRate;
    result.signal.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    result.signal.right.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    return result;
}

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
        juce::AudioBuffer<float> block (channels, 2, n);
        processor.processBlock (block, midi);
    }

    return output;
}

juce::String shellQuote (const juce::String& s)
{
    return "'" + s.replace ("'", "'\\''") + "'";
}

RunResult runShell (const juce::String& commandLine, const juce::File& folder)
{
    const auto outFile = folder.getNonexistentChildFile ("stdout", ".txt");
    const auto errFile = folder.getNonexistentChildFile ("stderr", ".txt");
    const auto command = "cd " + shellQuote (folder.getFullPathName()) + " && ( " + commandLine + " ) >"
                       + shellQuote (outFile.getFullPathName()) + " 2>" + shellQuote (errFile.getFullPathName()) + " </dev/null";

    const auto status = std::system (command.toRawUTF8());

    RunResult result;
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

    names.sort (false);
    return names;
}

::testing::AssertionResult bitIdentical (const Stereo& expected, const Stereo& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "lengths differ: " << expected.size() << " vs " << actual.size();

    for (int i = 0; i < expected.size(); ++i)
    {
        if (std::memcmp (&expected.left[(size_t) i], &actual.left[(size_t) i], sizeof (float)) != 0
            || std::memcmp (&expected.right[(size_t) i], &actual.right[(size_t) i], sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "first difference at sample " << i << ": expected ("
                                                 << expected.left[(size_t) i] << ", " << expected.right[(size_t) i] << "), got ("
                                                 << actual.left[(size_t) i] << ", " << actual.right[(size_t) i] << ")";
    }

    return ::testing::AssertionSuccess();
}
}
