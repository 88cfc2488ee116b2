/*
 * Tests SafeOutputFile and isSameFile. SafeOutputFile writes into a temporary file in the target's
 * own folder and touches the target only on commit. Its steps run open, then write, then
 * commit(overwrite). open and commit return an empty string on success and error text otherwise.
 * An object destroyed before commit leaves nothing behind. The tests use listFolder, which
 * includes hidden names, to check that no temporary file lingers. isSameFile must find one file
 * through different paths and links.
 */
#include "RenderTestHelpers.h"
#include "SafeOutputFile.h"

using QuellmarRender::SafeOutputFile;

namespace
{
    class RenderSafeOutput : public RenderTest::TempFolderTest {};

    // The ASSERT returns only from this helper, and the test goes on after a failed write.
    void writeText (SafeOutputFile& out, const char* text)
    {
        ASSERT_TRUE (out.write (text, std::strlen (text)));
    }
}

TEST_F (RenderSafeOutput, DestinationChangesOnlyOnCommit)
{
    file ("out.txt").replaceWithText ("old");

    {
        SafeOutputFile out (file ("out.txt"));
        ASSERT_TRUE (out.open().isEmpty());
        writeText (out, "new");

        EXPECT_EQ (file ("out.txt").loadFileAsString(), "old") << "written before commit";
        // The temporary must share the target's folder, because a rename within one file system is
        // what keeps the replacement atomic.
        EXPECT_EQ (out.getTemporary().parent_path(), out.getTarget().parent_path()) << "a rename across folders is not atomic";
        // The folder holds the old target and the temporary, and nothing else.
        EXPECT_EQ (listFolder().size(), 2);

        // commit(true) may replace the existing "old" file.
        EXPECT_TRUE (out.commit (true).isEmpty());
    }

    EXPECT_EQ (file ("out.txt").loadFileAsString(), "new");
    // After commit the temporary is gone, having become out.txt.
    EXPECT_EQ (listFolder(), juce::StringArray ("out.txt"));
}

TEST_F (RenderSafeOutput, AbandonedWriteLeavesNothingBehind)
{
    {
        SafeOutputFile out (file ("out.txt"));
        ASSERT_TRUE (out.open().isEmpty());
        // The scope ends without a commit, so the destructor must remove the half-written
        // temporary.
        writeText (out, "half");
    }

    EXPECT_TRUE (listFolder().isEmpty()) << listFolder().joinIntoString (", ");
}

TEST_F (RenderSafeOutput, RefusesADestinationThatAppearedUnlessOverwriting)
{
    SafeOutputFile out (file ("out.txt"));
    ASSERT_TRUE (out.open().isEmpty());
    writeText (out, "mine");
    // Another writer creates the target after open, so commit must check again at commit time and
    // not rely on what open saw.
    file ("out.txt").replaceWithText ("someone else's");

    // With overwriting off, the commit is refused, the other file is kept, and the temporary is
    // still removed.
    const auto error = out.commit (false);
    EXPECT_TRUE (error.contains ("already exists")) << error;
    EXPECT_EQ (file ("out.txt").loadFileAsString(), "someone else's");
    EXPECT_EQ (listFolder(), juce::StringArray ("out.txt")) << "the temporary file was left behind";
}

TEST_F (RenderSafeOutput, WritesThroughASymbolicLink)
{
    file ("real.txt").replaceWithText ("old");
    // This makes link.txt a symbolic link to real.txt and refuses to replace an existing link.
    ASSERT_TRUE (file ("real.txt").createSymbolicLink (file ("link.txt"), false));

    SafeOutputFile out (file ("link.txt"));
    ASSERT_TRUE (out.open().isEmpty());
    writeText (out, "new");
    ASSERT_TRUE (out.commit (true).isEmpty());

    // The link stays a link and the new content lands in the file it points to.
    EXPECT_TRUE (file ("link.txt").isSymbolicLink()) << "the link was replaced by a file";
    EXPECT_EQ (file ("real.txt").loadFileAsString(), "new");
}

TEST_F (RenderSafeOutput, MissingFolderIsAnError)
{
    SafeOutputFile out (file ("no/such/folder/out.txt"));
    EXPECT_TRUE (out.open().contains ("does not exist"));
}

TEST_F (RenderSafeOutput, SameFileSeesThroughLinksAndSpellings)
{
    file ("a.wav").replaceWithText ("x");
    file ("b.wav").replaceWithText ("x");
    ASSERT_TRUE (file ("a.wav").createSymbolicLink (file ("sym.wav"), false));
    // POSIX link makes a second name for the same file, which must count as the same file even
    // without any symbolic link.
    ASSERT_EQ (::link (file ("a.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (file ("sub").createDirectory());

    // Spellings that reach a.wav must match. Another real file, and a path that does not exist,
    // must not match.
    const struct { juce::File other; bool same; const char* name; } cases[] {
        { file ("a.wav"), true, "same path" },
        { file ("sub").getChildFile ("../a.wav"), true, "path through .." },
        { file ("sym.wav"), true, "symbolic link" },
        { file ("hard.wav"), true, "hard link" },
        { file ("b.wav"), false, "another file" },
        { file ("missing.wav"), false, "a file that does not exist" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QuellmarRender::isSameFile (file ("a.wav"), c.other), c.same) << c.name;
}
