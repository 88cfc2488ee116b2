#include "ClapPlugin.h"

#include "ClapEntryPoints.h"

#include <cstring>

ClapPlugin::ClapPlugin (const clap_host_t* h, const clap_plugin_descriptor_t* descriptor)
    : host (h)
{
    plugin = ClapEntryPoints::makePlugin (descriptor, this);
}

ClapPlugin::~ClapPlugin()
{
    // The GUI and the host's timer and callbacks go before what they reach.
    destroyGui();
    audio.reset();
}

bool ClapPlugin::init()
{
    // Get host features
    hostParams = static_cast<const clap_host_params_t*> (host->get_extension (host, CLAP_EXT_PARAMS));
    hostTimers = static_cast<const clap_host_timer_support_t*> (host->get_extension (host, CLAP_EXT_TIMER_SUPPORT));
    hostGui = static_cast<const clap_host_gui_t*> (host->get_extension (host, CLAP_EXT_GUI));

    audio = std::make_unique<AudioSide>();
    return true;
}

//==============================================================================
bool ClapPlugin::activate (double sampleRate, uint32_t maxFrames)
{
    if (! (sampleRate > 0.0) || maxFrames == 0)
        return false;

    activeSampleRate = sampleRate;
    activeMaxFrames = maxFrames;
    // All set-up happens here: the first block after it allocates nothing and takes no lock.
    audio->processor.activate (sampleRate, (int) maxFrames);
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    audio->processor.deactivate();
    active = false;
}

void ClapPlugin::reset() noexcept
{
    // Back to the steady start of a fresh activation: no ramp in progress, empty filters.
    if (active)
        audio->processor.activate (activeSampleRate, (int) activeMaxFrames);
}

void ClapPlugin::processRange (const float* const* in, float* const* out, uint32_t start, uint32_t numFrames) noexcept
{
    if (audio->parameters.isBypassed())
        audio->processor.processBypassed (in[0] + start, in[1] + start, out[0] + start, out[1] + start, numFrames);
    else
        audio->processor.process (in[0] + start, in[1] + start, out[0] + start, out[1] + start, numFrames);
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
    auto& parameters = audio->parameters;

    if (p.out_events != nullptr)
        parameters.sendEventsToHost (*p.out_events);

    const auto* events = p.in_events;
    const auto numEvents = events != nullptr ? events->size (events) : 0u;
    uint32_t next = 0;
    bool hostValuesChanged = false;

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

            hostValuesChanged |= parameters.applyEvent (*event);
            ++next;
        }

        processRange (in, out, start, end - start);
        start = end;
    }

    // Events stamped beyond the block still count, for the next one.
    while (next < numEvents)
        hostValuesChanged |= parameters.applyEvent (*events->get (events, next++));

    if (hostValuesChanged && guiOpen.load (std::memory_order_acquire))
        requestMainThreadCallback();

    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    auto& parameters = audio->parameters;
    bool hostValuesChanged = false;

    if (in != nullptr)
        for (uint32_t i = 0, n = in->size (in); i < n; ++i)
            hostValuesChanged |= parameters.applyEvent (*in->get (in, i));

    if (out != nullptr)
        parameters.sendEventsToHost (*out);

    if (hostValuesChanged && guiOpen.load (std::memory_order_acquire))
        requestMainThreadCallback();
}

void ClapPlugin::requestMainThreadCallback() noexcept
{
    if (! callbackRequested.exchange (true, std::memory_order_acq_rel))
        host->request_callback (host);
}

void ClapPlugin::onMainThread()
{
    // Cleared before the values are read: a change after the read asks again.
    callbackRequested.store (false, std::memory_order_release);

    if (gui != nullptr)
        gui->followHostValues (hostValues());
}

ClapGui::Values ClapPlugin::hostValues() const noexcept
{
    return { audio->processor.getParameter (ParameterRules::width),
             audio->processor.getParameter (ParameterRules::enabled) };
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    juce::MemoryBlock blob;
    audio->processor.getState (blob);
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

    const auto accepted = audio->processor.setState (blob.getData(), blob.getSize());

    if (! accepted)
        return false;

    if (gui != nullptr)
        gui->followHostValues (hostValues());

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

    auto made = std::make_unique<ClapGui> (hostValues(), [this] (const ClapGui::Change& change) { editorChanged (change); });

    if (! made->isValid() || ! hostTimers->register_timer (host, 16, &guiTimer))
        return false;

    gui = std::move (made);
    guiOpen.store (true, std::memory_order_release);
    return true;
}

void ClapPlugin::destroyGui()
{
    if (gui == nullptr)
        return;

    guiOpen.store (false, std::memory_order_release);

    if (guiTimer != CLAP_INVALID_ID && hostTimers != nullptr)
        hostTimers->unregister_timer (host, guiTimer);

    guiTimer = CLAP_INVALID_ID;
    gui.reset();
}

bool ClapPlugin::setGuiScale (double scale)
{
    if (gui == nullptr || ! gui->setScale (scale))
        return false;

    // Once embedded, the host's window must follow: it is the host that sizes it.
    if (gui->isEmbedded() && hostGui != nullptr && hostGui->request_resize != nullptr)
    {
        uint32_t width = 0, height = 0;
        gui->getSize (width, height);
        hostGui->request_resize (host, width, height);
    }

    return true;
}

void ClapPlugin::onTimer (clap_id timer)
{
    if (gui != nullptr && timer == guiTimer)
        gui->idle();
}

void ClapPlugin::editorChanged (const ClapGui::Change& change)
{
    const auto type = change.kind == ClapGui::Change::value          ? (uint16_t) CLAP_EVENT_PARAM_VALUE
                    : change.kind == ClapGui::Change::gestureBegin   ? (uint16_t) CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                     : (uint16_t) CLAP_EVENT_PARAM_GESTURE_END;

    if (audio->parameters.fromEditor (type, change.parameter, change.plainValue)
        && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}
