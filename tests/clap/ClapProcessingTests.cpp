/*
 * Checks that the hosted CLAP build of the processor produces the same bits as the processor run
 * directly and as the command-line renderer, over a table of widths, on/off states, block sizes
 * and in-place or out-of-place buffers. Further tests cover event timing inside a block,
 * zero-frame blocks with events stamped past their end, refusal of a non-stereo bus, the host
 * bypass fade, and values set by the host not being echoed back as the plug-in's own output
 * events. Each check builds a new ClapHostedPlugin from the fixture's library, so no parameter
 * state carries from one check to the next.
 */
#include "ClapSessions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// One rendering configuration; `width` and `enabled` become parameters 0 and 1 at frame 0.
struct Setting
{
    double width;
    bool enabled;
    int blockSize;
    bool inPlace;
};

// Lets `PrintToString` in `SCOPED_TRACE` name the failing setting; it is found by
// argument-dependent lookup because it sits in the same namespace as `Setting`.
std::ostream& operator<< (std::ostream& os, const Setting& s)
{
    return os << "width " << s.width << (s.enabled ? " on" : " off") << " block " << s.blockSize
              << (s.inPlace ? " in place" : " out of place");
}

// Widening, narrowing with the bass split, neutral, off, and block sizes from 1 frame up.
const Setting settings[] {
    { 0.5, true, 512, false },
    { -0.7, true, 64, true },
    { 1.0, true, 4096, false },
    { -1.0, true, 1, true },
    { 0.0, true, 333, false },
    { 0.8, false, 256, true },
    { -0.33, true, 2048, true },
};

// Both changes sit at frame 0, so `renderInProcess` applies them before `prepareToPlay` and
// `renderThroughClap` sends them as events at offset 0 of the first block; the sample rate is the
// session's default.
ClapSession sessionFor (const Setting& s)
{
    ClapSession session;
    session.blockSize = s.blockSize;
    session.inPlace = s.inPlace;
    session.changes = { { 0, 0, s.width }, { 0, 1, s.enabled ? 1.0 : 0.0 } };
    return session;
}

// The input is 22050 frames of noise from seed 17, so most block sizes leave a short last block:
// 4096 gives five full blocks and one of 1570 frames, and 333 gives 66 full blocks and one of 72
// frames.
struct ClapProcessing : ::testing::Test
{
    ClapLibrary library { builtClapFile() };
    juce::AudioBuffer<float> input = makeStereoNoise (22050, 17);
};

TEST_F (ClapProcessing, SettingsMatchTheProcessorBitForBit)
{
    for (const auto& setting : settings)
    {
        SCOPED_TRACE (::testing::PrintToString (setting));
        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        const auto session = sessionFor (setting);
        EXPECT_TRUE (sameBits (renderThroughClap (hosted, session, input), renderInProcess (session, input)));
    }
}

// Reads every channel and frame of the file; yields an empty buffer when no reader can be made,
// which `sameBits` then reports as a shape mismatch.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    // Ownership of the stream passes to the writer, hence `release`; the file is always written as
    // stereo at 32 bits.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), sampleRate, 2, 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

TEST_F (ClapProcessing, SettingsMatchTheCommandLineRendererBitForBit)
{
    const juce::TemporaryFile inputFile (".wav"), outputFile (".wav");
    // 32-bit integer WAV carries a float in [-1, 1) only approximately; float WAV keeps every bit.
    ASSERT_TRUE (writeWav (inputFile.getFile(), input, 44100.0));
    // Both renders are fed this read-back copy rather than `input`, so they see exactly the
    // samples the renderer reads from the file.
    const auto stored = readWav (inputFile.getFile());
    ASSERT_EQ (stored.getNumSamples(), input.getNumSamples());

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (::testing::PrintToString (setting));
        // Deleting the output first means a run that writes nothing leaves no file behind from the
        // previous setting, and `readWav` then returns an empty buffer that fails the comparison.
        outputFile.getFile().deleteFile();
        juce::ChildProcess render;
        const juce::StringArray args { QUELLMAR_RENDER_BINARY, inputFile.getFile().getFullPathName(),
                                       outputFile.getFile().getFullPathName(),
                                       "--width", juce::String (setting.width), "--enabled", setting.enabled ? "on" : "off",
                                       "--block", juce::String (setting.blockSize), "--force" };
        ASSERT_TRUE (render.start (args, juce::ChildProcess::wantStdErr));
        // Reading all the output waits for the child process to end, so the exit code checked next
        // is final; the error output is printed if that check fails.
        const auto errors = render.readAllProcessOutput();
        ASSERT_EQ (render.getExitCode(), 0u) << errors;

        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        EXPECT_TRUE (sameBits (renderThroughClap (hosted, sessionFor (setting), stored), readWav (outputFile.getFile())));
    }
}

// With 512-frame blocks, frame 700 lands at offset 188 of block 1, 1100 and 1300 at offsets 76 and
// 276 of block 2, 1301 one frame after 1300, and 4000 at offset 416 of block 7.
TEST_F (ClapProcessing, EventsMidBlockLandOnTheirFrame)
{
    ClapSession session;
    session.blockSize = 512;
    session.changes = {
        { 0, 0, 0.2 },
        { 700, 0, -0.9 },      // inside the second block
        { 1100, 1, 0.0 },      // and the third
        { 1300, 1, 1.0 },
        { 1301, 0, 0.75 },
        { 4000, 0, -0.4 },
    };

    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    const auto hostedOutput = renderThroughClap (hosted, session, input);

    // The reference run with `splitAtEvents` cuts each block at every change frame, so it matches
    // only if the plug-in applies each event from its own frame.
    EXPECT_TRUE (sameBits (hostedOutput, renderInProcess (session, input, true)));
    // The split is what makes the difference: sampled once at the block start, the output differs.
    EXPECT_FALSE (sameBits (hostedOutput, renderInProcess (session, input, false)));
}

