/*
 * Test-side CLAP host. ClapLibrary opens the plug-in file, checks and initialises its entry, and
 * fetches the plug-in factory. ClapEventList offers the plug-in a fixed list of parameter-value
 * events. ClapHostedPlugin creates one instance and answers the plug-in's extension queries:
 * params always, and timer support, thread check and GUI as its options allow. It counts the
 * plug-in's requests, collects output events into a fixed array, and wraps activation, processing,
 * state and parameter calls. AudioThreadCall marks the calling thread as an audio thread for the
 * duration of such a call. Timers fire and requested main-thread callbacks run only when a test
 * calls runDueTimers or runMainThreadCallback.
 */
#include "ClapHost.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <dlfcn.h>

ClapLibrary::ClapLibrary (const std::string& path)
{
    // RTLD_LOCAL keeps the plug-in's symbols out of the global namespace of the test process.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        loadError = dlerror();
        return;
    }

    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));

    // init runs only after the version check passes. On any failure entry is cleared, so the
    // destructor never calls deinit for an entry that was not initialised.
    if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
    {
        loadError = "no usable clap_entry";
        entry = nullptr;
        return;
    }

    factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    // Without a factory the entry stays set, so deinit still runs later.
    if (factory == nullptr)
        loadError = "no plug-in factory";
}

ClapLibrary::~ClapLibrary()
{
    if (entry != nullptr)
        entry->deinit();

    // Left loaded: the framework inside keeps process-wide singletons alive until exit, as hosts
    // that cache plug-in libraries do.
}

