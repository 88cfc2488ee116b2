#include "ClapPlugin.h"

#include "ClapExtensions.h"

#include <clap/ext/gui.h>

#include <cstring>

ClapPlugin::ClapPlugin (const clap_host_t* h, const clap_plugin_descriptor_t* descriptor)
    : host (h),
      bridge (juce::AudioProcessor::wrapperType_Undefined)
{
    plugin = ClapExtensions::makePlugin (descriptor, this);
}

ClapPlugin::~ClapPlugin()
{
    destroyGui();
}

bool ClapPlugin::init()
{
    hostParams = static_cast<const clap_host_params_t*> (host->get_extension (host, CLAP_EXT_PARAMS));
    hostTimers = static_cast<const clap_host_timer_support_t*> (host->get_extension (host, CLAP_EXT_TIMER_SUPPORT));

    parameters.onEventsForHost = [this]
    {
        if (hostParams != nullptr && hostParams->request_flush != nullptr)
            hostParams->request_flush (host);
    };

    return true;
}

//==============================================================================
bool ClapPlugin::activate (double sampleRate, uint32_t maxFrames)
{
    if (! (sampleRate > 0.0) || maxFrames == 0)
        return false;

    activeSampleRate = sampleRate;
    activeMaxFrames = maxFrames;
    bridge.activate (sampleRate, (int) maxFrames);
    return true;
}

void ClapPlugin::deactivate()
{
    bridge.deactivate();
}

void ClapPlugin::reset() noexcept
{
    // Back to the steady start of a fresh activation: no ramp in progress, empty filters.
    bridge.activate (activeSampleRate, (int) activeMaxFrames);
}

void ClapPlugin::processRange (const float* const* in, float* const* out, uint32_t start, uint32_t numFrames) noexcept
{
    const auto n = (int) numFrames;

    if (parameters.isBypassed())
        bridge.processBypassed (in[0] + start, in[1] + start, out[0] + start, out[1] + start, n);
    else
        bridge.process (in[0] + start, in[1] + start, out[0] + start, out[1] + start, n);
}

clap_process_status ClapPlugin::process (const clap_process_t& p) noexcept
{
    if (p.audio_inputs_count < 1 || p.audio_outputs_count < 1
        || p.audio_inputs[0].channel_count < 2 || p.audio_outputs[0].channel_count < 2
        || p.audio_inputs[0].data32 == nullptr || p.audio_outputs[0].data32 == nullptr)
        return CLAP_PROCESS_ERROR;

    const auto numFrames = p.frames_count;
    float* const* out = p.audio_outputs[0].data32;
    const float* const* in = p.audio_inputs[0].data32;

    if (p.out_events != nullptr)
        parameters.sendEventsToHost (*p.out_events);

    const auto* events = p.in_events;
    const auto numEvents = events != nullptr ? events->size (events) : 0u;
    uint32_t next = 0;

    // The block is split at each event time, so every change lands on the frame the host gave it.
    // Events at frame 0 come before any audio: right after activation they are where the
    // processor starts steady, as a host restoring its automation means them.
    uint32_t start = 0;

    while (start < numFrames)
    {
        auto end = numFrames;

        while (next < numEvents)
        {
            const auto* event = events->get (events, next);

            if (event->time > start)
            {
                end = juce::jmin (event->time, numFrames);
                break;
            }

            parameters.applyEvent (*event);
            ++next;
        }

        processRange (in, out, start, end - start);
        start = end;
    }

    // Events stamped beyond the block still count, for the next one.
    while (next < numEvents)
        parameters.applyEvent (*events->get (events, next++));

    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (in != nullptr)
        for (uint32_t i = 0, n = in->size (in); i < n; ++i)
            parameters.applyEvent (*in->get (in, i));

    if (out != nullptr)
        parameters.sendEventsToHost (*out);
}

const void* ClapPlugin::getExtension (const char* id) const
{
    return ClapExtensions::find (id);
}

void ClapPlugin::onMainThread() {}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    const auto blob = bridge.getState();
    const auto* data = static_cast<const char*> (blob.getData());
    auto remaining = (int64_t) blob.getSize();

    while (remaining > 0)
    {
        const auto written = stream.write (&stream, data, (uint64_t) remaining);

        if (written <= 0)
            return false;

        data += written;
        remaining -= written;
    }

    return true;
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    // Our blobs are a few hundred bytes; anything past this is not one of them.
    constexpr size_t maximumSize = 16 * 1024 * 1024;
    juce::MemoryBlock blob;
    char chunk[4096];

    for (;;)
    {
        const auto read = stream.read (&stream, chunk, sizeof (chunk));

        if (read < 0)
            return false;

        if (read == 0)
            break;

        blob.append (chunk, (size_t) read);

        if (blob.getSize() > maximumSize)
            return false;
    }

    parameters.withoutEcho ([&] { bridge.setState (blob.getData(), blob.getSize()); });

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
bool ClapPlugin::isGuiApiSupported (const char* api, bool floating) const
{
    // The framework's message loop runs on the host's timer, so a host without one gets no editor.
    return ! floating && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0
           && hostTimers != nullptr && hostTimers->register_timer != nullptr;
}

bool ClapPlugin::createGui()
{
    if (gui != nullptr)
        return false;

    gui = std::make_unique<ClapEditor> (bridge.getProcessor());

    if (! gui->isValid() || ! hostTimers->register_timer (host, 16, &guiTimer))
    {
        gui.reset();
        return false;
    }

    return true;
}

void ClapPlugin::destroyGui()
{
    if (gui == nullptr)
        return;

    if (guiTimer != CLAP_INVALID_ID && hostTimers != nullptr)
        hostTimers->unregister_timer (host, guiTimer);

    guiTimer = CLAP_INVALID_ID;
    gui.reset();
}

void ClapPlugin::onTimer (clap_id timer)
{
    if (gui != nullptr && timer == guiTimer)
        gui->idle();
}
