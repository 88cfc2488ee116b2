#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <string>

/** One of the two users of the shared parameter, block and state rules, driven the same way:
    QuellmarAudioProcessor (what the VST3, the Standalone and the renderer run) or the headless
    processor (what the LV2 and CLAP audio sides run). Tests written against this run against both.
*/
class PluginUnderTest
{
public:
    /** The two users, and for the state alone, the reference they are held to: the processor's
        saving and restoring as they were before the shared rules (tests/reference). */
    enum class Kind { processor, headless, stateReference };

    static std::unique_ptr<PluginUnderTest> make (Kind kind);
    static std::string nameOf (Kind kind)
    {
        return kind == Kind::processor ? "processor" : (kind == Kind::headless ? "headless" : "stateReference");
    }

    virtual ~PluginUnderTest() = default;

    /** The plain value a parameter holds ("width" or "enabled"). */
    virtual float plain (const char* id) = 0;

    /** Sets a parameter as a host or the editor sets it. */
    virtual void set (const char* id, float plainValue) = 0;

    /** Writes the state blob into dest, replacing whatever it held. */
    virtual void saveInto (juce::MemoryBlock& dest) = 0;
    juce::MemoryBlock save()  { juce::MemoryBlock blob; saveInto (blob); return blob; }

    /** Restores a blob; whether it was taken. */
    virtual bool load (const void* data, size_t size) = 0;
    bool load (const juce::MemoryBlock& blob)  { return load (blob.getData(), blob.getSize()); }

    /** Prepares at this rate; the parameters' present values are the steady start. */
    virtual void prepare (double sampleRate) = 0;

    /** One stereo block in place (the headless one through separate buffers is checked elsewhere). */
    virtual void process (float* left, float* right, int numSamples) = 0;
    virtual void processBypassed (float* left, float* right, int numSamples) = 0;

    /** A block of any channel count as a host hands it over: the processor takes the buffer
        itself; the headless processor, stereo only, is given its first two channels, as its
        format adapters give it their first two ports. */
    virtual void processBuffer (juce::AudioBuffer<float>& buffer) = 0;

    /** Changes each parameter announced to its listeners (host, editor), counted from construction. */
    virtual std::array<int, 2> announcedChanges() const = 0;

    /** Lets the framework's parameter state run its periodic copy of changed values into its
        tree, where there is one: the processor's; the headless processor copies at saves only. */
    virtual bool letThePeriodicCopyRun() = 0;
};