//==============================================================================
ClapEventList::ClapEventList()
{
    // ctx holds this so the captureless callbacks can find the list. The list must therefore stay
    // at its address while the plug-in reads it.
    inputEvents.ctx = this;
    inputEvents.size = [] (const clap_input_events_t* list) -> uint32_t
    {
        return static_cast<const ClapEventList*> (list->ctx)->count;
    };
    inputEvents.get = [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t*
    {
        const auto* self = static_cast<const ClapEventList*> (list->ctx);
        // An index at or past the count gives nullptr.
        return index < self->count ? &self->events[index].header : nullptr;
    };
}

void ClapEventList::addParamValue (uint32_t time, clap_id id, double value) noexcept
{
    // Once the list is full, further events are dropped without notice.
    if (count == capacity)
        return;

    auto& event = events[count++];
    // Zeroes the event first, then sets the header to this event type's size, the core space and
    // no flags. The -1 fields are CLAP wildcards, so the value applies to every note, port,
    // channel and key.
    event = {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
}

int threadsInProcess()
{
    // Each thread of the process has an entry under /proc/self/task. The result is -1 when the
    // directory cannot be opened.
    auto* tasks = opendir ("/proc/self/task");

    if (tasks == nullptr)
        return -1;

    int count = 0;

    while (const auto* entry = readdir (tasks))
        if (entry->d_name[0] != '.')
            ++count;

    closedir (tasks);
    return count;
}

//==============================================================================
namespace
{
    // How deep the calling thread is in audio-thread calls of the host (of any instance).
    thread_local int audioThreadCalls = 0;

    // Steady-clock milliseconds, the clock all timer deadlines are measured in.
    int64_t nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // A shared list with no events, used when a call has no events of its own.
    const clap_input_events_t emptyEvents {
        nullptr,
        [] (const clap_input_events_t*) -> uint32_t { return 0; },
        [] (const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; }
    };

    // position is the next byte to hand out. chunk caps the bytes given per read, so the plug-in
    // sees short reads.
    struct ByteReader
    {
        const std::vector<uint8_t>& data;
        size_t position;
        size_t chunk;
    };

    // chunk caps the bytes accepted per write, so the plug-in sees short writes.
    struct ByteWriter
    {
        std::vector<uint8_t>& data;
        size_t chunk;
    };
}

struct ClapHostedPlugin::AudioThreadCall
{
    // A counter instead of a flag, so nested audio-thread calls keep the mark until the outermost
    // one ends.
    AudioThreadCall() noexcept   { ++audioThreadCalls; }
    ~AudioThreadCall() noexcept  { --audioThreadCalls; }
};

ClapHostedPlugin::ClapHostedPlugin (const ClapLibrary& library, const char* pluginId, ClapHostOptions options)
    : offered (options)
{
    host.clap_version = CLAP_VERSION;
    // host_data holds this, so the object must not move once create_plugin has received the host.
    host.host_data = this;
    host.name = "Quellmar test host";
    host.vendor = "Tarnwick Audio";
    host.url = "";
    host.version = "1";
    host.get_extension = getHostExtension;
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    // Each request raises two counters: a running total for tests, and pendingCallbacks, which
    // runMainThreadCallback consumes.
    host.request_callback = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        ++self.callbackRequests;
        ++self.pendingCallbacks;
    };

    outputEvents.ctx = this;
    outputEvents.try_push = pushOutput;

    // An unloaded library leaves plugin null.
    if (! library.isLoaded())
        return;

    plugin = library.factory->create_plugin (library.factory, &host, pluginId);

    // When the options turn initialisation off, the caller must call initialise itself before
    // using any extension.
    if (plugin != nullptr && offered.initialise)
        initialise();
}

bool ClapHostedPlugin::initialise()
{
    // A failed init destroys the instance and leaves plugin null, so the destructor does nothing.
    if (! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
        return false;
    }

    // Extensions are queried only after init succeeds, and any of them may come back null.
    params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    audioPorts = static_cast<const clap_plugin_audio_ports_t*> (plugin->get_extension (plugin, CLAP_EXT_AUDIO_PORTS));
    state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    latency = static_cast<const clap_plugin_latency_t*> (plugin->get_extension (plugin, CLAP_EXT_LATENCY));
    gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    timers = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    return true;
}

ClapHostedPlugin::~ClapHostedPlugin()
{
    if (plugin == nullptr)
        return;

    // deactivate returns at once when the instance was never activated.
    deactivate();
    plugin->destroy (plugin);
}

const void* ClapHostedPlugin::getHostExtension (const clap_host_t* h, const char* id)
{
    // These tables are static and shared by all instances. Each callback finds its instance
    // through the host pointer. Rescan and flush requests are counted, and clear requests are
    // ignored.
    static const clap_host_params_t hostParams {
        [] (const clap_host_t* hh, clap_param_rescan_flags) { ++from (hh).rescanRequests; },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* hh) { ++from (hh).flushRequests; }
    };

    // is_main_thread compares against the recorded mainThread. is_audio_thread is true while an
    // AudioThreadCall is alive on the calling thread.
    static const clap_host_thread_check_t hostThreadCheck {
        [] (const clap_host_t* hh) -> bool { return std::this_thread::get_id() == from (hh).mainThread; },
        [] (const clap_host_t*) -> bool { return audioThreadCalls > 0; }
    };

    // A resize request is recorded and accepted. Show and hide requests are refused, and the
    // closed notice is ignored.
    static const clap_host_gui_t hostGui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* hh, uint32_t width, uint32_t height) -> bool
        {
            auto& self = from (hh);
            self.requestedWidth = width;
            self.requestedHeight = height;
            ++self.resizeRequests;
            return true;
        },
        [] (const clap_host_t*) -> bool { return false; },
        [] (const clap_host_t*) -> bool { return false; },
        [] (const clap_host_t*, bool) {}
    };

    // IDs come from an increasing counter, and each timer is first due one period after
    // registration. Unregistering is true only for a known ID. The lock guards the map against
    // runDueTimers.
    static const clap_host_timer_support_t hostTimers {
        [] (const clap_host_t* hh, uint32_t periodMs, clap_id* timerId) -> bool
        {
            auto& self = from (hh);
            const std::lock_guard<std::mutex> lock (self.timerLock);
            *timerId = self.nextTimerId++;
            self.registeredTimers[*timerId] = { periodMs, nowMs() + periodMs };
            return true;
        },
        [] (const clap_host_t* hh, clap_id timerId) -> bool
        {
            auto& self = from (hh);
            const std::lock_guard<std::mutex> lock (self.timerLock);
            return self.registeredTimers.erase (timerId) == 1;
        }
    };

    // Params is always offered; the other extensions only when the host's options enable them.
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &hostParams;

    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0 && from (h).offered.timers)
        return &hostTimers;

    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0 && from (h).offered.threadCheck)
        return &hostThreadCheck;

    if (std::strcmp (id, CLAP_EXT_GUI) == 0 && from (h).offered.gui)
        return &hostGui;

    return nullptr;
}

