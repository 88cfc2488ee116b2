/*
 * Builds the C tables a host calls through for this plug-in: the core table from makePlugin, bound
 * to one ClapPlugin, and six extension tables that findExtension hands out by ID. Each function
 * reaches the instance through self and names its entry point to the instance's thread checker as
 * a main-thread or audio-thread call. It then rejects null host pointers and forwards to
 * ClapPlugin. Some answers are fixed here and never ask the instance: one stereo port each way,
 * zero latency, X11 as the preferred API, and no resizing, transient window or title. The
 * extension tables are file-scope constants, so the addresses findExtension returns stay valid
 * while the library is loaded.
 */
#include "ClapEntryPoints.h"

#include "ClapPlugin.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstring>

namespace
{
// Every entry point goes through this to get from the host's clap_plugin_t back to the instance
// that makePlugin bound to it.
ClapPlugin& self (const clap_plugin_t* p)  { return ClapPlugin::from (p); }

//==============================================================================
// clap_plugin (plugin.h)
bool clap_plugin_init (const clap_plugin_t* p)
{
    // The host's extensions may be asked for from here on, its thread check first.
    self (p).attachThreadCheck();
    self (p).threads().mainThread ("clap_plugin.init");
    // The instance's own set-up runs here, on the host's main thread, not when the factory
    // allocated it.
    return self (p).init();
}

void clap_plugin_destroy (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin.destroy");
    // Nothing may use p after this line: the instance it leads back to has been deleted.
    delete &self (p);
}

// The host's minimum frame count is not used; only the sample rate and the maximum block size
// reach the instance.
bool clap_plugin_activate (const clap_plugin_t* p, double sampleRate, uint32_t, uint32_t maxFrames)
{
    self (p).threads().mainThread ("clap_plugin.activate");
    return self (p).activate (sampleRate, maxFrames);
}

void clap_plugin_deactivate (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin.deactivate");
    self (p).deactivate();
}

bool clap_plugin_start_processing (const clap_plugin_t* p)
{
    // Nothing is prepared per processing run, so this only checks its thread and always succeeds.
    self (p).threads().audioThread ("clap_plugin.start_processing");
    return true;
}

void clap_plugin_stop_processing (const clap_plugin_t* p)
{
    self (p).threads().audioThread ("clap_plugin.stop_processing");
}

void clap_plugin_reset (const clap_plugin_t* p)
{
    self (p).threads().audioThread ("clap_plugin.reset");
    self (p).reset();
}

clap_process_status clap_plugin_process (const clap_plugin_t* p, const clap_process_t* process)
{
    self (p).threads().audioThread ("clap_plugin.process");
    // A null process struct is answered with an error instead of being dereferenced.
    return process != nullptr ? self (p).process (*process) : CLAP_PROCESS_ERROR;
}

// [thread-safe]
const void* clap_plugin_get_extension (const clap_plugin_t*, const char* id)
{
    // There is no thread check and no use of the instance here: an ID gets the same table address
    // whichever instance asks.
    return ClapEntryPoints::findExtension (id);
}

void clap_plugin_on_main_thread (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin.on_main_thread");
    self (p).onMainThread();
}

//==============================================================================
// clap_plugin_audio_ports (ext/audio-ports.h): one stereo port each way, the main pair, in place.
uint32_t clap_audio_ports_count (const clap_plugin_t* p, bool)
{
    self (p).threads().mainThread ("clap_plugin_audio_ports.count");
    return 1;
}

bool clap_audio_ports_get (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    self (p).threads().mainThread ("clap_plugin_audio_ports.get");

    if (index != 0 || info == nullptr)
        return false;

    // Zeroing first leaves every field not set below at zero. It also keeps the name's last byte
    // as its terminator, because strncpy copies at most sizeof (name) - 1 bytes.
    std::memset (info, 0, sizeof (*info));
    // Input and output both use id 0. Setting in_place_pair to 0 points each at the other
    // direction's port, so the host may give both the same buffers.
    info->id = 0;
    std::strncpy (info->name, isInput ? "Input" : "Output", sizeof (info->name) - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = 0;
    return true;
}

const clap_plugin_audio_ports_t audioPorts { clap_audio_ports_count, clap_audio_ports_get };

//==============================================================================
// clap_plugin_latency (ext/latency.h)
uint32_t clap_latency_get (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin_latency.get");
    return 0;
}

const clap_plugin_latency_t latency { clap_latency_get };

//==============================================================================
// clap_plugin_params (ext/params.h)
uint32_t clap_params_count (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin_params.count");
    // The count and the index range that getInfo accepts both come from
    // ClapParameters::numParameters, so they agree.
    return ClapParameters::numParameters;
}

bool clap_params_get_info (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
{
    self (p).threads().mainThread ("clap_plugin_params.get_info");
    // Each params call rejects a null out pointer here, so the parameter object only ever receives
    // references.
    return info != nullptr && self (p).getParameters().getInfo (index, *info);
}

bool clap_params_get_value (const clap_plugin_t* p, clap_id id, double* value)
{
    self (p).threads().mainThread ("clap_plugin_params.get_value");
    return value != nullptr && self (p).getParameters().getValue (id, *value);
}

bool clap_params_value_to_text (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t size)
{
    self (p).threads().mainThread ("clap_plugin_params.value_to_text");
    return text != nullptr && self (p).getParameters().valueToText (id, value, text, size);
}

bool clap_params_text_to_value (const clap_plugin_t* p, clap_id id, const char* text, double* value)
{
    self (p).threads().mainThread ("clap_plugin_params.text_to_value");
    return value != nullptr && self (p).getParameters().textToValue (id, text, *value);
}

void clap_params_flush (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
{
    // Flush may come on the audio thread while active or on the main thread while not; the active
    // flag tells the check which thread to expect.
    self (p).threads().audioThreadIfActive (self (p).isActive(), "clap_plugin_params.flush");
    self (p).flushParameters (in, out);
}

const clap_plugin_params_t params {
    clap_params_count,
    clap_params_get_info,
    clap_params_get_value,
    clap_params_value_to_text,
    clap_params_text_to_value,
    clap_params_flush
};

//==============================================================================
// clap_plugin_state (ext/state.h)
bool clap_state_save (const clap_plugin_t* p, const clap_ostream_t* stream)
{
    self (p).threads().mainThread ("clap_plugin_state.save");
    return stream != nullptr && self (p).saveState (*stream);
}

bool clap_state_load (const clap_plugin_t* p, const clap_istream_t* stream)
{
    self (p).threads().mainThread ("clap_plugin_state.load");
    return stream != nullptr && self (p).loadState (*stream);
}

const clap_plugin_state_t state { clap_state_save, clap_state_load };

//==============================================================================
// clap_plugin_gui (ext/gui.h): embedded X11 only, at the editor's one size times the host's scale.
bool clap_gui_is_api_supported (const clap_plugin_t* p, const char* api, bool isFloating)
{
    self (p).threads().mainThread ("clap_plugin_gui.is_api_supported");
    return self (p).isGuiApiSupported (api, isFloating);
}

bool clap_gui_get_preferred_api (const clap_plugin_t* p, const char** api, bool* isFloating)
{
    self (p).threads().mainThread ("clap_plugin_gui.get_preferred_api");

    if (api == nullptr || isFloating == nullptr)
        return false;

    *api = CLAP_WINDOW_API_X11;
    *isFloating = false;
    return true;
}

bool clap_gui_create (const clap_plugin_t* p, const char* api, bool isFloating)
{
    self (p).threads().mainThread ("clap_plugin_gui.create");
    // The API is checked again, so create fails for an unsupported one even when the host skipped
    // is_api_supported.
    return self (p).isGuiApiSupported (api, isFloating) && self (p).createGui();
}

void clap_gui_destroy (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin_gui.destroy");
    self (p).destroyGui();
}

bool clap_gui_set_scale (const clap_plugin_t* p, double scale)
{
    self (p).threads().mainThread ("clap_plugin_gui.set_scale");
    return self (p).setGuiScale (scale);
}

bool clap_gui_get_size (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
{
    self (p).threads().mainThread ("clap_plugin_gui.get_size");
    // Size answers need a GUI that exists; before create or after destroy this returns false.
    auto* gui = self (p).getGui();

    if (gui == nullptr || width == nullptr || height == nullptr)
        return false;

    gui->getSize (*width, *height);
    return true;
}

// The editor has one size: no resizing, and whatever the host proposes, the size stays ours.
bool clap_gui_can_resize (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin_gui.can_resize");
    return false;
}

bool clap_gui_get_resize_hints (const clap_plugin_t* p, clap_gui_resize_hints_t*)
{
    self (p).threads().mainThread ("clap_plugin_gui.get_resize_hints");
    return false;
}

// Whatever the host proposes is overwritten with the current size: a proposal of 800 x 600 comes
// back as the editor's own size.
bool clap_gui_adjust_size (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
{
    self (p).threads().mainThread ("clap_plugin_gui.adjust_size");
    auto* gui = self (p).getGui();

    if (gui == nullptr || width == nullptr || height == nullptr)
        return false;

    gui->getSize (*width, *height);
    return true;
}

// Only the exact current size is accepted. If the editor reports 700 x 606, set_size (700, 606)
// succeeds and set_size (701, 606) fails.
bool clap_gui_set_size (const clap_plugin_t* p, uint32_t width, uint32_t height)
{
    self (p).threads().mainThread ("clap_plugin_gui.set_size");
    auto* gui = self (p).getGui();
    // The zero start values matter only when there is no GUI, and the result is then false anyway.
    uint32_t w = 0, h = 0;

    if (gui != nullptr)
        gui->getSize (w, h);

    return gui != nullptr && w == width && h == height;
}

bool clap_gui_set_parent (const clap_plugin_t* p, const clap_window_t* window)
{
    self (p).threads().mainThread ("clap_plugin_gui.set_parent");
    auto* gui = self (p).getGui();
    // The x11 member is read only once the window's api string is confirmed as X11.
    return gui != nullptr && window != nullptr && window->api != nullptr
           && std::strcmp (window->api, CLAP_WINDOW_API_X11) == 0 && gui->setParent (window->x11);
}

// Floating windows are not offered.
bool clap_gui_set_transient (const clap_plugin_t* p, const clap_window_t*)
{
    self (p).threads().mainThread ("clap_plugin_gui.set_transient");
    // Returning false tells the host that no transient parent was set.
    return false;
}

void clap_gui_suggest_title (const clap_plugin_t* p, const char*)
{
    // The host's title is ignored; there is no floating window to put it on.
    self (p).threads().mainThread ("clap_plugin_gui.suggest_title");
}

bool clap_gui_show (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin_gui.show");
    auto* gui = self (p).getGui();

    if (gui != nullptr)
        gui->setVisible (true);

    // Show and hide report false only when no GUI has been created.
    return gui != nullptr;
}

bool clap_gui_hide (const clap_plugin_t* p)
{
    self (p).threads().mainThread ("clap_plugin_gui.hide");
    auto* gui = self (p).getGui();

    if (gui != nullptr)
        gui->setVisible (false);

    return gui != nullptr;
}

// The initialiser is positional, so the functions must stay in the order of the clap_plugin_gui_t
// fields.
const clap_plugin_gui_t gui {
    clap_gui_is_api_supported,
    clap_gui_get_preferred_api,
    clap_gui_create,
    clap_gui_destroy,
    clap_gui_set_scale,
    clap_gui_get_size,
    clap_gui_can_resize,
    clap_gui_get_resize_hints,
    clap_gui_adjust_size,
    clap_gui_set_size,
    clap_gui_set_parent,
    clap_gui_set_transient,
    clap_gui_suggest_title,
    clap_gui_show,
    clap_gui_hide
};

//==============================================================================
// clap_plugin_timer_support (ext/timer-support.h): the host's timer drives the GUI's message loop.
void clap_timer_support_on_timer (const clap_plugin_t* p, clap_id timer)
{
    self (p).threads().mainThread ("clap_plugin_timer_support.on_timer");
    // Every timer ID is forwarded unfiltered; telling timers apart is left to onTimer.
    self (p).onTimer (timer);
}

const clap_plugin_timer_support_t timerSupport { clap_timer_support_on_timer };
}

//==============================================================================
namespace ClapEntryPoints
{
clap_plugin_t makePlugin (const clap_plugin_descriptor_t* descriptor, ClapPlugin* instance)
{
    // This is positional like the extension tables: the instance goes in plugin_data, followed by
    // the callbacks in clap_plugin_t's field order.
    return {
        descriptor,
        instance,
        clap_plugin_init,
        clap_plugin_destroy,
        clap_plugin_activate,
        clap_plugin_deactivate,
        clap_plugin_start_processing,
        clap_plugin_stop_processing,
        clap_plugin_reset,
        clap_plugin_process,
        clap_plugin_get_extension,
        clap_plugin_on_main_thread
    };
}

const void* findExtension (const char* id)
{
    // A null ID gets null, just as an unknown one does.
    if (id == nullptr)
        return nullptr;

    // The table is rebuilt on each call, but it only points at the file-scope tables, so the
    // returned address outlives the call.
    const std::pair<const char*, const void*> table[] {
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_GUI, &gui },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
    };

    // This is a linear strcmp over six entries; an ID not listed, such as the note-ports one,
    // falls through to null.
    for (const auto& [name, extension] : table)
        if (std::strcmp (name, id) == 0)
            return extension;

    return nullptr;
}
}
