/*
 * Answers the host's parameter queries and carries parameter changes both ways. Queries and
 * incoming events reach HeadlessProcessor through audioParameter, except bypass, which is kept
 * here as an atomic flag. Editor changes set the sound at once and are queued in a fifo.
 * sendEventsToHost later drains that fifo into the host's output events, in the order the editor
 * made them.
 */
#include "ClapParameters.h"

#include <cstring>

namespace
{
    void copyText (const juce::String& text, char* destination, uint32_t size)
    {
        // A zero-size buffer is left untouched, as there is no room even for the terminator.
        if (size == 0)
            return;

        text.copyToUTF8 (destination, size);
    }

    constexpr auto gestureBegin = (uint16_t) CLAP_EVENT_PARAM_GESTURE_BEGIN;
    constexpr auto gestureEnd = (uint16_t) CLAP_EVENT_PARAM_GESTURE_END;
    constexpr auto paramValue = (uint16_t) CLAP_EVENT_PARAM_VALUE;
}

ClapParameters::ClapParameters (HeadlessProcessor& a) : audio (a) {}

ParameterRules::Parameter ClapParameters::audioParameter (clap_id id) noexcept
{
    // Any ID other than widthId maps to enabled, so callers check isProcessorParameter first.
    return id == widthId ? ParameterRules::width : ParameterRules::enabled;
}

//==============================================================================
bool ClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= numParameters)
        return false;

    std::memset (&info, 0, sizeof (info));
    // Parameter IDs are the same numbers as their info indices.
    info.id = index;

    if (index == bypassId)
    {
        // Bypass is offered as a stepped 0-to-1 switch flagged as the host's bypass; its value is
        // held in this object's own flag, not in the processor.
        info.flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_BYPASS;
        copyText ("Bypass", info.name, sizeof (info.name));
        info.min_value = 0.0;
        info.max_value = 1.0;
        info.default_value = 0.0;
        return true;
    }

    const auto parameter = audioParameter (index);
    const auto& rules = ParameterRules::infoOf (parameter);
    // Stepped means whole numbers to a host, which only the on/off switch is; the width's
    // 0.01 grid is applied when a value arrives.
    info.flags = CLAP_PARAM_IS_AUTOMATABLE | (rules.isBoolean ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED : 0u);
    copyText (rules.name, info.name, sizeof (info.name));
    info.min_value = rules.minimum;
    info.max_value = rules.maximum;
    info.default_value = ParameterRules::defaultValues()[(size_t) parameter];
    return true;
}

bool ClapParameters::getValue (clap_id id, double& value) const
{
    if (id == bypassId)
    {
        value = isBypassed() ? 1.0 : 0.0;
        return true;
    }

    if (! isProcessorParameter (id))
        return false;

    value = audio.getParameter (audioParameter (id));
    return true;
}

bool ClapParameters::valueToText (clap_id id, double value, char* text, uint32_t size) const
{
    if (id == bypassId)
    {
        // Any value from 0.5 up reads as On.
        copyText (value >= 0.5 ? "On" : "Off", text, size);
        return true;
    }

    // Processor parameters get at most size - 1 characters, leaving room for the terminator: a
    // 16-byte buffer receives at most 15.
    if (! isProcessorParameter (id))
        return false;

    // The parameter's own text, cut to what the host's buffer holds.
    copyText (ParameterRules::textFor (audioParameter (id), (float) value, (int) juce::jmax (1u, size) - 1), text, size);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double& value) const
{
    if (text == nullptr)
        return false;

    const auto parsed = juce::String::fromUTF8 (text);

    if (id == bypassId)
    {
        const auto lower = parsed.trim().toLowerCase();
        // Case and surrounding spaces are ignored: "Yes", " TRUE " or "2" give 1, while "off",
        // "no" or "0" give 0.
        value = (lower == "on" || lower == "yes" || lower == "true" || lower.getIntValue() != 0) ? 1.0 : 0.0;
        return true;
    }

    if (! isProcessorParameter (id))
        return false;

    value = ParameterRules::valueForText (audioParameter (id), parsed);
    return true;
}

//==============================================================================
bool ClapParameters::applyEvent (const clap_event_header_t& event) noexcept
{
    // Space, type and size are checked before the header is reinterpreted, so a shorter or
    // different event is never read past its header.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return false;

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);

    // NaN and infinities are refused rather than passed into a parameter's range.
    if (! std::isfinite (change.value))
        return false;

    if (change.param_id == bypassId)
    {
        // Values from 0.5 up count as bypassed.
        bypassed.store (change.value >= 0.5, std::memory_order_relaxed);
        return true;
    }

    if (! isProcessorParameter (change.param_id))
        return false;

    // Through the parameter's own range: clamped, then snapped to its grid.
    audio.setParameter (audioParameter (change.param_id), (float) change.value);
    return true;
}

void ClapParameters::sendEventsToHost (const clap_output_events_t& out) noexcept
{
    // Most blocks have nothing to send: then the queue's read position is not even written.
    const auto numReady = fifo.getNumReady();

    if (numReady == 0)
        return;

    // Everything that is ready is read in one go.
    const auto read = fifo.read (numReady);

    const auto push = [&] (const QueuedEvent& queuedEvent)
    {
        if (queuedEvent.type == paramValue)
        {
            clap_event_param_value_t event {};
            // Flags and time are 0, which places each event at the start of the block.
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, paramValue, 0 };
            event.param_id = queuedEvent.id;
            // The -1 wildcards address the parameter as a whole, not one note, port, channel or
            // key.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = queuedEvent.value;
            out.try_push (&out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, queuedEvent.type, 0 };
            event.param_id = queuedEvent.id;
            out.try_push (&out, &event.header);
        }
    };

    // forEach visits the read slots in order, so the host sees gestures and values in the order
    // they were queued.
    read.forEach ([&] (int index) { push (queued[(size_t) index]); });
}

//==============================================================================
bool ClapParameters::fromEditor (uint16_t eventType, ParameterRules::Parameter parameter, float plainValue)
{
    // Any parameter other than width goes out under enabledId.
    const auto id = parameter == ParameterRules::width ? widthId : enabledId;

    // The sound follows the editor at once; the host hears of it at its next process or flush.
    if (eventType == paramValue)
        audio.setParameter (parameter, plainValue);

    // A full queue drops the event: the host reads the value again on its next rescan or flush.
    const auto write = fifo.write (1);
    write.forEach ([&] (int index) { queued[(size_t) index] = { eventType, (clap_id) id, (double) plainValue }; });
    // A false result means the queue was full and the event was dropped, though a value change has
    // already reached the sound.
    return write.blockSize1 + write.blockSize2 > 0;
}
