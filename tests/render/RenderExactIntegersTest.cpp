/*
 * Writes integer PCM files with libsndfile, runs the renderer on them and reads the output back.
 * It checks two things: that width 0 or a disabled effect returns every sample, the format code
 * and the tags unchanged, and that 24-bit input written at 16 bits rounds each sample to the
 * nearest 16-bit step. integerSignal builds the signal, and the helpers from RenderTestHelpers.h
 * do the writing, running and reading inside the fixture's temporary folder.
 */
#include "RenderTestHelpers.h"

#include <sndfile.h>

// Width 0 and "off" leave the audio alone, so integer files must come back sample for sample,
// at every depth and in every container, tags included.
using namespace RenderTest;

namespace
{
    // Adds nothing to TempFolderTest; the tests use its folder and file() to place their inputs
    // and outputs.
    class RenderExactIntegers : public TempFolderTest {};

    /** Full-scale extremes, the steps either side of half scale and noise over the whole range,
        left-justified at the given depth. */
    std::vector<int> integerSignal (int bits, int numFrames)
    {
        // Values are built at the target depth, then scaled into the top bits of an int: for 16
        // bits, top is 32768 and shift is 16, so -32768 becomes -2147483648 and 32767 becomes
        // 2147418112.
        const auto shift = 32 - bits;
        const auto top = (std::int64_t) 1 << (bits - 1);
        std::vector<std::int64_t> values { -top, top - 1, top / 2, top / 2 - 1, top / 2 + 1, -top / 2, 1, -1, 0 };
        // Seeding with the depth gives the same noise on every run, and different noise for each
        // depth.
        juce::Random random (bits);

        // Two values per frame, read as interleaved left and right, so the nine fixed values fill
        // frames 0 to 4. nextDouble stays below 1, so each noise value lies from -top to top - 1.
        while ((int) values.size() < numFrames * 2)
            values.push_back ((std::int64_t) (random.nextDouble() * 2.0 * (double) top) - top);

        std::vector<int> samples;
        for (auto v : values)
            samples.push_back ((int) (v * ((std::int64_t) 1 << shift)));

        return samples;
    }
}

TEST_F (RenderExactIntegers, WidthZeroAndOffGiveTheSamplesBack)
{
    // Each SF_FORMAT code pairs a container with an encoding of the listed depth; the 8-bit WAV
    // entry is unsigned, while the 8-bit AIFF and FLAC entries are signed.
    const struct { const char* name; int format; int bits; } files[] {
        { "u8.wav",    SF_FORMAT_WAV | SF_FORMAT_PCM_U8,  8 },
        { "s16.wav",   SF_FORMAT_WAV | SF_FORMAT_PCM_16,  16 },
        { "s24.wav",   SF_FORMAT_WAV | SF_FORMAT_PCM_24,  24 },
        { "s32.wav",   SF_FORMAT_WAV | SF_FORMAT_PCM_32,  32 },
        { "s8.aiff",   SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 8 },
        { "s16.aiff",  SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16 },
        { "s24.aiff",  SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 24 },
        { "s32.aiff",  SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 32 },
        { "s8.flac",   SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 8 },
        { "s16.flac",  SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16 },
        { "s24.flac",  SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24 },
    };

    const std::vector<std::pair<int, std::string>> tags { { SF_STR_TITLE, "Night Take" }, { SF_STR_ARTIST, "The Players" } };
    // Two ways to leave the audio alone: width 0 with the effect on, and a nonzero width with the
    // effect switched off.
    const juce::StringArray settings[] { { "--width", "0" }, { "--width", "0.8", "--enabled", "off" } };

    for (const auto& f : files)
    {
        const auto samples = integerSignal (f.bits, 3000);
        writeIntegers (file (f.name), f.format, samples, 44100.0, tags);

        for (const auto& setting : settings)
        {
            // Both settings write the same output name, so --force lets the second run replace the
            // first one's file. --format same is then checked against the input's exact format
            // code.
            auto args = juce::StringArray { f.name, juce::String ("out-") + f.name, "--format", "same", "--force" };
            args.addArray (setting);
            const auto name = args.joinIntoString (" ");

            const auto run = runRenderer (args, folder);
            ASSERT_EQ (run.exitCode, 0) << name << ": " << run.err;

            const auto written = readIntegers (file (juce::String ("out-") + f.name));
            EXPECT_EQ (written.format, f.format) << name << ": the format or depth changed";
            EXPECT_EQ (written.tags, tags) << name;
            ASSERT_EQ (written.samples.size(), samples.size()) << name;

            // Stops at the first mismatch; i / 2 is the frame and the parity of i is the channel.
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ (written.samples[i], samples[i]) << name << ": first difference at sample " << i / 2
                                                           << (i % 2 == 0 ? " left" : " right");
        }
    }
}

TEST_F (RenderExactIntegers, OtherDepthsRoundToTheNearestStep)
{
    // 24-bit samples written at 16 bits: each rounds to the nearest 16-bit step, none lands a step low.
    const auto samples = integerSignal (24, 2000);
    writeIntegers (file ("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, samples);

    const auto run = runRenderer ({ "in.wav", "out.flac", "--width", "0", "--format", "flac", "--bits", "16" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto written = readIntegers (file ("out.flac"));
    EXPECT_EQ (written.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    ASSERT_EQ (written.samples.size(), samples.size());

    for (size_t i = 0; i < samples.size(); ++i)
    {
        // A 16-bit step is 65536 in the left-justified int. Rounding uses the default to-nearest
        // mode, so a tie such as 32768 (24-bit value 128) gives 0.5 and goes to the even step 0.
        // The 24-bit maximum, 2147483392, gives 32767.996; that would round to 32768, past the
        // 16-bit top, so it is held at 32767.
        const auto expected = std::min (std::nearbyint ((double) samples[i] / 65536.0), 32767.0) * 65536.0;
        ASSERT_EQ ((double) written.samples[i], expected) << "sample " << i / 2;
    }
}
