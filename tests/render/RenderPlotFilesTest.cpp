/*
 * Runs the renderer binary through a shell in a temporary folder and checks what --plot does with
 * the path it is given. It checks which targets are refused before anything is written, that
 * --force replaces an existing picture, and that an unwritable folder fails the run only after the
 * audio is out. It also checks that the picture is drawn whatever the audio goes to and with no
 * display, and that a batch run puts one picture per input into a folder. Each test snapshots the
 * folder with listFolder and judges pictures with isPlot, which reads the PNG back through
 * PlotProbe.
 */
#include "PlotProbe.h"
#include "PlotStyle.h"
#include "RenderTestHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

// Where --plot writes its picture, what it refuses to write over, and what happens when the
// picture cannot be written.
using namespace RenderTest;
using QuellmarRender::PlotLayout;
namespace PlotStyle = QuellmarRender::PlotStyle;

namespace
{
    // TempFolderTest gives each test a fresh folder, so file() names and listFolder snapshots see
    // only what the test and the renderer put there.
    class RenderPlotFiles : public TempFolderTest
    {
    protected:
        /** True when the file is a picture of the natural size with a trace in the result's vectorscope. */
        static bool isPlot (const juce::File& png)
        {
            // A file passes only if it decodes, is exactly PlotLayout::width pixels wide, and has
            // more than 100 pixels of the after colour inside the after-vectorscope, inset 2
            // pixels so the frame is not counted; a text file or an empty file already fails
            // isValid.
            const PlotProbe probe (png);
            return probe.isValid() && probe.getImage().getWidth() == PlotLayout::width
                && probe.inkIn (probe.pixelsOf (PlotLayout::make().afterScope, 2), PlotStyle::after).count > 100;
        }

        // Quoted because runShell pastes its command line into the shell as it stands, and the
        // binary's path may hold spaces or shell characters.
        static juce::String renderer()  { return shellQuote (QUELLMAR_RENDER_BINARY); }
    };
}

TEST_F (RenderPlotFiles, PicturesThatCannotBeRightAreRefusedBeforeAnyWork)
{
    writeInput ("in.wav", 9600);
    ASSERT_TRUE (file ("taken.png").replaceWithText ("an older picture"));
    ASSERT_TRUE (file ("folder.png").createDirectory());
    // A real named pipe. Opening it for writing would block with no reader, so the expected
    // message also shows the renderer tests the file's type before it opens anything.
    ASSERT_EQ (::mkfifo (file ("fifo.png").getFullPathName().toRawUTF8(), 0644), 0);
    // The link points at /dev/null, and the expected message names a character device, so the
    // renderer judges the link's target, not the link itself.
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (file ("null-link.png"), false));

    // Each expected text is a substring of stderr that starts after the path's opening quote, so
    // it matches whatever folder prefix is printed. --force is passed where the refusal must hold
    // even with it: a folder, a pipe, a device and the input file itself.
    const struct { juce::StringArray args; const char* expected; } cases[] {
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "taken.png" }, "taken.png\" already exists (use --force to replace it)" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "folder.png", "--force" }, "folder.png\" is a folder" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "fifo.png", "--force" }, "fifo.png\" is a named pipe, not a regular file" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "null-link.png", "--force" }, "null-link.png\" is a character device" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "missing/p.png" }, "the folder of the --plot picture" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "in.wav", "--force" }, "the --plot picture \"" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "out.wav" }, "the output and the --plot picture are the same file" },
        { { "in.wav", "out.wav", "--width", "0.5", "--plot", "s.state", "--save-state", "s.state" }, "the --save-state file and the --plot picture are the same file" },
    };

    // Taken after the obstacles exist, so any file a refused run adds or removes, hidden
    // temporaries included, shows as a difference.
    const auto before = listFolder();

    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args, folder);
        const auto commandLine = c.args.joinIntoString (" ");
        // The command line is streamed into every failure so that the failing case can be told
        // apart from the others.
        EXPECT_EQ (run.exitCode, 1) << commandLine;
        EXPECT_TRUE (run.err.contains (c.expected)) << commandLine << " said: " << run.err;
        // Checked after every case, not once at the end, so a stray file is pinned to the run that
        // made it.
        EXPECT_EQ (listFolder(), before) << commandLine << ": nothing may be written";
    }

    // The refusal without --force must leave the old contents untouched, not merely keep the name.
    EXPECT_EQ (file ("taken.png").loadFileAsString(), "an older picture");

    // With --force, an existing picture is replaced.
    const auto forced = runRenderer ({ "in.wav", "out.wav", "--width", "0.5", "--plot", "taken.png", "--force" }, folder);
    EXPECT_EQ (forced.exitCode, 0) << forced.err;
    // isPlot on the same path shows that the text file was replaced by a full picture.
    EXPECT_TRUE (isPlot (file ("taken.png")));
}

