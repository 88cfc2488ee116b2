#pragma once

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A small CLAP host: loads a .clap file, keeps its entry initialised while it lives. */
class ClapLibrary
{
public:
    explicit ClapLibrary (const std::string& path);
    ~ClapLibrary();

    bool isLoaded() const noexcept  { return factory != nullptr; }
    const std::string& error() const noexcept  { return loadError; }

    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;

private:
    void* handle = nullptr;
    std::string loadError;
};

/** An input event list the host fills before a process call; fixed capacity, no allocation. */
class ClapEventList
{
public:
    ClapEventList();

    void clear() noexcept  { count = 0; }
    void addParamValue (uint32_t time, clap_id id, double value) noexcept;

    const clap_input_events_t* input() const noexcept  { return &inputEvents; }

private:
    static constexpr uint32_t capacity = 64;
    clap_event_param_value_t events[capacity] {};
    uint32_t count = 0;
    clap_input_events_t inputEvents {};
};

/** What the plug-in sent back to the host: gestures and values, in order. */
struct ClapOutputEvent
{
    uint16_t type;
    clap_id paramId;
    double value;
};

/** Which of the host's optional extensions an instance is offered, and whether the host calls
    `init` right after `create_plugin`. */
struct ClapHostOptions
{
    bool timers = true;
    bool threadCheck = true;
    bool gui = true;
    bool initialise = true;
};

/** A plug-in instance in our host: the host's side of the extensions and the plug-in's tables.

    The thread that makes it is the instance's main thread. The host's audio-thread calls
    (start/stop processing, process, and flush while active) mark the calling thread as the audio
    thread for their duration; that is what `clap.thread-check` answers.
*/
class ClapHostedPlugin
{
public:
    ClapHostedPlugin (const ClapLibrary& library, const char* pluginId, ClapHostOptions options = {});
    ClapHostedPlugin (const ClapLibrary& library, const char* pluginId, bool offerTimers)
        : ClapHostedPlugin (library, pluginId, ClapHostOptions { offerTimers, true, true, true }) {}
    ~ClapHostedPlugin();

    /** True once created (and initialised, unless the options said not to). */
    bool isValid() const noexcept  { return plugin != nullptr; }

    /** The plug-in's `init`, then its extension tables; destroys it if `init` fails. */
    bool initialise();

    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timers = nullptr;

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();

    /** The plug-in's `reset`, as an audio-thread call. */
    void reset();

    /** Processes frames of stereo audio, out of place unless in == out; events as given. */
    clap_process_status process (const float* const* in, float* const* out, uint32_t frames,
                                 const clap_input_events_t* events) noexcept;

    /** The plug-in's saved state, read back in chunks of at most `chunk` bytes. */
    std::vector<uint8_t> saveState (size_t chunk = 1 << 16);
    bool loadState (const std::vector<uint8_t>& blob, size_t chunk = 1 << 16);

    double paramValue (clap_id id);
    std::string paramText (clap_id id, double value, uint32_t size = 64);

    /** Calls the plug-in's timers that are due, once each; returns how many ran. */
    int runDueTimers();

    /** Asks the plug-in to flush parameter events, outside `process`. */
    void flushParams();

    /** Calls the plug-in's `on_main_thread` if it asked for it since the last call; true if it ran. */
    bool runMainThreadCallback();

    /** The last size the plug-in asked its window to have, or 0 x 0. */
    std::pair<uint32_t, uint32_t> requestedSize() const noexcept  { return { requestedWidth.load(), requestedHeight.load() }; }
    std::atomic<int> resizeRequests { 0 };

    /** Events received from the plug-in, through process or flush; takes them. */
    std::vector<ClapOutputEvent> takeOutputEvents();

    std::atomic<int> flushRequests { 0 };
    std::atomic<int> rescanRequests { 0 };
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> callbacksRun { 0 };

private:
    static const void* getHostExtension (const clap_host_t*, const char*);
    static ClapHostedPlugin& from (const clap_host_t* h)  { return *static_cast<ClapHostedPlugin*> (h->host_data); }
    static bool pushOutput (const clap_output_events_t* list, const clap_event_header_t* event);

    /** Marks the calling thread as the audio thread while it makes one audio-thread call. */
    struct AudioThreadCall;

    clap_host_t host {};
    ClapHostOptions offered;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> pendingCallbacks { 0 };
    std::atomic<uint32_t> requestedWidth { 0 }, requestedHeight { 0 };
    bool active = false;
    int64_t steadyTime = 0;

    struct Timer
    {
        uint32_t periodMs;
        int64_t nextDueMs;
    };

    std::mutex timerLock;
    std::map<clap_id, Timer> registeredTimers;
    clap_id nextTimerId = 1;

    // Filled by the audio thread in process: fixed capacity so pushing never allocates there.
    static constexpr size_t outputCapacity = 256;
    ClapOutputEvent output[outputCapacity] {};
    std::atomic<size_t> outputCount { 0 };
    clap_output_events_t outputEvents {};
};

/** How many threads the process has now (/proc/self/task). */
int threadsInProcess();

/** The build's plug-in file (defined by the tests) and the ID it offers. */
std::string builtClapFile();

/** The same plug-in built with its thread checks on: a call on a thread the API does not allow ends the process. */
std::string checkedClapFile();
inline constexpr const char* quellmarClapId = "audio.tarnwick.quellmar";