bool ClapHostedPlugin::pushOutput (const clap_output_events_t* list, const clap_event_header_t* event)
{
    auto& self = *static_cast<ClapHostedPlugin*> (list->ctx);
    const auto index = self.outputCount.load();

    // Events past the fixed capacity, or from another event space, are refused, so the plug-in's
    // push reports failure.
    if (index >= outputCapacity || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
        return false;

    // Any other event type is kept by type alone, with an invalid ID and a value of 0.
    ClapOutputEvent received { event->type, CLAP_INVALID_ID, 0.0 };

    if (event->type == CLAP_EVENT_PARAM_VALUE)
    {
        const auto* value = reinterpret_cast<const clap_event_param_value_t*> (event);
        received.paramId = value->param_id;
        received.value = value->value;
    }
    else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
        received.paramId = reinterpret_cast<const clap_event_param_gesture_t*> (event)->param_id;
    }

    self.output[index] = received;
    // The count is stored after the slot is written, so takeOutputEvents never copies a slot
    // before it is filled.
    self.outputCount.store (index + 1);
    return true;
}

bool ClapHostedPlugin::activate (double sampleRate, uint32_t maxFrames)
{
    // Allows blocks of 1 up to maxFrames frames.
    if (! plugin->activate (plugin, sampleRate, 1, maxFrames))
        return false;

    // start_processing belongs to the audio thread, so it is marked as such.
    const AudioThreadCall audio;
    active = plugin->start_processing (plugin);

    // When start_processing fails, the instance is deactivated again so it is not left half
    // started.
    if (! active)
        plugin->deactivate (plugin);

    return active;
}

void ClapHostedPlugin::deactivate()
{
    if (! active)
        return;

    {
        // The scope ends before deactivate, which is a main-thread call.
        const AudioThreadCall audio;
        plugin->stop_processing (plugin);
    }

    plugin->deactivate (plugin);
    active = false;
}

void ClapHostedPlugin::reset()
{
    const AudioThreadCall audio;
    plugin->reset (plugin);
}

clap_process_status ClapHostedPlugin::process (const float* const* in, float* const* out, uint32_t frames,
                                               const clap_input_events_t* events) noexcept
{
    clap_audio_buffer_t input {};
    // The process structure holds non-const pointers, so the const input is cast. Both buses are
    // fixed at two channels.
    input.data32 = const_cast<float**> (in);
    input.channel_count = 2;

    clap_audio_buffer_t outputBuffer {};
    outputBuffer.data32 = const_cast<float**> (out);
    outputBuffer.channel_count = 2;

    clap_process_t p {};
    // steadyTime counts frames across blocks: the first block gets 0, and after 256 frames the
    // next one gets 256.
    p.steady_time = steadyTime;
    p.frames_count = frames;
    p.audio_inputs = &input;
    p.audio_outputs = &outputBuffer;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    // A null event list is replaced by the empty one.
    p.in_events = events != nullptr ? events : &emptyEvents;
    p.out_events = &outputEvents;

    steadyTime += frames;
    const AudioThreadCall audio;
    return plugin->process (plugin, &p);
}

