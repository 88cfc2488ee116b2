#include "HostedPlugin.h"
#include "PluginProcessor.h"
#include "Rendering.h"

#include <gtest/gtest.h>

#include <algorithm>

// Saving and restoring through the hosts: what the wrapper stores must carry our state blob
// unchanged, and a fresh instance given it must come back with the same values.
class HostedState : public ::testing::TestWithParam<PluginFormatKind>
{
};

namespace
{
    struct Values
    {
        float width;      // normalised, as a host sets it
        float enabled;
    };

    /** The plug-in's present values, as the host reads them. */
    Values valuesOf (juce::AudioProcessor& processor)
    {
        return { hostParameter (processor, QuellmarParameter::width).getValue(),
                 hostParameter (processor, QuellmarParameter::enabled).getValue() };
    }

    /** Sets the values through the host, then plays one block: LV2 delivers parameter changes
        with the audio, and a host saves a running plug-in. */
    void applyAndPlay (juce::AudioProcessor& processor, std::vector<ParameterChange> changes)
    {
        auto plan = RenderPlan::uniform (44100.0, 256, 256);
        plan.steps.front().changes = std::move (changes);
        render (processor, plan, makeNoise (256, 1));
    }

    void applyAndPlay (juce::AudioProcessor& processor, Values values)
    {
        applyAndPlay (processor, { { QuellmarParameter::width, values.width },
                                   { QuellmarParameter::enabled, values.enabled } });
    }

    /** The in-process processor given the same host values: the values it settles on and its blob. */
    std::pair<Values, juce::MemoryBlock> inProcessStateFor (Values values)
    {
        QuellmarAudioProcessor processor;
        findParameter (processor, QuellmarParameter::width)->setValueNotifyingHost (values.width);
        findParameter (processor, QuellmarParameter::enabled)->setValueNotifyingHost (values.enabled);

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return { valuesOf (processor), blob };
    }

