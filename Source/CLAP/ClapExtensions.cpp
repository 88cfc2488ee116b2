/*
 * Builds the same host-facing tables out of captureless lambdas, which convert to the plain
 * function pointers the CLAP structs hold. Each lambda recovers the instance through self, rejects
 * null host pointers and forwards, with no thread checks of its own. Extension lookup from the
 * core table goes through the instance's getExtension, while find answers by ID from the
 * file-scope tables. The fixed answers (one stereo port pair, zero latency, X11 only, one size)
 * are given here without asking the instance.
 */
#include "ClapExtensions.h"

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
// Every lambda below reaches the instance bound in makePlugin through this.
ClapPlugin& self (const clap_plugin_t* p)  { return ClapPlugin::from (p); }

//==============================================================================
// One stereo port each way, the main pair, processed in place.
const clap_plugin_audio_ports_t audioPorts {
    [] (const clap_plugin_t*, bool) -> uint32_t { return 1; },
    [] (const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info) -> bool
    {
        if (index != 0 || info == nullptr)
            return false;

        // Zeroing first keeps the name terminated, since strncpy copies at most sizeof (name) - 1
        // bytes.
        std::memset (info, 0, sizeof (*info));
        info->id = 0;
        std::strncpy (info->name, isInput ? "Input" : "Output", sizeof (info->name) - 1);
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // This pairs each port with the other direction's id 0, so input and output may share
        // buffers.
        info->in_place_pair = 0;
        return true;
    }
};

// This is a constant answer; the instance is never asked.
const clap_plugin_latency_t latency {
    [] (const clap_plugin_t*) -> uint32_t { return 0; }
};

const clap_plugin_params_t params {
    [] (const clap_plugin_t*) -> uint32_t { return ClapParameters::numParameters; },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) -> bool
    {
        return info != nullptr && self (p).getParameters().getInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) -> bool
    {
        return value != nullptr && self (p).getParameters().getValue (id, *value);
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t size) -> bool
    {
        return text != nullptr && self (p).getParameters().valueToText (id, value, text, size);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value) -> bool
    {
        return value != nullptr && self (p).getParameters().textToValue (id, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        // Flush forwards even null event lists; handling them is left to flushParameters.
        self (p).flushParameters (in, out);
    }
};

const clap_plugin_state_t state {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) -> bool
    {
        return stream != nullptr && self (p).saveState (*stream);
    },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) -> bool
    {
        return stream != nullptr && self (p).loadState (*stream);
    }
};

