#pragma once

#include "../HostBridge/ProcessorHost.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <array>
#include <atomic>

/** The processor's parameters as the host's CLAP parameters, plus the host's own bypass.

    Host values arrive as events on the audio thread and are applied through the parameter, so
    they get its range and its 0.01 (or on/off) grid; the listeners hear of them later, and those
    deferred notifications are not sent back to the host. Changes the editor makes go the other way:
    they are queued here without allocation and handed to the host as gesture-begin, value and
    gesture-end events at the next `process` or `flush`.
*/
class ClapParameters final : private juce::AudioProcessorListener
{
public:
    enum Id : clap_id
    {
        widthId = 0,
        enabledId = 1,
        bypassId = 2
    };

    static constexpr uint32_t numParameters = 3;

    explicit ClapParameters (HostBridge::ProcessorHost& bridge);
    ~ClapParameters() override;

    // Main thread
    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t size) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    /** Runs `action` (a state restore) without echoing the parameter changes it makes to the host. */
    template <typename Action>
    void withoutEcho (Action&& action)
    {
        echoToHost = false;
        action();
        echoToHost = true;
    }

    /** Called whenever the editor queued events for the host. */
    std::function<void()> onEventsForHost;

    // Audio thread (or main thread while inactive, in `flush`)
    /** Applies one input event if it is a parameter value for us; other events are ignored. */
    void applyEvent (const clap_event_header_t& event) noexcept;

    /** Hands the queued editor events to the host, in the order they happened. */
    void sendEventsToHost (const clap_output_events_t& out) noexcept;

    bool isBypassed() const noexcept  { return bypassed.load (std::memory_order_relaxed); }

private:
    struct QueuedEvent
    {
        uint16_t type;
        clap_id id;
        double value;
    };

    static bool isProcessorParameter (clap_id id) noexcept  { return id == widthId || id == enabledId; }
    static HostBridge::ProcessorHost::Parameter bridgeParameter (clap_id id) noexcept;
    juce::RangedAudioParameter* processorParameter (clap_id id) const;
    void queue (uint16_t type, clap_id id, double value);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    HostBridge::ProcessorHost& bridge;
    std::atomic<bool> bypassed { false };
    std::atomic<bool> echoToHost { true };

    // Written on the message thread, read by whichever thread the host flushes on.
    static constexpr int queueSize = 512;
    juce::AbstractFifo fifo { queueSize };
    std::array<QueuedEvent, queueSize> queued {};
};
