/*
 * Runs the built renderer as a separate process, through a shell or posix_spawn. It is run against
 * outputs it must not replace, with '-' as standard input and output, and with signals sent
 * mid-render. Afterwards each test compares the folder listing, file types and modes with what
 * they should be, so a leftover temporary file or a replaced link shows up as a failure. run()
 * only prefixes the quoted binary path, and runShell, runRenderer and the folder helpers come from
 * RenderTestHelpers.h.
 */
#include "RenderTestHelpers.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// What the renderer may write over, and what it leaves behind when stopped.
using namespace RenderTest;

// Handed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace
{
    class RenderOutputSafety : public TempFolderTest
    {
    protected:
        // Returns a shell command line rather than running it, so callers can wrap it in pipes and
        // redirections.
        static juce::String run (const juce::String& arguments)
        {
            return shellQuote (QUELLMAR_RENDER_BINARY) + " " + arguments;
        }
    };
}

TEST_F (RenderOutputSafety, OnlyRegularFilesAreReplaced)
{
    writeInput();
    // A named pipe, then links to a character device and to that pipe, so each non-regular kind is
    // reached both directly and through a symbolic link.
    ASSERT_EQ (::mkfifo (file ("fifo.wav").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (file ("null-link.wav"), false));
    ASSERT_TRUE (file ("fifo.wav").createSymbolicLink (file ("fifo-link.wav"), false));

    // A link to standard output, as /dev/stdout is, while standard output is a pipe.
    ASSERT_TRUE (juce::File ("/proc/self/fd/1").createSymbolicLink (file ("stdout-link.wav"), false));

    // --force must not make any of these replaceable, and --save-state gets the same check even
    // without it. The stdout link names /proc/self/fd/1 literally, so it resolves to the standard
    // output of whichever process follows it: here the renderer, whose standard output the shell
    // line below makes a pipe.
    const struct { const char* commandLine; const char* expected; } cases[] {
        { "in.wav null-link.wav --width 0.5 --force", "is a character device, not a regular file; use - to write to standard output" },
        { "in.wav fifo.wav --width 0.5 --force", "is a named pipe, not a regular file" },
        { "in.wav fifo-link.wav --width 0.5 --force", "is a named pipe, not a regular file" },
        { "in.wav stdout-link.wav --width 0.5 --force", "is a named pipe, not a regular file" },
        { "in.wav o.wav --width 0.5 --save-state null-link.wav", "is a character device" },
    };

    // Taken before piped.wav exists; each case deletes piped.wav before comparing, so any other
    // new or missing entry fails.
    const auto before = listFolder();

    for (const auto& c : cases)
    {
        // Through a pipe, as `| cat > file` would; the exit status comes back on stderr.
        const auto result = runShell ("{ " + run (c.commandLine) + "; echo \"exit $?\" >&2; } | cat > piped.wav", folder);
        EXPECT_TRUE (result.err.contains ("exit 1")) << c.commandLine << " said: " << result.err;
        EXPECT_TRUE (result.err.contains (c.expected)) << c.commandLine << " said: " << result.err;
        // Size 0 shows the refusal came before any byte reached standard output.
        EXPECT_EQ (file ("piped.wav").getSize(), 0) << c.commandLine << ": nothing may go down the pipe";
        file ("piped.wav").deleteFile();
        EXPECT_EQ (listFolder(), before) << c.commandLine;
    }

    // The links must still be links and their targets must keep their kind; lstat examines the
    // fifo entry itself rather than following it.
    EXPECT_TRUE (file ("null-link.wav").isSymbolicLink());
    EXPECT_TRUE (file ("stdout-link.wav").isSymbolicLink());
    struct stat info {};
    EXPECT_TRUE (::stat ("/dev/null", &info) == 0 && S_ISCHR (info.st_mode));
    EXPECT_TRUE (::lstat (file ("fifo.wav").getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
}

TEST_F (RenderOutputSafety, DashIsTheStandardStreams)
{
    const auto input = writeInput();
    // Reference output rendered in this process at width 0.4; every route through the standard
    // streams must match it bit for bit.
    const auto expected = processInProcess (input, 0.4f, true, 512);

    // reportOnErr says where the correlation report must appear: on standard error when the audio
    // goes to standard output, and on standard output otherwise.
    const struct { const char* commandLine; const char* output; bool reportOnErr; } cases[] {
        { "in.wav - --width 0.4 | cat > piped.wav", "piped.wav", true },
        { "in.wav - --width 0.4 > redirected.wav", "redirected.wav", true },
        { "- fromstdin.wav --width 0.4 < in.wav", "fromstdin.wav", false },
        { "cat in.wav | " QUELLMAR_RENDER_BINARY " - - --width 0.4 | cat > both.wav", "both.wav", true },
    };

    for (const auto& c : cases)
    {
        // The last case already names the binary in the middle of its pipeline, so only command
        // lines not starting with cat get the binary prefixed.
        const auto commandLine = juce::String (c.commandLine).startsWith ("cat") ? juce::String (c.commandLine) : run (c.commandLine);
        const auto result = runShell (commandLine, folder);
        ASSERT_EQ (result.exitCode, 0) << c.commandLine << ": " << result.err;
        EXPECT_TRUE (bitIdentical (expected, readAudio (file (c.output)).signal)) << c.commandLine;
        EXPECT_EQ ((c.reportOnErr ? result.err : result.out).contains ("correlation"), true) << c.commandLine;
    }

    // Only the input and the four outputs remain, so no route leaves a temporary file behind.
    EXPECT_EQ (listFolder(), juce::StringArray ({ "both.wav", "fromstdin.wav", "in.wav", "piped.wav", "redirected.wav" }));
}

TEST_F (RenderOutputSafety, ForceKeepsTheModeAndLongNamesWork)
{
    writeInput();
    file ("out.wav").replaceWithText ("old");
    // A mode set by hand, so the check below can tell it was carried over to the replacement.
    ASSERT_EQ (::chmod (file ("out.wav").getFullPathName().toRawUTF8(), 0640), 0);

    auto result = runRenderer ({ "in.wav", "out.wav", "--width", "0.1", "--force" }, folder);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    struct stat info {};
    ASSERT_EQ (::stat (file ("out.wav").getFullPathName().toRawUTF8(), &info), 0);
    // & 07777 drops the file-type bits and keeps the permissions plus the setuid, setgid and
    // sticky bits.
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // The longest name the folder allows, in ASCII and in two-byte characters.
    const juce::String names[] { juce::String::repeatedString ("a", 251) + ".wav",
                                 juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + "x.wav" };

    for (const auto& name : names)
    {
        // 251 + 4 and 125 × 2 + 5 both come to 255 bytes.
        ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
        result = runRenderer ({ "in.wav", name, "--width", "0.1" }, folder);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (file (name).existsAsFile());
    }

    // in.wav, out.wav and the two long names; a fifth entry would be a leftover temporary.
    EXPECT_EQ (listFolder().size(), 4) << listFolder().joinIntoString (", ");
}

TEST_F (RenderOutputSafety, SignalsLeaveNoTemporaryFile)
{
    // One sample per block makes the render slow enough to be caught in the middle.
    writeInput ("in.wav", 48000 * 20);

    // Each signal gets a fresh child writing the same out.wav, and the listing check after each
    // one requires that nothing but in.wav remains.
    for (const auto signalNumber : { SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGQUIT })
    {
        const std::string binary = QUELLMAR_RENDER_BINARY;
        const std::string out = file ("out.wav").getFullPathName().toStdString();
        const std::string in = file ("in.wav").getFullPathName().toStdString();
        std::vector<std::string> words { binary, in, out, "--width", "0.3", "--block", "1" };
        std::vector<char*> argv;
        // data() gives the writable char* that argv needs; argv points into words, so words must
        // outlive posix_spawn.
        for (auto& w : words)
            argv.push_back (w.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // All three standard streams go to /dev/null, so nothing the child reads or prints touches
        // the test's own streams.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

        // The child starts with default signal actions, whatever this test runner inherited.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        // Every signal goes back to its default action and none is blocked. An inherited ignore or
        // block, for SIGPIPE say, would let the child survive the kill and fail the WIFSIGNALED
        // check.
        sigset_t all;
        sigfillset (&all);
        posix_spawnattr_setsigdefault (&attributes, &all);
        sigset_t none;
        sigemptyset (&none);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        pid_t child = 0;
        ASSERT_EQ (posix_spawn (&child, binary.c_str(), &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);

        // Wait for the temporary file to appear and grow: the render is under way.
        bool rendering = false;
        // Up to 1000 polls of 10 ms, about 10 s. The temporary is named with a dot, the output
        // name and '.quellmar-'; more than 100000 bytes shows that writing is well under way.
        for (int i = 0; i < 1000 && ! rendering; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            for (const auto& name : listFolder())
                rendering = rendering || (name.startsWith (".out.wav.quellmar-") && file (name).getSize() > 100000);
        }

        ASSERT_TRUE (rendering) << "signal " << signalNumber << ": no temporary file appeared";
        ::kill (child, signalNumber);

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // The child must end by the very signal sent, not by exiting, and must leave only the
        // input: no out.wav and no temporary.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "signal " << signalNumber << ", status " << status;
        EXPECT_EQ (listFolder(), juce::StringArray ("in.wav")) << "signal " << signalNumber;
    }
}