//==============================================================================
bool editorSize (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
{
    // get_size and adjust_size share this, so an adjust request is answered with the current size
    // rather than the host's proposal.
    auto* editor = self (p).getGui();

    if (editor == nullptr || width == nullptr || height == nullptr)
        return false;

    editor->getSize (*width, *height);
    return true;
}

const clap_plugin_gui_t gui {
    // is_api_supported
    [] (const clap_plugin_t* p, const char* api, bool floating) -> bool
    {
        return self (p).isGuiApiSupported (api, floating);
    },
    // get_preferred_api
    [] (const clap_plugin_t*, const char** api, bool* floating) -> bool
    {
        if (api == nullptr || floating == nullptr)
            return false;

        *api = CLAP_WINDOW_API_X11;
        *floating = false;
        return true;
    },
    // create
    [] (const clap_plugin_t* p, const char* api, bool floating) -> bool
    {
        // Create checks the API again, so an unsupported one fails even if the host never called
        // is_api_supported.
        return self (p).isGuiApiSupported (api, floating) && self (p).createGui();
    },
    // destroy
    [] (const clap_plugin_t* p) { self (p).destroyGui(); },
    // set_scale
    [] (const clap_plugin_t* p, double scale) -> bool
    {
        // This reports success whenever a GUI exists, and the scale is passed on as given.
        if (auto* editor = self (p).getGui())
        {
            editor->setScale (scale);
            return true;
        }

        return false;
    },
    // get_size
    editorSize,
    // can_resize: the editor has one size
    [] (const clap_plugin_t*) -> bool { return false; },
    // get_resize_hints
    [] (const clap_plugin_t*, clap_gui_resize_hints_t*) -> bool { return false; },
    // adjust_size: whatever the host proposes, the size stays ours
    editorSize,
    // set_size: only our own size is accepted
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) -> bool
    {
        auto* editor = self (p).getGui();
        uint32_t w = 0, h = 0;

        if (editor != nullptr)
            editor->getSize (w, h);

        // Only the exact current size is accepted: against a reported 700 x 606, only 700 x 606
        // succeeds. Any other size, or no GUI, gives false.
        return editor != nullptr && w == width && h == height;
    },
    // set_parent
    [] (const clap_plugin_t* p, const clap_window_t* window) -> bool
    {
        auto* editor = self (p).getGui();
        // The x11 member is read only after the api string has been confirmed as X11.
        return editor != nullptr && window != nullptr && window->api != nullptr
               && std::strcmp (window->api, CLAP_WINDOW_API_X11) == 0 && editor->setParent (window->x11);
    },
    // set_transient: floating windows are not offered
    [] (const clap_plugin_t*, const clap_window_t*) -> bool { return false; },
    // suggest_title
    [] (const clap_plugin_t*, const char*) {},
    // show
    [] (const clap_plugin_t* p) -> bool
    {
        // Show and hide fail only when no GUI exists.
        if (auto* editor = self (p).getGui())
        {
            editor->setVisible (true);
            return true;
        }

        return false;
    },
    // hide
    [] (const clap_plugin_t* p) -> bool
    {
        if (auto* editor = self (p).getGui())
        {
            editor->setVisible (false);
            return true;
        }

        return false;
    }
};

const clap_plugin_timer_support_t timerSupport {
    [] (const clap_plugin_t* p, clap_id timer) { self (p).onTimer (timer); }
};
}

//==============================================================================
namespace ClapExtensions
{
clap_plugin_t makePlugin (const clap_plugin_descriptor_t* descriptor, ClapPlugin* instance)
{
    // The initialiser is positional: the instance becomes plugin_data, and the callbacks follow
    // clap_plugin_t's field order.
    return {
        descriptor,
        instance,
        [] (const clap_plugin_t* p) -> bool { return self (p).init(); },
        [] (const clap_plugin_t* p)
        {
            // Runs the framework's teardown under the same guard that built it.
            delete &self (p);
        },
        [] (const clap_plugin_t* p, double sampleRate, uint32_t, uint32_t maxFrames) -> bool
        {
            // The minimum frame count is dropped; only the sample rate and the maximum block size
            // are forwarded.
            return self (p).activate (sampleRate, maxFrames);
        },
        [] (const clap_plugin_t* p) { self (p).deactivate(); },
        [] (const clap_plugin_t*) -> bool { return true; },
        [] (const clap_plugin_t*) {},
        [] (const clap_plugin_t* p) { self (p).reset(); },
        [] (const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
        {
            // A null process struct gives an error instead of a dereference.
            return process != nullptr ? self (p).process (*process) : CLAP_PROCESS_ERROR;
        },
        [] (const clap_plugin_t* p, const char* id) -> const void* { return self (p).getExtension (id); },
        [] (const clap_plugin_t* p) { self (p).onMainThread(); }
    };
}

const void* find (const char* id)
{
    // A null ID gets null, just as an unknown one does.
    if (id == nullptr)
        return nullptr;

    const std::pair<const char*, const void*> table[] {
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_LATENCY, &latency },
        { CLAP_EXT_PARAMS, &params },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_GUI, &gui },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
    };

    // This is a linear strcmp over six entries; the addresses belong to file-scope tables, so they
    // stay valid after the call.
    for (const auto& [name, extension] : table)
        if (std::strcmp (name, id) == 0)
            return extension;

    return nullptr;
}
}
