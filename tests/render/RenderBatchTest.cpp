#include "RenderTestHelpers.h"

// Several inputs into one folder: each is rendered as it would be alone, and one bad file
// stops none of the others.
using namespace RenderTest;

namespace
{
    class RenderBatch : public TempFolderTest {};
}

TEST_F (RenderBatch, OneBadFileAmongGoodOnes)
{
    const juce::String good[] { "a.wav", "b.flac", "c.aiff", "d.wav" };
    const Format formats[] { Format::wav, Format::flac, Format::aiff, Format::wav };
    std::vector<Stereo> decoded;

    for (int i = 0; i < 4; ++i)
    {
        writeAudio (file (good[i]), makeTestSignal (6000 + 500 * i), formats[i], formats[i] == Format::wav ? 32 : 24);
        decoded.push_back (readAudio (file (good[i])).signal);
    }

    file ("bad.wav").replaceWithText ("not audio");
    ASSERT_TRUE (file ("out").createDirectory());

    const auto run = runRenderer ({ "a.wav", "bad.wav", "b.flac", "c.aiff", "d.wav", "--out-dir", "out", "--width", "-0.4", "--json" }, folder);
    EXPECT_EQ (run.exitCode, 1) << run.err;
    EXPECT_TRUE (run.err.contains ("\"" + file ("bad.wav").getFullPathName() + "\" is not an audio file")) << run.err;
    EXPECT_TRUE (run.err.endsWith ("quellmar-render: 4 of 5 files rendered; failed: bad.wav\n")) << run.err;

    // One JSON report per line, in the order given.
    auto lines = juce::StringArray::fromLines (run.out.trimEnd());
    ASSERT_EQ (lines.size(), 4) << run.out;

    for (int i = 0; i < 4; ++i)
    {
        const auto output = juce::File (file ("out")).getChildFile (file (good[i]).getFileNameWithoutExtension() + ".wav");
        EXPECT_EQ (juce::JSON::parse (lines[i])["input"].toString(), good[i]);
        EXPECT_TRUE (bitIdentical (processInProcess (decoded[(size_t) i], -0.4f, true, 512), readAudio (output).signal)) << good[i];
    }

    EXPECT_EQ (file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 4);
    EXPECT_EQ (file ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "temporary files left behind";

    // Run again: every output exists now, so each file fails on its own and nothing is replaced.
    const auto again = runRenderer ({ "a.wav", "d.wav", "--out-dir", "out", "--width", "0", "--quiet" }, folder);
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_EQ (again.out, "");
    EXPECT_EQ (juce::StringArray::fromLines (again.err.trimEnd()).size(), 3) << again.err;
    EXPECT_TRUE (again.err.contains ("0 of 2 files rendered")) << again.err;
}
