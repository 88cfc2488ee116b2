/*
 * Runs the built quellmar-render program in a temporary folder and holds what it writes against
 * QuellmarAudioProcessor run in process through processInProcess, bit for bit where the output is
 * float. The tests cover plain and automated renders, switching by automation, state files read
 * and written, keeping the input's format and the signal report. They also cover the progress bar,
 * one-line errors that leave the folder untouched, replacing with --force, empty input, --version
 * and --quiet. Each test writes its own inputs and uses paths relative to the folder.
 */
#include "RenderTestHelpers.h"

#include "ParameterIDs.h"
#include "PluginProcessor.h"

// These run the built quellmar-render program, as a user would.
using namespace RenderTest;

namespace
{
    class RenderCommandLine : public TempFolderTest
    {
    protected:
        /** A 0.6 s float WAV at 44.1 kHz: long enough for several ramps, and a last block that is partial. */
        Stereo writeInput (const juce::String& name = "in.wav")
        {
            // 26460 samples at 44.1 kHz is 0.6 s. At the default block of 512, that is 51 whole
            // blocks and a last block of 348.
            return TempFolderTest::writeInput (name, 26460, 44100.0);
        }

        // Sets each plain value through the parameter's own normalisation, as a host would, with
        // enabled given as 1 or 0. It then saves the state just as a host would receive it.
        static juce::MemoryBlock stateOf (float width, bool enabled)
        {
            QuellmarAudioProcessor processor;
            for (const auto& [id, value] : { std::pair { ParameterIDs::width, width }, std::pair { ParameterIDs::enabled, enabled ? 1.0f : 0.0f } })
            {
                auto* parameter = processor.parameters.getParameter (id.getParamID());
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }

            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            return blob;
        }

        /** The whole file; loadFileAsData appends to what a block holds already. */
        juce::MemoryBlock load (const juce::String& name) const
        {
            juce::MemoryBlock blob;
            EXPECT_TRUE (file (name).loadFileAsData (blob)) << name;
            return blob;
        }

        // Restores a state into a fresh processor and reads the raw values back. The bool's raw
        // value is compared with 0.5 rather than tested for equality.
        static std::pair<float, bool> settingsIn (const juce::MemoryBlock& blob)
        {
            QuellmarAudioProcessor processor;
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            return { processor.parameters.getRawParameterValue ("width")->load(),
                     processor.parameters.getRawParameterValue ("enabled")->load() > 0.5f };
        }
    };
}

TEST_F (RenderCommandLine, OutputIsBitIdenticalToTheProcessorInProcess)
{
    const auto input = writeInput();
    // All three points fall inside the 0.6 s input, and the middle one crosses zero width, going
    // from -1 to 0.8.
    file ("auto.txt").replaceWithText ("0.1 -1\n0.25 0.8\n0.4 -0.3\n");

    const struct { const char* name; float width; bool enabled; int block; bool automated; } cases[] {
        { "narrowing, split path",   -0.37f, true,  512,  false },
        { "full narrowing",          -1.0f,  true,  64,   false },
        { "widening",                 0.6f,  true,  1000, false },
        { "off passes the input",     0.9f,  false, 256,  false },
        { "automation across zero",   0.2f,  true,  128,  true  },
        { "one sample per block",    -0.5f,  true,  1,    true  },
    };

    for (const auto& c : cases)
    {
        // --force is needed because each case writes the same out.wav as the case before it.
        juce::StringArray args { "in.wav", "out.wav", "--width", juce::String (c.width), "--enabled", c.enabled ? "on" : "off",
                                 "--block", juce::String (c.block), "--force" };
        if (c.automated)
            args.addArray ({ "--automation", "auto.txt" });

        const auto run = runRenderer (args, folder);
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.err;

        // The same points as auto.txt, given to the in-process run as seconds and plain width.
        const auto automation = c.automated ? std::vector<std::pair<double, float>> { { 0.1, -1.0f }, { 0.25, 0.8f }, { 0.4, -0.3f } }
                                            : std::vector<std::pair<double, float>> {};
        const auto expected = processInProcess (input, c.width, c.enabled, c.block, automation);
        const auto written = readAudio (file ("out.wav"));

        EXPECT_TRUE (bitIdentical (expected, written.signal)) << c.name;
        EXPECT_EQ (written.signal.sampleRate, 44100.0) << c.name;
        // No --format or --bits is given, so this checks the renderer's default output.
        EXPECT_TRUE (written.isFloat && written.bitsPerSample == 32) << c.name << ": the default output is 32-bit float";
    }

    // The check above must be able to fail: a different block size moves the automation.
    EXPECT_FALSE (bitIdentical (processInProcess (input, 0.2f, true, 128, { { 0.1, -1.0f } }),
                                processInProcess (input, 0.2f, true, 100, { { 0.1, -1.0f } })));
}