// A block of no frames must leave the buffers untouched while still applying all of its events,
// including one stamped at frame 5.
TEST_F (ClapProcessing, ZeroFramesAndEventsBeyondTheBlock)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_TRUE (hosted.activate (48000.0, 256));

    float left = 0.25f, right = -0.5f;
    float* channels[2] = { &left, &right };
    ClapEventList events;
    events.addParamValue (0, 0, 0.6);
    events.addParamValue (5, 1, 0.0);     // stamped past a block of no frames

    EXPECT_EQ (hosted.process (channels, channels, 0, events.input()), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (left, 0.25f);
    EXPECT_EQ (right, -0.5f);
    // Compared within float tolerance, not exactly, because the value may be stored in single
    // precision.
    EXPECT_FLOAT_EQ ((float) hosted.paramValue (0), 0.6f);
    EXPECT_EQ (hosted.paramValue (1), 0.0);
}

// Calls the plug-in's `process` directly, since `hosted.process` always passes a stereo pair; a
// one-channel bus must be refused and its sample left as it was.
TEST_F (ClapProcessing, NoStereoPairIsAnError)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_TRUE (hosted.activate (48000.0, 256));

    clap_audio_buffer_t mono {};
    float sample = 0.5f;
    float* channel[1] = { &sample };
    mono.data32 = channel;
    mono.channel_count = 1;

    clap_process_t p {};
    p.frames_count = 1;
    p.audio_inputs = &mono;
    p.audio_outputs = &mono;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    ClapEventList none;
    p.in_events = none.input();
    EXPECT_EQ (hosted.plugin->process (hosted.plugin, &p), CLAP_PROCESS_ERROR);
    EXPECT_EQ (sample, 0.5f);
}

// With 480-frame blocks, frame 3000 is offset 120 of block 6 and frame 9000 is offset 360 of block
// 18, so both bypass changes fall inside a block.
TEST_F (ClapProcessing, HostBypassGoesThroughTheProcessorsBypassedPath)
{
    ClapSession session;
    session.blockSize = 480;
    session.changes = {
        { 0, 0, 1.0 },
        { 3000, 2, 1.0 },     // bypass on mid-block
        { 9000, 2, 0.0 },     // and off again
    };

    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    const auto output = renderThroughClap (hosted, session, input);
    EXPECT_TRUE (sameBits (output, renderInProcess (session, input)));

    // The host's bypass fades like Enabled, over 20 ms (882 frames at 44.1 kHz): out from the
    // processed sound, to the input untouched from the fade's last frame on, and back in after.
    const auto dry = [&] (int i) { return output.getSample (0, i) == input.getSample (0, i) && output.getSample (1, i) == input.getSample (1, i); };
    EXPECT_FALSE (dry (2999));
    EXPECT_FALSE (dry (3000));
    EXPECT_FALSE (dry (3000 + 440));
    EXPECT_FALSE (dry (3000 + 880));

    // Every frame from the end of the fade (3000 + 881) up to the bypass release must equal the
    // input on both channels.
    for (int i = 3000 + 881; i < 9000; ++i)
        ASSERT_TRUE (dry (i)) << "sample " << i;

    EXPECT_FALSE (dry (9000));
    EXPECT_FALSE (dry (9000 + 881));

    EXPECT_EQ (hosted.paramValue (2), 0.0);
}
}

// The plug-in's listeners hear of the host's values after `process`, on the plug-in's own message
// thread or first thing in a save; neither sends them back to the host as the plug-in's changes.
TEST_F (ClapProcessing, HostValuesDoNotComeBackToTheHost)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    ASSERT_TRUE (hosted.activate (48000.0, 256));
    auto buffer = makeStereoNoise (256, 4);

    // The first round waits so the timer tells the listeners; the second saves at once, so the
    // save is what tells them.
    const struct { double width, enabled; bool toldByTheTimer; } rounds[] {
        { 0.42, 0.0, true },
        { -0.9, 1.0, false },
    };

    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.toldByTheTimer ? "told by the timer" : "told by the save");
        ClapEventList events;
        events.addParamValue (0, 0, round.width);
        events.addParamValue (17, 1, round.enabled);
        hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, events.input());

        // Long enough for the message thread's timer to have run several times over.
        if (round.toldByTheTimer)
            std::this_thread::sleep_for (std::chrono::milliseconds (300));

        const auto saved = hosted.saveState();
        // A further process with no events and an explicit flush give the plug-in two more chances
        // to send changes; there must be none.
        hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, nullptr);
        hosted.flushParams();
        EXPECT_TRUE (hosted.takeOutputEvents().empty());

        // The save carries the values.
        ClapHostedPlugin fresh (library, quellmarClapId);
        // A new, never-activated instance loading the save must report the values the host sent;
        // `enabled` is compared exactly because it only ever holds 0 or 1.
        ASSERT_TRUE (fresh.loadState (saved));
        EXPECT_FLOAT_EQ ((float) fresh.paramValue (0), (float) round.width);
        EXPECT_EQ (fresh.paramValue (1), round.enabled);
    }
}
