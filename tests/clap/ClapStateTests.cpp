#include "ClapSessions.h"

#include <gtest/gtest.h>

namespace
{
std::vector<uint8_t> blobOf (QuellmarAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

void send (ClapHostedPlugin& hosted, std::initializer_list<std::pair<clap_id, double>> values)
{
    ClapEventList events;

    for (const auto& [id, value] : values)
        events.addParamValue (0, id, value);

    hosted.params->flush (hosted.plugin, events.input(), nullptr);
}

struct ClapState : ::testing::Test
{
    ClapLibrary library { builtClapFile() };
};

TEST_F (ClapState, SavesTheProcessorsBlobUnchanged)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    QuellmarAudioProcessor reference;

    // A fresh instance: the 137-byte blob.
    const auto fresh = hosted.saveState();
    EXPECT_EQ (fresh.size(), 137u);
    EXPECT_EQ (fresh, blobOf (reference));

    send (hosted, { { 0, -0.37 }, { 1, 0.0 }, { 2, 1.0 } });
    setPlain (reference, 0, -0.37);
    setPlain (reference, 1, 0.0);

    // Read back a few bytes at a time, as a host streaming to disk may; the bypass is the host's, not ours.
    EXPECT_EQ (hosted.saveState (7), blobOf (reference));
}

TEST_F (ClapState, RestoresIntoAFreshInstance)
{
    std::vector<uint8_t> saved;
    {
        ClapHostedPlugin first (library, quellmarClapId);
        ASSERT_TRUE (first.isValid());
        send (first, { { 0, 0.64 }, { 1, 0.0 } });
        saved = first.saveState();
    }

    ClapHostedPlugin second (library, quellmarClapId);
    ASSERT_TRUE (second.isValid());
    ASSERT_TRUE (second.loadState (saved, 1));     // a host that hands over one byte per read

    EXPECT_EQ (second.paramValue (0), (double) 0.64f);
    EXPECT_EQ (second.paramValue (1), 0.0);
    EXPECT_EQ (second.saveState(), saved);
    EXPECT_GE (second.rescanRequests.load(), 1);

    // The restore is the host's own doing: nothing comes back to it as a user's change.
    second.flushParams();
    EXPECT_TRUE (second.takeOutputEvents().empty());

    // With no events of the host's, the restored values are what the audio gets.
    const auto input = makeStereoNoise (4096, 3);
    ClapSession restored, reference;
    reference.changes = { { 0, 0, 0.64 }, { 0, 1, 0.0 } };
    EXPECT_TRUE (sameBits (renderThroughClap (second, restored, input), renderInProcess (reference, input)));
}

TEST_F (ClapState, UnusableBlobsChangeNothing)
{
    ClapHostedPlugin hosted (library, quellmarClapId);
    ASSERT_TRUE (hosted.isValid());
    send (hosted, { { 0, 0.5 } });
    const auto before = hosted.saveState();

    const std::vector<std::vector<uint8_t>> blobs {
        {},
        { 'V', 'C', '2', '!', 0, 0, 0, 0 },
        { 'X', 'C', '2', '!', 5, 0, 0, 0, '<', 'a', '/', '>', 0 },
    };

    for (const auto& blob : blobs)
    {
        hosted.loadState (blob);
        EXPECT_EQ (hosted.saveState(), before) << blob.size() << " bytes";
        EXPECT_EQ (hosted.paramValue (0), 0.5);
    }
}

// The host learns whether its blob was taken: false for one the plug-in ignored, which also
// leaves every value as it was; true for our own blobs, whole.
TEST_F (ClapState, LoadTellsWhetherTheBlobWasTaken)
{
    std::vector<uint8_t> saved;
    {
        ClapHostedPlugin first (library, quellmarClapId);
        ASSERT_TRUE (first.isValid());
        send (first, { { 0, -0.25 } });
        saved = first.saveState();
    }

    ASSERT_GT (saved.size(), 16u);
    auto truncated = saved;
    truncated.resize (saved.size() / 2);
    auto foreign = saved;
    foreign[0] = 'X';
    const std::string text = "<?xml version=\"1.0\"?><Other width=\"0.3\"/>";
    const std::vector<uint8_t> otherXml (text.begin(), text.end());

    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
        bool taken;
    };

    const Case cases[] {
        { "our blob", saved, true },
        { "empty", {}, false },
        { "truncated to half", truncated, false },
        { "foreign magic", foreign, false },
        { "another program's XML", otherXml, false },
        { "not XML", { 'V', 'C', '2', '!', 5, 0, 0, 0, '<', 'a', 'b', '<', 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        send (hosted, { { 0, 0.5 } });
        const auto rescansBefore = hosted.rescanRequests.load();

        EXPECT_EQ (hosted.loadState (c.blob), c.taken);
        EXPECT_NEAR (hosted.paramValue (0), c.taken ? -0.25 : 0.5, 1e-6);
        EXPECT_EQ (hosted.rescanRequests.load() > rescansBefore, c.taken) << "the host rescans only what changed";
    }
}

// A host restoring a session loads the state, then plays its automation: a parameter event after
// the load wins, from that event's frame, whether the load came before activation or between blocks.
TEST_F (ClapState, AParameterEventAfterALoadWins)
{
    std::vector<uint8_t> saved;
    {
        ClapHostedPlugin first (library, quellmarClapId);
        ASSERT_TRUE (first.isValid());
        send (first, { { 0, 0.64 }, { 1, 0.0 } });
        saved = first.saveState();
    }

    const auto input = makeStereoNoise (2048, 11);

    // Before activation: the load, then events at the first block's frame 0 and later.
    {
        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        send (hosted, { { 0, -0.3 } });
        ASSERT_TRUE (hosted.loadState (saved));

        ClapSession session;
        session.changes = { { 0, 0, -0.8 }, { 0, 1, 1.0 }, { 700, 0, 0.2 } };
        EXPECT_TRUE (sameBits (renderThroughClap (hosted, session, input), renderInProcess (session, input)));
        EXPECT_NEAR (hosted.paramValue (0), 0.2, 1e-6);
        EXPECT_EQ (hosted.paramValue (1), 1.0);
    }

    // Between blocks: play, load, and the next block's event wins over the loaded width.
    {
        ClapHostedPlugin hosted (library, quellmarClapId);
        ASSERT_TRUE (hosted.isValid());
        ASSERT_TRUE (hosted.activate (48000.0, 256));
        auto buffer = makeStereoNoise (256, 12);
        hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, nullptr);

        hosted.deactivate();
        ASSERT_TRUE (hosted.loadState (saved));
        EXPECT_EQ (hosted.paramValue (0), (double) 0.64f);
        ASSERT_TRUE (hosted.activate (48000.0, 256));

        ClapEventList events;
        events.addParamValue (0, 0, -0.45);
        hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, events.input());
        EXPECT_NEAR (hosted.paramValue (0), -0.45, 1e-6);
        hosted.deactivate();

        // And the next save carries it.
        ClapHostedPlugin reopened (library, quellmarClapId);
        ASSERT_TRUE (reopened.loadState (hosted.saveState()));
        EXPECT_NEAR (reopened.paramValue (0), -0.45, 1e-6);
        EXPECT_EQ (reopened.paramValue (1), 0.0);
    }
}
}
