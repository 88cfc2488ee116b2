// Random histories of parameter changes, saves and restores, driven into the processor, the
// headless processor and the reference (the processor's saving and restoring before the shared
// state rules): every save gives the same bytes and every step leaves the same values.
#include "helpers/PluginUnderTest.h"
#include "helpers/StateBlobText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Kind = PluginUnderTest::Kind;
using StateBlobText::blobFor;

// Documents a host or a user might hand over, well and badly formed.
const char* const handMadeDocuments[] {
    "<Parameters><PARAM id=\"width\" value=\"0.5\"/></Parameters>",
    "<Parameters><PARAM id=\"enabled\" value=\"0\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"-0.7\"/><PARAM id=\"enabled\" value=\"1\"/></Parameters>",
    "<Parameters><PARAM id=\"enabled\" value=\"1\"/><PARAM id=\"width\" value=\"-0.70\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"0.333\"/><PARAM id=\"enabled\" value=\"0.7\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"0.2\"/></Parameters>",
    "<Parameters><PARAM id=\"width\"/><PARAM id=\"enabled\"/></Parameters>",
    "<Parameters><PARAM id=\"width\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"0.2\"/><PARAM id=\"width\" value=\"0.7\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"0.2\"/><PARAM id=\"width\" value=\"-0.3\"/><PARAM id=\"width\" value=\"0.2\"/></Parameters>",
    "<Parameters><X id=\"width\" value=\"-0.4\"/><Extra a=\"&lt;b&gt;\"/></Parameters>",
    "<parameters><PARAM id=\"width\" value=\"0.5\" colour=\"teal\"/></parameters>",
    "<Parameters><PARAM id=\"width\" value=\"nan\"/><PARAM id=\"enabled\" value=\"-nan\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"inf\"/><PARAM id=\"enabled\" value=\"wide\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"7\"/><PARAM id=\"enabled\" value=\"0.5\"/></Parameters>",
    "<Parameters><PARAM id=\"width\" value=\"0.25\" base64:blob=\"AAEC\"/>text<b>more</b></Parameters>",
    "<Parameters/>",
    "<Parameters><PARAM value=\"0.5\"/><PARAM id=\"other\" value=\"0.5\"/></Parameters>",
    "<State><PARAM id=\"width\" value=\"0.5\"/></State>",
    "<Parameters><PARAM id=\"width\" value=\"0.5\"/>",
    "not xml",
};

float randomWidth (juce::Random& random)
{
    switch (random.nextInt (6))
    {
        // nextInt (201) gives 0 to 200; subtracting 100 and multiplying by 0.01 gives -1.0 to 1.0
        // in steps of 0.01, so a draw of 37 gives -0.63.
        case 0:  return (float) (random.nextInt (201) - 100) * 0.01f;
        // nextFloat lies in [0, 1), so this gives [-1.5, 1.5), and about a third of these draws
        // lie beyond ±1.
        case 1:  return random.nextFloat() * 3.0f - 1.5f;
        case 2:  return random.nextBool() ? -0.7f : 0.33f;
        case 3:  return random.nextBool() ? std::numeric_limits<float>::infinity() : -1e30f;
        case 4:  return 0.0f;
        default: return random.nextBool() ? 0.2f : -0.70000005f;
    }
}

// Picks one of six enabled values: both ends, values on either side of one half, one half itself
// and the float just below it, to exercise how fractional values read as on or off.
float randomEnabled (juce::Random& random)
{
    const float values[] { 0.0f, 1.0f, 0.3f, 0.7f, 0.5f, 0.49999997f };
    return values[random.nextInt (6)];
}

// Shows a saved blob as its text for readable failure messages, leaving out the 8 header bytes and
// the final byte; a blob under 9 bytes cannot hold both, so only its size is shown.
juce::String describe (const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 9)
        return "(" + juce::String ((int) blob.getSize()) + " bytes)";
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// The reference first: the others are compared with it.
constexpr Kind kinds[] { Kind::stateReference, Kind::processor, Kind::headless };

