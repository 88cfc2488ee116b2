/*
 * Runs the built renderer on inputs made to trigger each kind of warning, and checks that each
 * warning appears in two places: on standard error after the renderer's warning prefix, and as an
 * entry in the JSON "warnings" array. The fixture makes state files from the processor's own saved
 * state, with only the width value text rewritten, so the renderer's state reader meets
 * out-of-range and non-numeric widths. A second test checks that the JSON "before" block tells a
 * silent input apart from one whose samples are not finite.
 */
#include "RenderTestHelpers.h"

#include "PluginProcessor.h"
#include "StateBlob.h"

#include <limits>

// Every result that may surprise says so: a line on standard error and an entry in the JSON.
using namespace RenderTest;

namespace
{
    // Adds, on top of the per-test folder, a way to write state files that differ from a real
    // saved state in one attribute only.
    class RenderWarnings : public TempFolderTest
    {
    protected:
        /** A state the plug-in saved, with the width's value text replaced. */
        void writeStateWithWidth (const juce::String& name, const juce::String& widthText)
        {
            // A freshly made processor saves its default settings, so everything but the width
            // stays as the plug-in writes it.
            QuellmarAudioProcessor processor;
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            // An ASSERT inside this helper returns only from the helper, so a failure here leaves
            // the test running without the file.
            auto xml = StateBlob::read (blob.getData(), (int) blob.getSize());
            ASSERT_NE (xml, nullptr);

            // Only children whose id is "width" are touched, and all of them are, so the width is
            // the only oddity the renderer can find.
            for (auto* child : xml->getChildIterator())
                if (child->getStringAttribute ("id") == "width")
                    child->setAttribute ("value", widthText);

            // The XML is written back with StateBlob::write, so the result is encoded the same way
            // as a state the plug-in saved.
            StateBlob::write (*xml, blob);
            ASSERT_TRUE (file (name).replaceWithData (blob.getData(), blob.getSize()));
        }
    };
}