TEST_F (RenderPlotFiles, PictureThatCannotBeWrittenCostsNoAudio)
{
    const auto input = writeInput ("in.wav", 48000);
    ASSERT_TRUE (file ("pictures").createDirectory());

    // A folder the renderer may not write in. Root may write anywhere, so as root the renderer
    // runs as nobody; it gets its own copy of the program, as the build folder may be closed to others.
    const auto asRoot = ::geteuid() == 0;
    const auto program = file ("quellmar-render");
    ASSERT_TRUE (juce::File (QUELLMAR_RENDER_BINARY).copyFileTo (program));
    ASSERT_EQ (::chmod (program.getFullPathName().toRawUTF8(), 0755), 0);
    // 0777 lets the unprivileged user write out.wav in the test folder; 0555 keeps read and search
    // on pictures but removes write for everyone, so only root could create p.png there.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_EQ (::chmod (file ("pictures").getFullPathName().toRawUTF8(), 0555), 0);

    // setpriv is added only when running as root, dropping to the given ids with no supplementary
    // groups. Otherwise the current user already lacks write permission. --json makes stdout
    // parseable for the plot check below.
    const auto run = runShell ((asRoot ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") + shellQuote (program.getFullPathName())
                                   + " in.wav out.wav --width 0.5 --plot pictures/p.png --json",
                               folder);

    EXPECT_EQ (run.exitCode, 1) << run.err;
    // The message holds the picture's full path, so the renderer resolves the relative
    // pictures/p.png against its working folder before reporting it.
    EXPECT_TRUE (run.err.contains ("the picture \"" + file ("pictures/p.png").getFullPathName() + "\"")) << run.err;
    EXPECT_TRUE (run.err.contains ("Permission denied")) << run.err;
    // Exit status 1 together with this sentence means the failure came after the audio was
    // finished, not in a check before the work.
    EXPECT_TRUE (run.err.contains ("the audio was written")) << run.err;

    // The audio is there, complete, and the report says no picture was written.
    EXPECT_TRUE (bitIdentical (processInProcess (input, 0.5f, true, 512), readAudio (file ("out.wav")).signal));
    // isVoid holds both when the key is absent and when it is null in the report.
    EXPECT_TRUE (juce::JSON::parse (run.out)["plot"].isVoid()) << run.out;
    EXPECT_EQ (file ("pictures").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The sorted listing holds the four known entries and nothing else, so no partial picture or
    // temporary was left beside them.
    EXPECT_EQ (listFolder(), juce::StringArray ({ "in.wav", "out.wav", "pictures", "quellmar-render" }));
}

TEST_F (RenderPlotFiles, StandardOutputJsonAndNoDisplay)
{
    const auto input = writeInput ("in.wav", 9600);
    // Computed once in process; every command line below must match it bit for bit, whichever way
    // the audio leaves the renderer.
    const auto expected = processInProcess (input, 0.4f, true, 512);

    // The picture goes to its file whatever the audio goes to; no display is needed to draw it.
    const struct { const char* commandLine; const char* audio; bool reportOnErr; } cases[] {
        { "in.wav - --width 0.4 --plot p.png --json > piped.wav", "piped.wav", true },
        { "in.wav out.wav --width 0.4 --plot p.png --json", "out.wav", false },
        { "env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY " QUELLMAR_RENDER_BINARY " in.wav out.wav --width 0.4 --plot p.png --json --force", "out.wav", false },
    };

    for (const auto& c : cases)
    {
        const juce::String commandLine (c.commandLine);
        // The env case already names the binary, unquoted, so the quoted renderer path is prefixed
        // only to the others.
        const auto run = runShell (commandLine.startsWith ("env") ? commandLine : renderer() + " " + commandLine, folder);
        ASSERT_EQ (run.exitCode, 0) << c.commandLine << ": " << run.err;

        // The report is the last line; warnings may come before it.
        const auto report = juce::JSON::parse (juce::StringArray::fromLines ((c.reportOnErr ? run.err : run.out).trim()).strings.getLast());
        // The report gives the picture path as it was given on the command line, relative to the
        // folder.
        EXPECT_EQ (report["plot"].toString(), "p.png") << c.commandLine;
        EXPECT_TRUE (isPlot (file ("p.png"))) << c.commandLine;
        EXPECT_TRUE (bitIdentical (expected, readAudio (file (c.audio)).signal)) << c.commandLine;

        // Both outputs are removed so the next case, run without --force, does not meet an
        // existing file.
        file ("p.png").deleteFile();
        file (c.audio).deleteFile();
    }

    // The text report names the picture too.
    const auto text = runRenderer ({ "in.wav", "out.wav", "--width", "0.4", "--plot", "p.png" }, folder);
    // The newlines on both sides make the match a whole line rather than part of another line.
    EXPECT_TRUE (text.out.contains ("\npicture p.png\n")) << text.out;
}

TEST_F (RenderPlotFiles, BatchDrawsOnePicturePerInputIntoTheFolderGiven)
{
    writeInput ("a.wav", 9600);
    writeInput ("b.wav", 4800);
    // A FLAC input shows that pictures are named after the input's base name whatever its format.
    writeAudio (file ("c.flac"), makeTestSignal (7200), Format::flac, 24);
    ASSERT_TRUE (file ("out").createDirectory());
    ASSERT_TRUE (file ("pictures").createDirectory());

    const auto run = runRenderer ({ "a.wav", "b.wav", "c.flac", "--out-dir", "out", "--plot", "pictures", "--width", "0.3", "--json" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // One JSON report line per input on stdout, in the order the inputs were given.
    const auto lines = juce::StringArray::fromLines (run.out.trimEnd());
    ASSERT_EQ (lines.size(), 3) << run.out;

    for (const auto& [line, name] : { std::pair { lines[0], "a" }, std::pair { lines[1], "b" }, std::pair { lines[2], "c" } })
    {
        // The reported path joins the --plot folder with the input's base name and a .png
        // extension, for example c.flac gives pictures/c.png.
        EXPECT_EQ (juce::JSON::parse (line)["plot"].toString(), juce::String ("pictures/") + name + ".png");
        EXPECT_TRUE (isPlot (file ("pictures").getChildFile (juce::String (name) + ".png"))) << name;
    }

    // The folder is checked before any work; inputs of one name would draw over each other.
    writeAudio (file ("a.flac"), makeTestSignal (4800), Format::flac, 24);
    // A fresh out-dir, so the audio written by the first run cannot collide with these runs.
    ASSERT_TRUE (file ("again").createDirectory());

    // The first case passes an existing file where a folder is needed, the second a folder that
    // does not exist, and the third two inputs whose names differ only in extension.
    const struct { juce::StringArray args; int status; const char* expected; } cases[] {
        { { "a.wav", "--out-dir", "again", "--plot", "a.wav", "--width", "0" }, 1, "--plot names the folder the pictures go to; " },
        { { "a.wav", "--out-dir", "again", "--plot", "nowhere", "--width", "0" }, 1, "nowhere\" does not exist" },
        { { "a.wav", "a.flac", "--out-dir", "again", "--format", "same", "--plot", "again", "--width", "0" }, 1,
          "\"a.flac\" would draw \"again/a.png\", as \"a.wav\" does" },
    };

    for (const auto& c : cases)
    {
        const auto failed = runRenderer (c.args, folder);
        EXPECT_EQ (failed.exitCode, c.status) << c.args.joinIntoString (" ");
        EXPECT_TRUE (failed.err.contains (c.expected)) << c.args.joinIntoString (" ") << " said: " << failed.err;
    }

    // The first two stop before any work; the third renders a.wav alone.
    EXPECT_EQ (file ("again").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
    // The two entries are a.wav's audio and a.png, both in again because --out-dir and --plot name
    // the same folder; no output from a.flac is among them.
    EXPECT_TRUE (isPlot (file ("again/a.png")));
}