// Owns one instance of each kind, made in the order of kinds, so all[i] matches kinds[i] and
// all.front() is the reference.
struct Subjects
{
    std::vector<std::unique_ptr<PluginUnderTest>> all;

    Subjects()
    {
        for (auto kind : kinds)
            all.push_back (PluginUnderTest::make (kind));
    }
};
} // namespace

TEST (StateDifferential, RandomHistoriesSaveTheSameBytesEverywhere)
{
    // The fixed seed makes every run replay the same 150 histories, so a failure can be reproduced
    // from the trail in its message.
    juce::Random random (20261213);
    int saves = 0, restores = 0;

    for (int history = 0; history < 150; ++history)
    {
        Subjects subjects;
        std::vector<juce::MemoryBlock> saved;
        juce::String trail;

        for (int step = 0; step < 30; ++step)
        {
            juce::MemoryBlock toLoad;
            bool loading = false;

            // Seven equally likely outcomes: setting width in two of them, enabled in one, a save
            // in one, restoring an earlier save in one, and restoring a hand-made document in two.
            switch (random.nextInt (7))
            {
                case 0:
                case 1:
                {
                    const auto value = randomWidth (random);
                    trail << " width=" << value;
                    for (auto& s : subjects.all)
                        s->set ("width", value);
                    break;
                }
                case 2:
                {
                    const auto value = randomEnabled (random);
                    trail << " enabled=" << value;
                    for (auto& s : subjects.all)
                        s->set ("enabled", value);
                    break;
                }
                case 3:
                {
                    trail << " save";
                    const auto expected = subjects.all.front()->save();
                    for (size_t i = 0; i < subjects.all.size(); ++i)
                    {
                        const auto blob = subjects.all[i]->save();
                        // Comparing the texts first gives a readable difference; the full byte
                        // comparison that follows also catches differences in the header or final
                        // byte, which describe leaves out.
                        ASSERT_EQ (describe (blob), describe (expected)) << PluginUnderTest::nameOf (kinds[i]) << " after" << trail;
                        ASSERT_TRUE (blob == expected) << PluginUnderTest::nameOf (kinds[i]) << " after" << trail;
                    }
                    // Only bytes that every kind agreed on are kept for later restores.
                    saved.push_back (expected);
                    ++saves;
                    break;
                }
                case 4:
                    // With no earlier save this step does nothing and loading stays false.
                    if (! saved.empty())
                    {
                        toLoad = saved[(size_t) random.nextInt ((int) saved.size())];
                        // Now and then cut short, which the rules ignore.
                        if (random.nextInt (5) == 0)
                            toLoad.setSize (toLoad.getSize() / 2);
                        // The trail records the size, so a halved blob can be told apart from a
                        // whole one.
                        trail << " restore-saved(" << (int) toLoad.getSize() << ")";
                        loading = true;
                    }
                    break;
                default:
                {
                    const auto index = random.nextInt ((int) std::size (handMadeDocuments));
                    toLoad = blobFor (handMadeDocuments[index]);
                    trail << " restore#" << index;
                    loading = true;
                    break;
                }
            }

            // What each load returns is not checked; only the values that follow and the later
            // saves are compared.
            if (loading)
            {
                ++restores;
                for (auto& s : subjects.all)
                    s->load (toLoad);
            }

            // Values are compared bit for bit with memcmp rather than with ==, so a NaN matches
            // only the same bits and -0.0 differs from 0.0.
            for (size_t i = 0; i < subjects.all.size(); ++i)
                for (auto* id : { "width", "enabled" })
                {
                    const auto a = subjects.all.front()->plain (id), b = subjects.all[i]->plain (id);
                    ASSERT_EQ (0, std::memcmp (&a, &b, sizeof (float)))
                        << PluginUnderTest::nameOf (kinds[i]) << ": " << id << " " << b << " instead of " << a << " after" << trail;
                }
        }
    }

    // The counts are recorded as test properties, showing how many saves and restores the random
    // histories reached.
    RecordProperty ("saves", saves);
    RecordProperty ("restores", restores);
}
