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
}