// An automation line with a third field switches the effect at its time: the same output as the
// processor switched by a host at those block starts, fading out and back in over 20 ms.
TEST_F (RenderCommandLine, AutomationSwitchesTheEffectWithItsFade)
{
    const auto input = writeInput();
    // At 0.1 s the width goes to -0.6 and the effect turns off. At 0.3 s the width goes to 0.5 and
    // the effect turns on.
    file ("switch.txt").replaceWithText ("0.1 -0.6 off\n0.3 0.5 on\n");
    const auto run = runRenderer ({ "in.wav", "out.wav", "--width", "0.2", "--block", "256", "--force",
                                    "--automation", "switch.txt" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto written = readAudio (file ("out.wav")).signal;

    QuellmarAudioProcessor processor;
    const auto setPlain = [&processor] (const juce::ParameterID& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id.getParamID());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    // The same starting point as the command line: width 0.2 and, with no --enabled given, the
    // effect on, prepared for 256-sample blocks.
    setPlain (ParameterIDs::width, 0.2f);
    setPlain (ParameterIDs::enabled, 1.0f);
    processor.prepareToPlay (input.sampleRate, 256);

    auto expected = input;
    juce::MidiBuffer midi;

    // Settings change only at block starts. 0.1 s is sample 4410, so the first block at or after
    // it starts at 4608 (18 × 256). 0.3 s is sample 13230, which gives 13312 (52 × 256).
    for (int start = 0; start < input.size(); start += 256)
    {
        const auto seconds = (double) start / input.sampleRate;
        if (seconds >= 0.1)  { setPlain (ParameterIDs::width, -0.6f); setPlain (ParameterIDs::enabled, 0.0f); }
        // From 0.3 s both lines run before every block. The second runs last, so width 0.5 and on
        // are in place when the block is processed.
        if (seconds >= 0.3)  { setPlain (ParameterIDs::width, 0.5f);  setPlain (ParameterIDs::enabled, 1.0f); }

        // The block wraps expected's own channel data, so processing happens in place. The last
        // block holds 26460 - 103 × 256 = 92 samples.
        float* channels[] { expected.left.data() + start, expected.right.data() + start };
        juce::AudioBuffer<float> block (channels, 2, std::min (256, input.size() - start));
        processor.processBlock (block, midi);
    }

    EXPECT_TRUE (bitIdentical (expected, written));

    // Off from the block at 4608 (the first at or after 0.1 s), faded out 882 samples later; back
    // on from the block at 13312. In between the input passes as it came; after it, it does not.
    const auto passes = [&] (int from, int to)
    {
        for (int i = from; i < to; ++i)
            if (written.left[(size_t) i] != input.left[(size_t) i] || written.right[(size_t) i] != input.right[(size_t) i])
                return false;
        return true;
    };
    // 882 samples is 20 ms at 44.1 kHz, the length of the fade. From then until 13312, the output
    // must equal the input sample for sample.
    EXPECT_TRUE (passes (4608 + 882, 13312));
    // The block before 4608 still runs at width 0.2 with the effect on, so it must differ from the
    // input.
    EXPECT_FALSE (passes (4608 - 256, 4608));
    // The block that turns the effect back on already changes the audio.
    EXPECT_FALSE (passes (13312, 13312 + 256));
}

TEST_F (RenderCommandLine, StateRoundTripsAsAHostWouldSaveIt)
{
    const auto input = writeInput();
    // A state made by the processor itself, with width -0.37 and the effect off, saved to
    // host.state.
    const auto saved = stateOf (-0.37f, false);
    ASSERT_TRUE (file ("host.state").replaceWithData (saved.getData(), saved.getSize()));

    // Settings from the state alone; the state written back is the one that came in, to the byte.
    auto run = runRenderer ({ "in.wav", "out.wav", "--state", "host.state", "--save-state", "again.state" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // The renderer must write back the same bytes it was given, not merely an equivalent state.
    EXPECT_EQ (load ("again.state"), saved);
    // No --block is given, so the expected audio uses 512-sample blocks.
    EXPECT_TRUE (bitIdentical (processInProcess (input, -0.37f, false, 512), readAudio (file ("out.wav")).signal));

    // --width and --enabled override what the state says, and the saved state follows them.
    run = runRenderer ({ "in.wav", "out.wav", "--state", "host.state", "--width", "0.5", "--enabled", "on",
                         "--save-state", "again.state", "--force" }, folder);
    // out.wav exists from the first run, hence the --force on this one.
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The width and switch are read from the saved file by a fresh processor, so this checks what
    // a host would load.
    EXPECT_EQ (settingsIn (load ("again.state")), std::make_pair (0.5f, true));
    EXPECT_TRUE (bitIdentical (processInProcess (input, 0.5f, true, 512), readAudio (file ("out.wav")).signal));

    // A state saved from plain command-line settings loads in a fresh processor with those settings.
    run = runRenderer ({ "in.wav", "out2.wav", "--width", "-0.8", "--enabled", "off", "--save-state", "cli.state" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The saved file must match, byte for byte, what the processor itself saves with those
    // settings.
    EXPECT_EQ (load ("cli.state"), stateOf (-0.8f, false));
}

TEST_F (RenderCommandLine, KeepsTheFormatWhenAsked)
{
    // 9000 samples at 96 kHz, checked to keep that rate through each format.
    const auto signal = makeTestSignal (9000, 96000.0);

    const struct { const char* input; Format format; int bits; const char* formatName; } cases[] {
        { "in16.wav", Format::wav, 16, "WAV" },
        { "in24.aiff", Format::aiff, 24, "AIFF" },
        { "in16.flac", Format::flac, 16, "FLAC" },
        { "in24.flac", Format::flac, 24, "FLAC" },
    };

    for (const auto& c : cases)
    {
        writeAudio (file (c.input), signal, c.format, c.bits);
        // The renderer processes the decoded integer samples, so the expected audio starts from
        // them rather than from the signal that was written.
        const auto decoded = readAudio (file (c.input)).signal;
        const auto output = "out-" + juce::String (c.input);

        auto run = runRenderer ({ c.input, output, "--width", "-0.6", "--format", "same" }, folder);
        ASSERT_EQ (run.exitCode, 0) << c.input << ": " << run.err;

        const auto written = readAudio (file (output));
        // Only the start of the reader's format name is checked.
        EXPECT_TRUE (written.formatName.startsWith (c.formatName)) << c.input << " came back as " << written.formatName;
        EXPECT_EQ (written.bitsPerSample, c.bits) << c.input;
        EXPECT_EQ (written.signal.sampleRate, 96000.0) << c.input;

        // Integer output is the processed signal, rounded to the file's resolution.
        const auto expected = processInProcess (decoded, -0.6f, true, 512);
        // One step of the integer format is 2 to the power 1 - bits: 1/32768 for 16 bits and
        // 1/8388608 for 24. Each written sample may therefore lie up to one rounding step from the
        // float result.
        const auto step = 1.0f / (float) (1 << (c.bits - 1));
        ASSERT_EQ (written.signal.size(), expected.size()) << c.input;
        for (int i = 0; i < expected.size(); ++i)
        {
            ASSERT_NEAR (written.signal.left[(size_t) i], expected.left[(size_t) i], step) << c.input << " sample " << i;
            ASSERT_NEAR (written.signal.right[(size_t) i], expected.right[(size_t) i], step) << c.input << " sample " << i;
        }

        // Without --format same, a FLAC or AIFF input still reads, and the result is float WAV
        // carrying exactly what the processor made of the decoded samples.
        run = runRenderer ({ c.input, output + ".wav", "--width", "-0.6" }, folder);
        ASSERT_EQ (run.exitCode, 0) << c.input << ": " << run.err;
        EXPECT_TRUE (bitIdentical (expected, readAudio (file (output + ".wav")).signal)) << c.input;
    }
}

TEST_F (RenderCommandLine, ReportsKnownSignals)
{
    // 1 kHz at 48 kHz over one second: whole periods, peak sample exactly at the amplitude.
    const auto rms = 0.5 / std::sqrt (2.0);

    // A mono sine puts all its level in the mid, with peak 0.5 and RMS 0.5/√2, and none in the
    // side, with correlation 1. L = -R moves it all to the side, with correlation -1, and only
    // that case warns.
    const struct { const char* name; float rightFactor; double midPeak, midRms, sidePeak, sideRms, correlation; bool warns; } cases[] {
        { "mono",     1.0f, 0.5, rms, 0.0, 0.0,  1.0, false },
        { "L = -R",  -1.0f, 0.0, 0.0, 0.5, rms, -1.0, true },
    };

    for (const auto& c : cases)
    {
        writeAudio (file ("sine.wav"), makeSine (1000.0, 0.5f, c.rightFactor, 48000));
        // --force is needed because the second case writes over the first case's out.wav.
        const auto run = runRenderer ({ "sine.wav", "out.wav", "--width", "0", "--json", "--force" }, folder);
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.err;

        const auto json = juce::JSON::parse (run.out);
        ASSERT_TRUE (json.isObject()) << c.name << ": not JSON: " << run.out;

        // Width 0 leaves the audio alone, so before and after agree.
        for (const auto* when : { "before", "after" })
        {
            const auto& s = json[when];
            EXPECT_NEAR ((double) s["midPeak"], c.midPeak, 1e-6) << c.name << " " << when;
            EXPECT_NEAR ((double) s["midRms"], c.midRms, 1e-6) << c.name << " " << when;
            EXPECT_NEAR ((double) s["sidePeak"], c.sidePeak, 1e-6) << c.name << " " << when;
            EXPECT_NEAR ((double) s["sideRms"], c.sideRms, 1e-6) << c.name << " " << when;
            EXPECT_NEAR ((double) s["correlation"], c.correlation, 1e-9) << c.name << " " << when;
        }

        // A negative correlation must produce at least one warning in the JSON, and a positive
        // correlation must produce none.
        EXPECT_EQ (json["warnings"].size() > 0, c.warns) << c.name;
        EXPECT_EQ ((int) json["samples"], 48000) << c.name;
        EXPECT_EQ ((double) json["sampleRate"], 48000.0) << c.name;

        // The same render without --json: the report goes to stdout, and the warning, when there
        // is one, goes only to stderr.
        const auto text = runRenderer ({ "sine.wav", "out.wav", "--width", "0", "--force" }, folder);
        ASSERT_EQ (text.exitCode, 0) << text.err;
        EXPECT_EQ (text.err.contains ("quellmar-render: warning: the result's correlation is below 0"), c.warns) << c.name << ":\n" << text.err;
        EXPECT_TRUE (text.out.contains ("correlation")) << text.out;
        EXPECT_FALSE (text.out.contains ("warning")) << text.out;
        EXPECT_FALSE (text.err.contains ("rendering [")) << "stderr is not a terminal, so no progress bar: " << text.err;
    }

    // The report follows the audio: widening a mono-free side signal raises the side by 1.95 at width 1.
    writeAudio (file ("sine.wav"), makeSine (1000.0, 0.25f, -1.0f, 48000));
    const auto wide = juce::JSON::parse (runRenderer ({ "sine.wav", "wide.wav", "--width", "1", "--json" }, folder).out);
    // This is a ratio of RMS values, so it does not depend on the 0.25 amplitude.
    EXPECT_NEAR ((double) wide["after"]["sideRms"] / (double) wide["before"]["sideRms"], 1.95, 1e-4);
    // The report also carries the width the render used.
    EXPECT_EQ ((double) wide["width"], 1.0);
}

TEST_F (RenderCommandLine, ProgressBarOnlyOnATerminal)
{
    writeInput();

    // script(1) gives the program a terminal; everything it prints arrives on script's stdout.
    const auto onTerminal = runShell ("script -qec " + shellQuote (shellQuote (QUELLMAR_RENDER_BINARY) + " in.wav tty.wav --width 0.3") + " /dev/null", folder);
    ASSERT_EQ (onTerminal.exitCode, 0) << onTerminal.out << onTerminal.err;
    EXPECT_TRUE (onTerminal.out.contains ("rendering [")) << onTerminal.out;
    EXPECT_TRUE (onTerminal.out.contains ("100%")) << onTerminal.out;

    const auto piped = runRenderer ({ "in.wav", "pipe.wav", "--width", "0.3" }, folder);
    ASSERT_EQ (piped.exitCode, 0) << piped.err;
    // When piped, the run writes nothing to stderr: no progress bar and, for this signal, no
    // warning.
    EXPECT_EQ (piped.err, "");
    EXPECT_FALSE (piped.out.contains ("rendering ["));
}

TEST_F (RenderCommandLine, BadInputIsOneLineAndWritesNothing)
{
    writeInput();
    file ("text.wav").replaceWithText ("this is not audio\n");
    // Valid WAV files of one and four channels, refused only for their channel count.
    writeWavWithChannels (file ("mono.wav"), 1);
    writeWavWithChannels (file ("quad.wav"), 4);
    ASSERT_TRUE (file ("folder.wav").createDirectory());
    // A symbolic link and a hard link to in.wav: the same-file checks must see through both.
    ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), false));
    ASSERT_EQ (::link (file ("in.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    // A text file, a file of four bytes only, and an empty file: none of them is a usable state.
    file ("garbage.state").replaceWithText ("width=0.5");
    file ("short.state").replaceWithText ("VC2!");
    file ("empty.state").replaceWithText ("");
    {
        juce::MemoryBlock foreign;
        // A blob laid out as four header bytes, a byte count, the XML and a closing zero, whose
        // root tag is State. It must still be refused.
        juce::MemoryOutputStream out (foreign, false);
        out.write ("VC2!", 4);
        const juce::String xml ("<State><PARAM id=\"width\" value=\"0.5\"/></State>");
        out.writeInt (xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        out.flush();
        file ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize());
    }
    // Automation files with a line missing its width, a width out of range, and times going
    // backwards.
    file ("bad-line.txt").replaceWithText ("0 0\n0.5\n");
    file ("bad-width.txt").replaceWithText ("0 -2\n");
    file ("backwards.txt").replaceWithText ("1 0\n0.5 0.2\n");
    file ("exists.wav").replaceWithText ("keep me");

    // Exit code 2 marks a bad command-line value, such as a missing, non-numeric or out-of-range
    // --width. Exit code 1 marks a problem with a file or its contents.
    const struct { juce::StringArray args; int exitCode; const char* expected; } cases[] {
        { { "missing.wav", "o.wav", "--width", "0" }, 1, "does not exist" },
        { { "folder.wav", "o.wav", "--width", "0" }, 1, "is a folder" },
        { { "text.wav", "o.wav", "--width", "0" }, 1, "is not an audio file that can be read" },
        { { "mono.wav", "o.wav", "--width", "0" }, 1, "has 1 channel: Quellmar processes stereo files only" },
        { { "quad.wav", "o.wav", "--width", "0" }, 1, "has 4 channels: Quellmar processes stereo files only" },
        { { "in.wav", "o.wav", "--width", "1.2" }, 2, "--width must be a number from -1 to 1" },
        { { "in.wav", "o.wav", "--width", "-3" }, 2, "--width must be a number from -1 to 1" },
        { { "in.wav", "o.wav", "--width", "half" }, 2, "--width must be a number from -1 to 1" },
        { { "in.wav", "o.wav" }, 2, "--width is required" },
        { { "in.wav", "o.wav", "--state", "garbage.state" }, 1, "is not a usable Quellmar state file" },
        { { "in.wav", "o.wav", "--state", "short.state" }, 1, "is not a usable Quellmar state file" },
        { { "in.wav", "o.wav", "--state", "empty.state" }, 1, "is not a usable Quellmar state file" },
        { { "in.wav", "o.wav", "--state", "foreign.state" }, 1, "is not a usable Quellmar state file" },
        { { "in.wav", "o.wav", "--state", "in.wav" }, 1, "is not a usable Quellmar state file" },
        { { "in.wav", "o.wav", "--state", "missing.state" }, 1, "does not exist" },
        { { "in.wav", "o.wav", "--width", "0", "--automation", "bad-line.txt" }, 1, "line 2: expected 'seconds width' or 'seconds width on|off'" },
        { { "in.wav", "o.wav", "--width", "0", "--automation", "bad-width.txt" }, 1, "line 1: width must be a number from -1 to 1" },
        { { "in.wav", "o.wav", "--width", "0", "--automation", "backwards.txt" }, 1, "line 2: time 0.5 comes before" },
        { { "in.wav", "o.wav", "--width", "0", "--automation", "missing.txt" }, 1, "does not exist" },
        { { "in.wav", "exists.wav", "--width", "0" }, 1, "already exists (use --force to replace it)" },
        { { "in.wav", "in.wav", "--width", "0", "--force" }, 1, "is the same file as the input" },
        { { "in.wav", "./sub/../in.wav", "--width", "0", "--force" }, 1, "is the same file as the input" },
        { { "in.wav", "link.wav", "--width", "0", "--force" }, 1, "is the same file as the input" },
        { { "link.wav", "in.wav", "--width", "0", "--force" }, 1, "is the same file as the input" },
        { { "in.wav", "hard.wav", "--width", "0", "--force" }, 1, "is the same file as the input" },
        { { "in.wav", "o.wav", "--width", "0", "--save-state", "in.wav", "--force" }, 1, "is the same file as the input" },
        { { "in.wav", "bad-line.txt", "--width", "0", "--automation", "bad-line.txt", "--force" }, 1, "is the same file as the --automation file" },
        { { "in.wav", "o.wav", "--width", "0", "--save-state", "o.wav" }, 1, "the output and the --save-state file are the same file" },
        { { "in.wav", "nowhere/o.wav", "--width", "0" }, 1, "does not exist" },
        { { "in.wav", "folder.wav", "--width", "0", "--force" }, 1, "is a folder" },
        { { "in.wav", "o.flac", "--width", "0" }, 1, "is named as FLAC but would hold WAV" },
        { { "in.wav", "o.aiff", "--width", "0", "--format", "same" }, 1, "is named as AIFF but would hold WAV" },
        { { "in.wav", "o.flac", "--width", "0", "--format", "aiff" }, 1, "is named as FLAC but would hold AIFF" },
        { { "in.wav", "o.mp3", "--width", "0" }, 1, "is named as MP3, which quellmar-render does not write" },
        { { "in.wav", "o.ogg", "--width", "0", "--format", "same" }, 1, "is named as OGG, which quellmar-render does not write" },
        { { "in.wav", "o.flac", "--width", "0", "--format", "flac", "--bits", "float" }, 1, "FLAC holds integers of up to 24 bits, not float" },
        { { "in.wav", "o.flac", "--width", "0", "--format", "flac", "--bits", "32" }, 1, "FLAC holds integers of up to 24 bits, not 32-bit" },
        { { "missing.wav", "exists.wav", "--width", "0" }, 1, "missing.wav\" does not exist" },
    };

    // sub must exist so that ./sub/../in.wav resolves to in.wav. It is made before the folder
    // listing, so it is part of what must stay unchanged.
    ASSERT_TRUE (file ("sub").createDirectory());
    const auto before = listFolder();
    // The input's bytes are kept to show that no case touched the input, links included.
    const auto inputBytes = file ("in.wav").loadFileAsString();

    for (const auto& c : cases)
    {
        const auto name = c.args.joinIntoString (" ");
        const auto run = runRenderer (c.args, folder);

        EXPECT_EQ (run.exitCode, c.exitCode) << name << ": " << run.err;
        EXPECT_TRUE (run.err.contains (c.expected)) << name << " said: " << run.err;
        EXPECT_TRUE (run.err.startsWith ("quellmar-render: error: ")) << name << " said: " << run.err;
        // After the trailing newline is trimmed, no newline may remain, so the error is one line.
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << name << ": more than one line: " << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << name << " printed a report: " << run.out;
        // The listing must be unchanged: a failed run may leave no output, state or temporary file
        // behind.
        EXPECT_EQ (listFolder(), before) << name << " left files behind";
    }

    // The existing output, refused without --force, keeps its text.
    EXPECT_EQ (file ("exists.wav").loadFileAsString(), "keep me");
    EXPECT_EQ (file ("in.wav").loadFileAsString(), inputBytes);
}

TEST_F (RenderCommandLine, ForceReplacesAndLeavesNoTemporaryFiles)
{
    const auto input = writeInput();
    file ("out.wav").replaceWithText ("old");
    file ("target.wav").replaceWithText ("old target");
    // out-link.wav links to target.wav, so the second render has a link as its output.
    ASSERT_TRUE (file ("target.wav").createSymbolicLink (file ("out-link.wav"), false));

    auto run = runRenderer ({ "in.wav", "out.wav", "--width", "-0.2", "--force" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // --force must replace a file even when that file is not audio at all.
    EXPECT_TRUE (bitIdentical (processInProcess (input, -0.2f, true, 512), readAudio (file ("out.wav")).signal));

    // A link as the output is written through: the file it names gets the result.
    run = runRenderer ({ "in.wav", "out-link.wav", "--width", "-0.2", "--force" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The link itself stays a link, and the rendered audio lands in target.wav.
    EXPECT_TRUE (file ("out-link.wav").isSymbolicLink());
    EXPECT_TRUE (bitIdentical (processInProcess (input, -0.2f, true, 512), readAudio (file ("target.wav")).signal));

    // Exactly these four names remain, so the renderer leaves no temporary file next to its
    // outputs.
    EXPECT_EQ (listFolder(), juce::StringArray ({ "in.wav", "out-link.wav", "out.wav", "target.wav" }));
}

TEST_F (RenderCommandLine, EmptyInputGivesEmptyOutput)
{
    // A stereo WAV with no samples.
    writeAudio (file ("empty.wav"), Stereo {});
    const auto run = runRenderer ({ "empty.wav", "out.wav", "--width", "0.5", "--json" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto json = juce::JSON::parse (run.out);
    EXPECT_EQ ((int) json["samples"], 0);
    // With no samples, no correlation can be computed, so the report's value parses as void.
    EXPECT_TRUE (json["after"]["correlation"].isVoid());
    EXPECT_EQ (readAudio (file ("out.wav")).signal.size(), 0);
}

TEST_F (RenderCommandLine, VersionAndQuiet)
{
    const auto version = runRenderer ({ "--version" }, folder);
    EXPECT_EQ (version.exitCode, 0);
    // --version needs no input and no --width, and prints one line built from the plugin's version
    // string.
    EXPECT_EQ (version.out, "quellmar-render " + juce::String (JucePlugin_VersionString) + "\n");

    writeInput();
    const auto quiet = runRenderer ({ "in.wav", "out.wav", "--width", "0.3", "--quiet" }, folder);
    EXPECT_EQ (quiet.exitCode, 0) << quiet.err;
    // --quiet silences both streams, yet the output file is still written.
    EXPECT_EQ (quiet.out, "");
    EXPECT_EQ (quiet.err, "");
    EXPECT_TRUE (file ("out.wav").existsAsFile());
}