    /** Where the wrapper keeps the plug-in's own bytes inside what the host saved: the VST3
        component state inside the host's XML, or the LV2 state chunk inside the host's Turtle. */
    juce::MemoryBlock unwrap (PluginFormatKind kind, const juce::MemoryBlock& saved)
    {
        juce::MemoryBlock inner;

        if (kind == PluginFormatKind::vst3)
        {
            if (const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
                if (const auto* component = xml->getChildByName ("IComponent"))
                    inner.fromBase64Encoding (component->getAllSubText());
        }
        else
        {
            // The blob is an atom:Chunk under "<URI>#state", which the host writes as a base64
            // literal, in long quotes broken over lines.
            const auto literal = saved.toString().fromFirstOccurrenceOf ("#state>", false, false)
                                     .fromFirstOccurrenceOf ("\"", false, false).trimCharactersAtStart ("\"")
                                     .upToFirstOccurrenceOf ("\"", false, false);
            juce::MemoryOutputStream decoded (inner, false);
            juce::Base64::convertFromBase64 (decoded, literal.removeCharacters (" \t\r\n"));
        }

        return inner;
    }

    ::testing::AssertionResult containsBytes (const juce::MemoryBlock& haystack, const juce::MemoryBlock& needle)
    {
        const auto* begin = static_cast<const char*> (haystack.getData());
        const auto* end = begin + haystack.getSize();
        const auto* first = static_cast<const char*> (needle.getData());

        if (needle.getSize() > 0 && std::search (begin, end, first, first + needle.getSize()) != end)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the " << needle.getSize() << " bytes of \"" << needle.toString()
                                             << "\" are not among the " << haystack.getSize() << " bytes of \""
                                             << haystack.toString() << "\"";
    }
}

TEST_P (HostedState, WrapperStoresOurBlobUnchanged)
{
    juce::Random random (21);
    const Values cases[] = { { 0.5f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { random.nextFloat(), 0.0f },
                             { random.nextFloat(), 1.0f }, { 0.65f, 1.0f } };

    for (const auto values : cases)
    {
        SCOPED_TRACE ("width " + juce::String (values.width) + ", enabled " + juce::String (values.enabled));
        const auto plugin = createHostedInstance (GetParam());
        ASSERT_NE (plugin, nullptr);

        applyAndPlay (*plugin, values);
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);

        EXPECT_TRUE (containsBytes (unwrap (GetParam(), saved), inProcessStateFor (values).second));
    }
}

TEST_P (HostedState, FreshInstanceRestoresSavedValues)
{
    juce::Random random (5);

    for (int trial = 0; trial < 6; ++trial)
    {
        const Values values { random.nextFloat(), random.nextBool() ? 1.0f : 0.0f };
        SCOPED_TRACE ("width " + juce::String (values.width) + ", enabled " + juce::String (values.enabled));

        const auto original = createHostedInstance (GetParam());
        const auto restored = createHostedInstance (GetParam());
        ASSERT_TRUE (original != nullptr && restored != nullptr);

        applyAndPlay (*original, values);
        juce::MemoryBlock first;
        original->getStateInformation (first);

        restored->setStateInformation (first.getData(), (int) first.getSize());
        applyAndPlay (*restored, std::vector<ParameterChange> {});

        const auto actual = valuesOf (*restored);
        const auto [expected, expectedBlob] = inProcessStateFor (values);

        if (GetParam() == PluginFormatKind::vst3)
        {
            // The plug-in snaps width to its 0.01 grid, and the VST3 host reads the values back
            // from it: those the in-process processor settles on, not the raw values it sent.
            EXPECT_EQ (actual.width, expected.width);
            EXPECT_EQ (actual.enabled, expected.enabled);
        }
        else
        {
            // An LV2 host keeps its own control port values and restores them as it sent them;
            // the plug-in's snapped values are in its blob.
            EXPECT_NEAR (actual.width, values.width, 1.0e-6f);
            EXPECT_EQ (actual.enabled, values.enabled);
            EXPECT_TRUE (containsBytes (unwrap (GetParam(), first), expectedBlob));
        }

        juce::MemoryBlock second;
        restored->getStateInformation (second);
        EXPECT_EQ (second, first) << "first save:\n" << first.toString() << "\nsecond save:\n" << second.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedState, ::testing::ValuesIn (allFormats), FormatNamer());

//==============================================================================
// The LV2 audio side (the headless processor) and the VST3 (the processor) share their state
// rules: the same history through either host saves the same bytes.
namespace
{
    struct HistoryStep
    {
        enum Kind { set, play, save, restore } kind;
        Values values {};      // for set: normalised, as the host sets them
        int savedIndex = 0;    // for restore: which earlier save of this history
    };

    /** Our blob inside what the wrapper keeps: the VST3 wrapper adds data of its own after it. */
    juce::MemoryBlock ourBlobIn (const juce::MemoryBlock& inner)
    {
        const auto* begin = static_cast<const char*> (inner.getData());
        const auto* end = begin + inner.getSize();
        const char magic[] { 'V', 'C', '2', '!' };
        const auto* found = std::search (begin, end, magic, magic + 4);

        if (end - found < 9)
            return {};

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (found + 4);
        return juce::MemoryBlock (found, juce::jmin ((size_t) (end - found), length + 9));
    }

    std::vector<juce::MemoryBlock> blobsAlong (PluginFormatKind kind, const std::vector<HistoryStep>& history)
    {
        const auto plugin = createHostedInstance (kind);
        std::vector<juce::MemoryBlock> hostSaves, blobs;

        if (plugin == nullptr)
            return blobs;

        applyAndPlay (*plugin, std::vector<ParameterChange> {});
        std::vector<ParameterChange> pending;

        for (const auto& step : history)
        {
            switch (step.kind)
            {
                // Played with the next block: each play prepares first, and the framework's LV2
                // hosting, which makes a new instance at every prepare, drops a value set before it.
                case HistoryStep::set:
                    pending = { { QuellmarParameter::width, step.values.width }, { QuellmarParameter::enabled, step.values.enabled } };
                    break;
                case HistoryStep::play:
                    applyAndPlay (*plugin, std::exchange (pending, {}));
                    break;
                case HistoryStep::save:
                {
                    juce::MemoryBlock saved;
                    plugin->getStateInformation (saved);
                    hostSaves.push_back (saved);
                    blobs.push_back (ourBlobIn (unwrap (kind, saved)));
                    break;
                }
                case HistoryStep::restore:
                {
                    const auto& saved = hostSaves[(size_t) step.savedIndex];
                    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
                    break;
                }
            }
        }

        return blobs;
    }
}

TEST (HostedStateAgreement, Lv2SavesTheVst3sBytesForTheSameHistory)
{
    using S = HistoryStep;
    const S play { S::play }, save { S::save };
    const auto set = [] (float width, float enabled) { return S { S::set, { width, enabled } }; };
    const auto restore = [] (int index) { return S { S::restore, {}, index }; };

    const struct { const char* name; std::vector<HistoryStep> history; } histories[] {
        { "fresh", { save } },
        { "set and play", { set (0.15f, 0.0f), play, save } },
        { "on-grid values", { set (0.5f, 1.0f), play, save, set (0.0f, 0.0f), play, save, set (1.0f, 1.0f), play, save } },
        { "off-grid values", { set (0.6667f, 1.0f), play, save, set (0.123456f, 0.0f), play, save } },
        { "restore an earlier save", { set (0.2f, 0.0f), play, save, set (0.9f, 1.0f), play, save, restore (0), play, save } },
        { "restore, then save at once", { set (0.35f, 1.0f), play, save, set (0.75f, 0.0f), play, restore (0), save, play, save } },
        { "restore what is already there", { set (0.85f, 1.0f), play, save, restore (0), play, save, restore (0), save } },
    };

    for (const auto& h : histories)
    {
        SCOPED_TRACE (h.name);
        const auto vst3 = blobsAlong (PluginFormatKind::vst3, h.history);
        const auto lv2 = blobsAlong (PluginFormatKind::lv2, h.history);
        ASSERT_EQ (vst3.size(), lv2.size());
        ASSERT_FALSE (vst3.empty());

        for (size_t i = 0; i < vst3.size(); ++i)
        {
            EXPECT_GT (vst3[i].getSize(), 9u) << "save " << i;
            const auto text = [] (const juce::MemoryBlock& blob)
            {
                return blob.getSize() < 9 ? juce::String ("(none)")
                                          : juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
            };
            EXPECT_EQ (lv2[i], vst3[i]) << "save " << i << "\nLV2:  " << text (lv2[i]) << "\nVST3: " << text (vst3[i]);
        }
    }
}
