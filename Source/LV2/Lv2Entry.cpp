/*  The plug-in's LV2 entry point: the C API of LV2 (lv2-dev) over HostBridge::ProcessorHost.

    What hosts get here, and where the framework's LV2 client differs:
    - `width` and `enabled` are plain control ports (enabled designated lv2:enabled, so a host's
      bypass switch drives the processor's crossfade); the framework's client exposes them as
      patch properties on an atom port, which hosts that know only control ports cannot set.
    - No feature is required: urid:map (for state) and options (for a block length hint) are
      used when offered; the framework's client refuses to instantiate without map, options and
      boundedBlockLength.
    - `run` processes the host's buffers in place, any frame count; the framework's client copies
      every block through a buffer of its own sized by the announced maximum.
    - State carries the processor's blob unchanged as an atom:Chunk; blobs the framework's client
      saved (base64 text under its own key) are read too.
    - The binary exports only lv2_descriptor and lv2ui_descriptor (see Lv2Exports.map).
*/
#include "Lv2PluginInstance.h"

#include <lv2/state/state.h>

namespace
{
    Lv2PluginInstance* instanceOf (LV2_Handle handle)  { return static_cast<Lv2PluginInstance*> (handle); }

    LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
    {
        try
        {
            return new Lv2PluginInstance (sampleRate, features);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    const LV2_State_Interface stateInterface {
        [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
        {
            return instanceOf (h)->save (store, handle);
        },
        [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
        {
            return instanceOf (h)->restore (retrieve, handle);
        }
    };

    const LV2_Descriptor descriptor {
        QUELLMAR_LV2_URI,
        instantiate,
        [] (LV2_Handle h, uint32_t port, void* data)  { instanceOf (h)->connectPort (port, data); },
        [] (LV2_Handle h)                             { instanceOf (h)->activate(); },
        [] (LV2_Handle h, uint32_t numFrames)         { instanceOf (h)->run (numFrames); },
        [] (LV2_Handle h)                             { instanceOf (h)->deactivate(); },
        [] (LV2_Handle h)                             { delete instanceOf (h); },
        [] (const char* uri) -> const void*
        {
            return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
        }
    };
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
