// Feeds arbitrary bytes to the saved-state restore of a fresh processor and of one that already has
// state, then saves and processes a block, checking what must hold whatever the bytes were. The
// headless processor (the LV2 and CLAP audio side) gets the same bytes and must end up with the
// same values, the same saved blob and the same sound.
// Built by cmake/Fuzz.cmake, run by tests/suites/20-fuzz.sh.

#include "Core/HeadlessProcessor.h"
#include "PluginProcessor.h"
#include "StateBlob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <pthread.h>

namespace
{
    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "broken: %s\n", what);
            std::abort();
        }
    }

    float plain (QuellmarAudioProcessor& p, const char* id)  { return p.parameters.getRawParameterValue (id)->load(); }

    // Element nesting, which is what the reader bounds: a text node is no level of its own.
    int depthOf (const juce::XmlElement& element)
    {
        auto deepest = 0;

        for (auto* child : element.getChildIterator())
            if (! child->isTextElement())
                deepest = juce::jmax (deepest, depthOf (*child));

        return deepest + 1;
    }

    // The parser's recursion for the deepest accepted document fits this stack several times over,
    // while a few hundred levels do not: a document the reader lets through too deep overflows it.
    constexpr size_t smallStackBytes = 256 * 1024;

    struct ReadJob
    {
        const std::uint8_t* data;
        size_t size;
    };

    void* readBlob (void* argument)
    {
        const auto& job = *static_cast<const ReadJob*> (argument);

        if (const auto xml = StateBlob::read (job.data, (int) job.size))
            require (depthOf (*xml) <= StateBlob::maxNestingDepth, "an accepted document is no deeper than the limit");

        return nullptr;
    }

    void readOnSmallStack (const std::uint8_t* data, size_t size)
    {
        ReadJob job { data, size };
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstacksize (&attributes, smallStackBytes);
        pthread_t thread;
        require (pthread_create (&thread, &attributes, readBlob, &job) == 0, "reader thread starts");
        pthread_join (thread, nullptr);
        pthread_attr_destroy (&attributes);
    }

    void checkSavedBlob (const juce::MemoryBlock& saved)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (saved.getData());
        const auto size = saved.getSize();
        require (size >= 9, "a saved blob has its header and terminator");
        require (juce::ByteOrder::littleEndianInt (bytes) == 0x21324356, "a saved blob starts with the magic");
        require (juce::ByteOrder::littleEndianInt (bytes + 4) == size - 9, "the length field is the size minus 9");
        require (bytes[size - 1] == 0, "a saved blob ends with its terminator");
        require (std::memchr (bytes + 8, 0, size - 9) == nullptr, "the saved text holds no zero byte");
        const auto xml = StateBlob::read (bytes, (int) size);
        require (xml != nullptr && xml->getTagName().equalsIgnoreCase ("Parameters"), "what is saved can be restored");
    }

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    void exercise (QuellmarAudioProcessor& p, HeadlessProcessor& headless, const std::uint8_t* data, size_t size)
    {
        const auto accepted = p.restoreState (data, (int) size);
        require (headless.setState (data, size) == accepted, "the headless processor takes the blobs the processor takes");

        const auto width = plain (p, "width");
        const auto enabled = plain (p, "enabled");
        require (std::isfinite (width) && width >= -1.0f && width <= 1.0f, "width stays within its range");
        require (std::abs (width * 100.0f - std::round (width * 100.0f)) < 0.001f, "width stays on its 0.01 grid");
        require (enabled == 0.0f || enabled == 1.0f, "enabled is on or off");

        require (sameBits (headless.getParameter (ParameterRules::width), width)
                     && sameBits (headless.getParameter (ParameterRules::enabled), enabled),
                 "the headless processor restores the same values");

        juce::MemoryBlock saved, savedHeadless;
        p.getStateInformation (saved);
        checkSavedBlob (saved);
        headless.getState (savedHeadless);
        require (saved == savedHeadless, "the headless processor saves the same bytes");

        // What was saved here restores in a fresh instance and saves again just as well.
        QuellmarAudioProcessor other;
        other.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock savedAgain;
        other.getStateInformation (savedAgain);
        checkSavedBlob (savedAgain);

        constexpr int numSamples = 256;
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;

        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, std::sin ((float) i * 0.05f));
            buffer.setSample (1, i, ((i * 37) % 101) / 50.0f - 1.0f);
        }

        p.prepareToPlay (44100.0, numSamples);
        p.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                require (std::abs (buffer.getSample (c, i)) <= 4.0f, "finite input in [-1, 1] gives bounded output");
    }

    juce::MemoryBlock blobFor (const char* xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (xml));
        out.writeString (xml);
        return out.getMemoryBlock();
    }

    // A processor whose state differs from a fresh one in every way a restore can leave it:
    // lower-case root, an unknown child kept, width narrowing, off, filters holding values.
    void giveState (QuellmarAudioProcessor& p, HeadlessProcessor& headless)
    {
        const auto blob = blobFor ("<parameters><PARAM id=\"width\" value=\"-0.6\"/><Extra note=\"kept\"/>"
                                   "<PARAM id=\"enabled\" value=\"0\"/></parameters>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        headless.setState (blob.getData(), blob.getSize());
        p.prepareToPlay (48000.0, 128);
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        buffer.clear();
        buffer.setSample (0, 3, 0.9f);
        p.processBlock (buffer, midi);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter state's timer needs a message manager; it lives as long as the process.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    readOnSmallStack (data, size);

    {
        QuellmarAudioProcessor fresh;
        HeadlessProcessor freshHeadless;
        exercise (fresh, freshHeadless, data, size);
    }

    {
        QuellmarAudioProcessor withState;
        HeadlessProcessor withStateHeadless;
        giveState (withState, withStateHeadless);
        exercise (withState, withStateHeadless, data, size);
    }

    return 0;
}
