#pragma once

#include "Core/HeadlessProcessor.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <array>
#include <atomic>

/** The processor's parameters as the host's CLAP parameters, plus the host's own bypass.

    Host values arrive as events on the audio thread (or in `flush`) and are applied through the
    parameter's rules, so they get its range and its 0.01 (or on/off) grid. Changes the editor makes
    go the other way: they are applied at once and queued here without allocation, then handed to
    the host as gesture-begin, value and gesture-end events at the next `process` or `flush`.
*/
class ClapParameters final
{
public:
    enum Id : clap_id
    {
        widthId = 0,
        enabledId = 1,
        bypassId = 2
    };

    static constexpr uint32_t numParameters = 3;

    explicit ClapParameters (HeadlessProcessor& audio);

    // Main thread
    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t size) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    /** The editor began or ended a gesture, or set a value: applied, then queued for the host.
        False when the queue was full and the host will not hear of it until its next rescan. */
    bool fromEditor (uint16_t eventType, ParameterRules::Parameter parameter, float plainValue);

    // Audio thread (or main thread while inactive, in `flush`)
    /** Applies one input event if it is a parameter value for us; true if it was one. */
    bool applyEvent (const clap_event_header_t& event) noexcept;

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
    static ParameterRules::Parameter audioParameter (clap_id id) noexcept;

    HeadlessProcessor& audio;
    std::atomic<bool> bypassed { false };

    // Written on the main thread, read by whichever thread the host flushes or processes on.
    static constexpr int queueSize = 512;
    juce::AbstractFifo fifo { queueSize };
    std::array<QueuedEvent, queueSize> queued {};
};