TEST_F (RenderWarnings, EachSurpriseIsNamed)
{
    writeAudio (file ("in.wav"), makeTestSignal (4800));
    // With the right channel at -1 times the left, the signal is all side. At width 1 the widened
    // side pushes it past full scale, and at width 0 its correlation is below 0.
    writeAudio (file ("hot.wav"), makeSine (1000.0, 0.9f, -1.0f, 4800));

    auto withBadSamples = makeTestSignal (4800);
    // The three bad samples sit in frames 10, 20 and 30, so the expected count is 3 frames rather
    // than one per channel.
    withBadSamples.left[10] = std::numeric_limits<float>::quiet_NaN();
    withBadSamples.right[20] = std::numeric_limits<float>::infinity();
    withBadSamples.left[30] = -std::numeric_limits<float>::infinity();
    writeAudio (file ("nonfinite.wav"), withBadSamples);

    // A 16-bit WAV cut off in the middle of its data.
    writeAudio (file ("full.wav"), makeTestSignal (4800), Format::wav, 16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("full.wav").loadFileAsData (bytes));
    // Half the bytes keeps the header but drops part of the data it declares: 4800 frames of
    // 16-bit stereo are 19200 data bytes.
    ASSERT_TRUE (file ("cut.wav").replaceWithData (bytes.getData(), bytes.getSize() / 2));

    // The file holds a comment line and no points, so the width given by --width (0.20) is the one
    // that applies.
    file ("empty.txt").replaceWithText ("# nothing yet\n");
    // This is one point at 5 s, while 4800 frames at 48 kHz last 0.100 s, so the point falls after
    // the input ends.
    file ("late.txt").replaceWithText ("5 -1\n");
    writeStateWithWidth ("seven.state", "7.0");
    writeStateWithWidth ("nan.state", "nan");

    // Each case pairs the arguments with a fragment that must appear both on standard error and in
    // some JSON warning.
    const struct { juce::StringArray args; const char* expected; } cases[] {
        { { "cut.wav", "o.wav", "--width", "0" }, "the input is cut short" },
        { { "nonfinite.wav", "o.wav", "--width", "0" }, "the input holds 3 frames with NaN or infinite samples" },
        { { "hot.wav", "o.wav", "--width", "1" }, "the result peaks above full scale (left " },
        { { "hot.wav", "o.wav", "--width", "1", "--bits", "16" }, "samples are clipped in the WAV 16-bit output" },
        { { "in.wav", "o.wav", "--width", "0.2", "--automation", "empty.txt" }, "holds no points; the width stays 0.20 throughout" },
        { { "in.wav", "o.wav", "--width", "0.2", "--automation", "late.txt" }, "after the input ends (0.100 s); it changes nothing" },
        { { "in.wav", "o.wav", "--state", "seven.state" }, "width 7.0 is outside -1 to 1; it was clamped to 1" },
        { { "in.wav", "o.wav", "--state", "nan.state" }, "width \"nan\" is not a number; it was read as 0" },
        { { "hot.wav", "o.wav", "--width", "0" }, "the result's correlation is below 0" },
    };

    for (const auto& c : cases)
    {
        const auto name = c.args.joinIntoString (" ");
        auto args = c.args;
        // With --json the report on standard output is the JSON that is parsed below.
        args.addArray ({ "--force", "--json" });
        const auto run = runRenderer (args, folder);
        // Warnings never make the render fail: every case, surprising or not, must exit with 0.
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.err;

        EXPECT_TRUE (run.err.contains ("quellmar-render: warning: ")) << name << " said: " << run.err;
        EXPECT_TRUE (run.err.contains (c.expected)) << name << " said: " << run.err;

        const auto json = juce::JSON::parse (run.out);
        ASSERT_TRUE (json["warnings"].isArray()) << name << ": " << run.out;
        bool inJson = false;
        // The case passes if any one entry holds the fragment; other warnings in the same run do
        // not matter.
        for (const auto& warning : *json["warnings"].getArray())
            inJson = inJson || warning.toString().contains (c.expected);
        EXPECT_TRUE (inJson) << name << ": " << run.out;
    }

    // A clean render warns about nothing.
    const auto clean = runRenderer ({ "in.wav", "o.wav", "--width", "0.3", "--force", "--json" }, folder);
    // Standard error must be empty, not just free of warnings.
    EXPECT_EQ (clean.err, "");
    EXPECT_EQ (juce::JSON::parse (clean.out)["warnings"].size(), 0);
}

TEST_F (RenderWarnings, JsonTellsSilenceFromNonFiniteContent)
{
    Stereo silence { std::vector<float> (4800, 0.0f), std::vector<float> (4800, 0.0f), 48000.0 };
    Stereo nan = silence;
    // Only the left channel is NaN, and the right stays 0, yet every one of the 4800 frames counts
    // as non-finite.
    std::fill (nan.left.begin(), nan.left.end(), std::numeric_limits<float>::quiet_NaN());
    writeAudio (file ("silence.wav"), silence);
    writeAudio (file ("nan.wav"), nan);

    const struct { const char* input; bool silent; int nonFinite; } cases[] {
        { "silence.wav", true, 0 },
        { "nan.wav", false, 4800 },
    };

    for (const auto& c : cases)
    {
        const auto run = runRenderer ({ c.input, "o.wav", "--width", "0", "--json", "--force" }, folder);
        ASSERT_EQ (run.exitCode, 0) << c.input << ": " << run.err;
        // A carriage return anywhere in the output fails the case.
        EXPECT_FALSE (run.out.contains ("\r")) << "JSON lines end in a plain line feed";

        const auto before = juce::JSON::parse (run.out)["before"];
        EXPECT_EQ ((bool) before["silent"], c.silent) << c.input;
        EXPECT_EQ ((int) before["nonFiniteFrames"], c.nonFinite) << c.input;
        // Both inputs lack a level in dB: silence because its peak is zero, and the NaN file
        // because it has no finite samples.
        EXPECT_TRUE (before["midPeakDb"].isVoid()) << c.input << ": no finite level to give";
    }
}
