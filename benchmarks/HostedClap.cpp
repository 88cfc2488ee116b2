/*
 * Wraps a CLAP loaded by the tests' CLAP host as a framework plug-in instance. Each library file
 * is loaded once and kept in a static map. create builds an Instance on that library, and the
 * Instance lists the plug-in's parameters as ClapParameter objects owned by the framework base.
 * Setting a parameter only stores its normalised value and marks it pending. The next processBlock
 * turns every pending value into a CLAP parameter event at frame 0 and processes the buffer in
 * place.
 */
#include "HostedClap.h"

#include "ClapHost.h"

#include <map>

namespace HostedClap
{
namespace
{
    /** One parameter of the hosted plug-in; a change is sent with the next block. */
    class ClapParameter final : public juce::AudioPluginInstance::HostedParameter
    {
    public:
        // Starts at the plug-in's default, normalised into 0..1.
        explicit ClapParameter (const clap_param_info_t& i) : info (i), value (normalise (i.default_value)) {}

        juce::String getParameterID() const override    { return juce::String (info.id); }
        float getValue() const override                 { return value; }
        // Only stores the value and marks it pending; nothing reaches the plug-in until
        // processBlock. Both members are atomics, so the message thread can set a value while the
        // audio thread reads it.
        void setValue (float v) override                { value = v; pending = true; }
        float getDefaultValue() const override          { return normalise (info.default_value); }
        juce::String getName (int maxLength) const override  { return juce::String (info.name).substring (0, maxLength); }
        juce::String getLabel() const override          { return {}; }
        float getValueForText (const juce::String& text) const override  { return text.getFloatValue(); }

        // Maps back into the plug-in's range: with min -1, max 1 and value 0.25 the event carries
        // -0.5.
        double plain() const  { return info.min_value + (double) value * (info.max_value - info.min_value); }

        const clap_param_info_t info;
        std::atomic<bool> pending { false };

    private:
        float normalise (double plainValue) const
        {
            // Divides by the width of the range: a parameter with min 0, max 2 and default 1
            // starts at 0.5.
            return (float) ((plainValue - info.min_value) / (info.max_value - info.min_value));
        }

        std::atomic<float> value;
    };

    class Instance final : public juce::AudioPluginInstance
    {
    public:
        Instance (ClapLibrary& library, double sampleRate, int blockSize)
            : AudioPluginInstance (BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
              hosted (library, quellmarClapId)
        {
            if (! hosted.isValid())
                return;

            // A parameter whose info cannot be read is left out, so clapParameters can hold fewer
            // entries than the plug-in's count.
            for (uint32_t i = 0, n = hosted.params->count (hosted.plugin); i < n; ++i)
            {
                clap_param_info_t info {};

                if (hosted.params->get_info (hosted.plugin, i, &info))
                {
                    auto parameter = std::make_unique<ClapParameter> (info);
                    // A raw pointer is kept for processBlock, while ownership passes to the base
                    // through addHostedParameter.
                    clapParameters.push_back (parameter.get());
                    addHostedParameter (std::move (parameter));
                }
            }

            setRateAndBufferSizeDetails (sampleRate, blockSize);
        }

        bool isValid() const  { return hosted.isValid(); }

        const juce::String getName() const override  { return "Quellmar (CLAP)"; }

        void fillInPluginDescription (juce::PluginDescription& d) const override
        {
            d.name = getName();
            d.pluginFormatName = "CLAP";
            d.numInputChannels = d.numOutputChannels = 2;
        }

        void prepareToPlay (double sampleRate, int blockSize) override
        {
            // Deactivating first lets a repeated call activate again with the new rate and block
            // size.
            hosted.deactivate();
            hosted.activate (sampleRate, (uint32_t) blockSize);
        }

        void releaseResources() override  { hosted.deactivate(); }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            events.clear();

            // exchange clears each flag as it reads it, so each change is sent once.
            for (auto* p : clapParameters)
                if (p->pending.exchange (false))
                    events.addParamValue (0, p->info.id, p->plain());

            // The read and write pointers name the same arrays, so the plug-in works in place.
            hosted.process (buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(),
                            (uint32_t) buffer.getNumSamples(), events.input());
        }

        double getTailLengthSeconds() const override  { return 0.0; }
        bool acceptsMidi() const override  { return false; }
        bool producesMidi() const override  { return false; }
        juce::AudioProcessorEditor* createEditor() override  { return nullptr; }
        bool hasEditor() const override  { return false; }
        int getNumPrograms() override  { return 1; }
        int getCurrentProgram() override  { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override  { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        ClapHostedPlugin hosted;
        std::vector<ClapParameter*> clapParameters;
        ClapEventList events;
    };

    /** Loaded once per file, as a host keeps a plug-in library open. */
    ClapLibrary* libraryFor (const juce::String& file)
    {
        static std::map<juce::String, std::unique_ptr<ClapLibrary>> libraries;
        auto& slot = libraries[file];

        // A file that failed to load keeps its entry, so later calls return null without trying to
        // load it again.
        if (slot == nullptr)
            slot = std::make_unique<ClapLibrary> (file.toStdString());

        return slot->isLoaded() ? slot.get() : nullptr;
    }
}

std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& file, double sampleRate, int blockSize)
{
    auto* library = libraryFor (file);

    if (library == nullptr)
        return nullptr;

    auto instance = std::make_unique<Instance> (*library, sampleRate, blockSize);
    // An instance whose plug-in could not be created is discarded, and null is returned.
    return instance->isValid() ? std::move (instance) : nullptr;
}
}
