// The deferred half of a host value: the processor has it at once, the parameter's listeners (the
// state's tree, an editor, the adapters' echo filters) hear of it later, from the message loop's
// timer or first thing in a save or a restore, and always marked as the host's own change.
#include "HostBridge/MessageLoop.h"
#include "HostBridge/ProcessorHost.h"
#include "ParameterIDs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using HostBridge::ProcessorHost;

struct Heard
{
    int index;
    float plainValue;
    bool markedAsHosts;
};

struct ListenerLog final : juce::AudioProcessorListener
{
    explicit ListenerLog (ProcessorHost& hostIn) : host (hostIn)  { host.getProcessor().addListener (this); }
    ~ListenerLog() override  { host.getProcessor().removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        const auto plain = host.parameterOf ((ProcessorHost::Parameter) index).convertFrom0to1 (newValue);
        heard.push_back ({ index, plain, host.isSendingHostChanges() });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    ProcessorHost& host;
    std::vector<Heard> heard;
};

float savedValueOf (ProcessorHost& host, const juce::ParameterID& id)
{
    const auto blob = host.getState();
    const auto tree = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()));
    return (float) tree.getChildWithProperty ("id", id.getParamID())["value"];
}
} // namespace

TEST (ProcessorHost, HostValuesReachTheProcessorAtOnceAndTheListenersFromASave)
{
    ProcessorHost host;
    ListenerLog log (host);

    host.setParameter (ProcessorHost::width, -0.37f);
    EXPECT_EQ (host.getParameter (ProcessorHost::width), -0.37f);
    EXPECT_TRUE (log.heard.empty()) << "the listeners were told on the setting thread";

    // A save right after the change carries it, and the listeners hear of it once, as the host's.
    EXPECT_EQ (savedValueOf (host, ParameterIDs::width), -0.37f);
    ASSERT_EQ (log.heard.size(), 1u);
    EXPECT_EQ (log.heard[0].index, (int) ProcessorHost::width);
    EXPECT_EQ (log.heard[0].plainValue, -0.37f);
    EXPECT_TRUE (log.heard[0].markedAsHosts);
    EXPECT_FALSE (host.isSendingHostChanges());

    // Nothing left to tell; an equal value (after the range's grid) changes nothing.
    host.sendPendingChanges();
    host.setParameter (ProcessorHost::width, -0.3701f);
    host.sendPendingChanges();
    EXPECT_EQ (log.heard.size(), 1u);
}

TEST (ProcessorHost, ARestoreWinsOverAHostValueNotYetTold)
{
    ProcessorHost host;
    host.setParameter (ProcessorHost::width, 0.5f);
    host.setParameter (ProcessorHost::enabled, 0.0f);
    const auto saved = host.getState();

    // The state still holds the saved values until it is told: restoring them must still apply.
    host.setParameter (ProcessorHost::width, -0.8f);
    host.setParameter (ProcessorHost::enabled, 1.0f);
    host.setState (saved.getData(), saved.getSize());

    EXPECT_EQ (host.getParameter (ProcessorHost::width), 0.5f);
    EXPECT_EQ (host.getParameter (ProcessorHost::enabled), 0.0f);
    EXPECT_EQ (host.getState(), saved);
}

TEST (ProcessorHost, TheMessageLoopTellsTheListenersWithoutASave)
{
    HostBridge::HostDrivenMessageLoop loop;
    ProcessorHost host;
    ListenerLog log (host);

    // From another thread, as a host's audio thread sets them.
    std::thread ([&] { host.setParameter (ProcessorHost::enabled, 0.0f); host.setParameter (ProcessorHost::width, 0.25f); }).join();
    EXPECT_TRUE (log.heard.empty());

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (log.heard.size() < 2 && std::chrono::steady_clock::now() < giveUp)
    {
        loop.dispatchPending();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    ASSERT_EQ (log.heard.size(), 2u);

    for (const auto& heard : log.heard)
    {
        EXPECT_TRUE (heard.markedAsHosts);
        EXPECT_EQ (heard.plainValue, heard.index == ProcessorHost::width ? 0.25f : 0.0f);
    }

    // The tree already holds them: a save has nothing left to tell.
    const auto heardBeforeSave = log.heard.size();
    EXPECT_EQ (savedValueOf (host, ParameterIDs::width), 0.25f);
    EXPECT_EQ (log.heard.size(), heardBeforeSave);
}
