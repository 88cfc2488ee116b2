/*  The plug-in's LV2 entry point, its audio side: the C API of LV2 (lv2-dev) over the headless
    processor (Source/Core). This binary holds no GUI, starts no thread and opens no display; the
    editor is the UI binary's (Lv2UiEntry.cpp).

    What hosts get here, and where the framework's LV2 client differs:
    - `width` and `enabled` are plain control ports (enabled designated lv2:enabled, so a host's
      bypass switch drives the processor's crossfade); the framework's client exposes them as
      patch properties on an atom port, which hosts that know only control ports cannot set.
    - No feature is required: urid:map (for state) and options (for a block length hint) are
      used when offered; the framework's client refuses to instantiate without map, options and
      boundedBlockLength.
    - `run` processes the host's buffers as connected (in place, crossed or apart), any frame
      count; the framework's client copies every block through a buffer of its own.
    - State carries the processor's blob unchanged as an atom:Chunk; blobs the framework's client
      saved (base64 text under its own key) are read too.
    - The binary exports only lv2_descriptor.
*/
#include "Lv2PluginInstance.h"

#include <lv2/state/state.h>

#include <cstring>

namespace
{
    Lv2PluginInstance* instanceOf (LV2_Handle handle)  { return static_cast<Lv2PluginInstance*> (handle); }

    LV2_Handle quellmarInstantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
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

    void quellmarConnectPort (LV2_Handle h, uint32_t port, void* data)  { instanceOf (h)->connectPort (port, data); }
    void quellmarActivate (LV2_Handle h)                                { instanceOf (h)->activate(); }
    void quellmarRun (LV2_Handle h, uint32_t numFrames)                 { instanceOf (h)->run (numFrames); }
    void quellmarDeactivate (LV2_Handle h)                              { instanceOf (h)->deactivate(); }
    void quellmarCleanup (LV2_Handle h)                                 { delete instanceOf (h); }

    LV2_State_Status quellmarStateSave (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                                        uint32_t, const LV2_Feature* const*)
    {
        return instanceOf (h)->save (store, handle);
    }

    LV2_State_Status quellmarStateRestore (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                           uint32_t, const LV2_Feature* const*)
    {
        return instanceOf (h)->restore (retrieve, handle);
    }

    const LV2_State_Interface stateInterface { quellmarStateSave, quellmarStateRestore };

    const void* quellmarExtensionData (const char* uri)
    {
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
    }

    const LV2_Descriptor descriptor {
        QUELLMAR_LV2_URI,
        quellmarInstantiate,
        quellmarConnectPort,
        quellmarActivate,
        quellmarRun,
        quellmarDeactivate,
        quellmarCleanup,
        quellmarExtensionData
    };
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
