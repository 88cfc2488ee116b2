// The plug-in's LV2 UI entry point: the editor embedded in the host's X11 window. Unlike the
// framework's LV2 client, it needs no instance access (the UI talks to the plug-in through its
// ports only, so it also works where the host keeps the two apart), it reports the editor's
// fixed size to the host and it forwards the editor's gestures as touch events.
// One UI per URI the bundle holds the plug-in under: the earlier builds' sessions reopen with the
// editor too, its ports at the indices of that plug-in.
#include "Lv2UiInstance.h"
#include "Lv2UiX11Atoms.h"

#include "Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <iterator>

namespace
{
    // The host's ui:scaleFactor option, if it gives one as a positive float.
    float scaleFactorOption (const LV2_Options_Option* options, const LV2_URID_Map* map, float fallback)
    {
        if (options == nullptr || map == nullptr)
            return fallback;

        const auto key = map->map (map->handle, LV2_UI__scaleFactor);
        const auto floatType = map->map (map->handle, LV2_ATOM__Float);

        for (auto* o = options; o->key != 0; ++o)
            if (o->key == key && o->type == floatType && o->size == sizeof (float) && o->value != nullptr)
                if (const auto scale = *static_cast<const float*> (o->value); scale > 0.0f && scale <= 8.0f)
                    return scale;
        return fallback;
    }

    struct UiHandle
    {
        std::unique_ptr<Lv2UiInstance> instance;
        const LV2_URID_Map* map = nullptr;
    };

    UiHandle* handleOf (LV2UI_Handle h)  { return static_cast<UiHandle*> (h); }

    void cleanup (LV2UI_Handle h)  { delete handleOf (h); }

    void portEvent (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        handleOf (h)->instance->portEvent (port, size, format, buffer);
    }

    const LV2UI_Idle_Interface idleInterface {
        [] (LV2UI_Handle h) { return handleOf (h)->instance->idle(); }
    };

    const LV2_Options_Interface optionsInterface {
        [] (LV2_Handle, LV2_Options_Option*) -> uint32_t { return LV2_OPTIONS_ERR_UNKNOWN; },
        [] (LV2_Handle h, const LV2_Options_Option* options) -> uint32_t
        {
            auto* handle = handleOf (h);
            if (const auto scale = scaleFactorOption (options, handle->map, 0.0f); scale > 0.0f)
                handle->instance->setScaleFactor (scale);
            return LV2_OPTIONS_SUCCESS;
        }
    };

    const void* extensionData (const char* uri)
    {
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;
        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &optionsInterface;
        return nullptr;
    }

    // A UI's URI is its plug-in's with ":UI" appended, as the earlier builds named theirs.
    struct UiOfPlugin
    {
        const char* pluginUri;
        const Lv2Ports::Layout& layout;
    };

    const UiOfPlugin uiOfPlugin[] { { QUELLMAR_LV2_URI, Lv2Ports::current },
                                    { QUELLMAR_LV2_EARLIER_URI, Lv2Ports::earlier } };

    LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function,
                              LV2UI_Controller, LV2UI_Widget*, const LV2_Feature* const*);

    const LV2UI_Descriptor descriptors[] {
        { QUELLMAR_LV2_URI ":UI", instantiate, cleanup, portEvent, extensionData },
        { QUELLMAR_LV2_EARLIER_URI ":UI", instantiate, cleanup, portEvent, extensionData }
    };

    static_assert (std::size (descriptors) == std::size (uiOfPlugin));

    LV2UI_Handle instantiate (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char*, LV2UI_Write_Function write,
                              LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        const auto& plugin = uiOfPlugin[descriptor - descriptors];
        auto* parent = findLv2Feature<void*> (features, LV2_UI__parent);

        // A host that pairs a UI with another plug-in would get writes at the wrong port indices.
        if (parent == nullptr || write == nullptr || pluginUri == nullptr || std::strcmp (pluginUri, plugin.pluginUri) != 0)
            return nullptr;

        ensureWindowManagerAtomsExist();

        auto handle = std::make_unique<UiHandle>();
        handle->map = findLv2Feature<const LV2_URID_Map*> (features, LV2_URID__map);

        try
        {
            handle->instance = std::make_unique<Lv2UiInstance> (
                plugin.layout, write, controller, parent,
                findLv2Feature<const LV2UI_Resize*> (features, LV2_UI__resize),
                findLv2Feature<const LV2UI_Touch*> (features, LV2_UI__touch),
                scaleFactorOption (findLv2Feature<const LV2_Options_Option*> (features, LV2_OPTIONS__options), handle->map, 1.0f));
        }
        catch (...)
        {
            return nullptr;
        }

        *widget = handle->instance->getWidget();
        return *widget != nullptr ? handle.release() : nullptr;
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index < std::size (descriptors) ? &descriptors[index] : nullptr;
}