std::vector<uint8_t> ClapHostedPlugin::saveState (size_t chunk)
{
    std::vector<uint8_t> blob;
    ByteWriter writer { blob, chunk };
    clap_ostream_t stream { &writer, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& w = *static_cast<ByteWriter*> (s->ctx);
        // Takes at most chunk bytes per call. With a chunk of 4, a 10-byte write accepts 4, and
        // the plug-in must write the rest.
        const auto n = std::min<uint64_t> (size, (uint64_t) w.chunk);
        const auto* bytes = static_cast<const uint8_t*> (buffer);
        w.data.insert (w.data.end(), bytes, bytes + n);
        return (int64_t) n;
    } };

    // A failed save returns an empty blob.
    if (! state->save (plugin, &stream))
        blob.clear();

    return blob;
}

bool ClapHostedPlugin::loadState (const std::vector<uint8_t>& blob, size_t chunk)
{
    ByteReader reader { blob, 0, chunk };
    clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<ByteReader*> (s->ctx);
        // Gives the smallest of the request, the chunk and the bytes left, so at the end of the
        // blob each read returns 0.
        const auto n = std::min<uint64_t> ({ size, (uint64_t) r.chunk, (uint64_t) (r.data.size() - r.position) });
        // An empty blob has no data pointer to copy from.
        if (n > 0)
            std::memcpy (buffer, r.data.data() + r.position, n);

        r.position += n;
        return (int64_t) n;
    } };

    return state->load (plugin, &stream);
}

double ClapHostedPlugin::paramValue (clap_id id)
{
    // -1000 is outside every parameter's range, so a refused get_value shows up as that value.
    double value = -1000.0;
    params->get_value (plugin, id, &value);
    return value;
}

std::string ClapHostedPlugin::paramText (clap_id id, double value, uint32_t size)
{
    // The buffer is filled with a non-zero byte, so the text ends only at a terminator the plug-in
    // writes.
    std::vector<char> text (size + 1, '\x7f');

    // A refusal becomes a marker text that no parameter produces.
    if (! params->value_to_text (plugin, id, value, text.data(), size))
        return "<refused>";

    return std::string (text.data());
}

int ClapHostedPlugin::runDueTimers()
{
    std::vector<clap_id> due;
    {
        // The due IDs are collected under the lock, and on_timer runs after it is released. A
        // timer callback can then register or unregister timers without locking the non-recursive
        // mutex twice.
        const std::lock_guard<std::mutex> lock (timerLock);
        const auto now = nowMs();

        for (auto& [id, timer] : registeredTimers)
            if (timer.nextDueMs <= now)
            {
                due.push_back (id);
                // The next deadline counts from now rather than from the missed one. A timer
                // pumped several periods late therefore fires once, not once per missed period.
                timer.nextDueMs = now + timer.periodMs;
            }
    }

    for (auto id : due)
        timers->on_timer (plugin, id);

    return (int) due.size();
}

void ClapHostedPlugin::flushParams()
{
    // While active, the flush is marked as an audio-thread call; while inactive, it runs as a
    // main-thread call.
    if (active)
    {
        const AudioThreadCall audio;
        params->flush (plugin, &emptyEvents, &outputEvents);
    }
    else
    {
        params->flush (plugin, &emptyEvents, &outputEvents);
    }
}

bool ClapHostedPlugin::runMainThreadCallback()
{
    // exchange clears the count, so any number of requests since the last run lead to a single
    // on_main_thread call.
    if (pendingCallbacks.exchange (0) == 0)
        return false;

    plugin->on_main_thread (plugin);
    ++callbacksRun;
    return true;
}

std::vector<ClapOutputEvent> ClapHostedPlugin::takeOutputEvents()
{
    // Copies the events collected so far and empties the array for the next pushes.
    const auto n = outputCount.load();
    std::vector<ClapOutputEvent> taken (output, output + n);
    outputCount.store (0);
    return taken;
}
