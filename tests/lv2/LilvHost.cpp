/*
 * Loads the built LV2 bundle into a lilv world and runs instances of its plug-in as a host would.
 * The host's constructor fills in the URID map and unmap, the block-length options and the
 * null-terminated feature list before it loads anything, so instances and state calls can pass
 * them along. Instances take the host's world lock for instantiate, free, save and restore,
 * connect their ports once when built, and save and restore control values through the same
 * symbol-keyed map. threadsInProcess counts the entries under /proc/self/task.
 */
#include "LilvHost.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cstring>
#include <dirent.h>

namespace
{
    LilvNode* bundleUri (LilvWorld* world)
    {
        return lilv_new_file_uri (world, nullptr, QUELLMAR_LV2_BUNDLE_PATH "/");
    }

    struct PortValueContext
    {
        LilvPluginInstance* instance;
        float value;
    };
}

LilvHost::LilvHost (const char* pluginUri)
{
    // A URI seen before returns its first ID. A new one gets its one-based position in uris, so
    // the first URI mapped is 1, the second 2, and 0 is never handed out. The lock lets plug-in
    // threads map while others do.
    mapFeature = { this, [] (LV2_URID_Map_Handle h, const char* uri) -> LV2_URID
    {
        auto& self = *static_cast<LilvHost*> (h);
        const std::lock_guard<std::mutex> guard (self.mapLock);

        if (const auto found = self.ids.find (uri); found != self.ids.end())
            return found->second;

        self.uris.push_back (uri);
        return self.ids[uri] = (LV2_URID) self.uris.size();
    } };
    unmapFeature = { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) -> const char*
    {
        auto& self = *static_cast<LilvHost*> (h);
        const std::lock_guard<std::mutex> guard (self.mapLock);
        // ID 3 reads uris[2]; 0 or any ID above the count gives null.
        return id >= 1 && id <= self.uris.size() ? self.uris[id - 1].c_str() : nullptr;
    } };

    const auto intType = mapFeature.map (this, LV2_ATOM__Int);
    // Both the nominal and the maximum block length point at blockLength (maxBlock, 512). The
    // all-zero entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, mapFeature.map (this, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, mapFeature.map (this, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    mapFeatureEntry = { LV2_URID__map, &mapFeature };
    unmapFeatureEntry = { LV2_URID__unmap, &unmapFeature };
    // The entry points into the options vector, so that vector must not grow or be replaced after
    // this.
    optionsFeatureEntry = { LV2_OPTIONS__options, options.data() };
    featureList = { &mapFeatureEntry, &unmapFeatureEntry, &optionsFeatureEntry, nullptr };

    lv2World = lilv_world_new();
    auto* bundle = bundleUri (lv2World);
    lilv_world_load_specifications (lv2World);
    lilv_world_load_bundle (lv2World, bundle);
    lilv_node_free (bundle);

    auto* uri = lilv_new_uri (lv2World, pluginUri);
    // Null when no plug-in with this URI is in the bundle. The plug-in belongs to the world and
    // goes with it.
    lv2Plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lv2World), uri);
    lilv_node_free (uri);
}

LilvHost::~LilvHost()
{
    // Every instance made from this host must be freed before this, since the plug-in and its
    // nodes go with the world.
    lilv_world_free (lv2World);
}

//==============================================================================
LilvPluginInstance::LilvPluginInstance (LilvHost& h, double sampleRate)
    : inLeft (LilvHost::maxBlock), inRight (LilvHost::maxBlock),
      outLeft (LilvHost::maxBlock), outRight (LilvHost::maxBlock),
      host (h)
{
    const auto* plugin = host.plugin();
    {
        const std::lock_guard<std::mutex> guard (host.worldLock());
        instance = lilv_plugin_instantiate (plugin, sampleRate, host.features());
    }

    // A failed instance connects no ports; valid() reports it and the destructor skips it.
    if (instance == nullptr)
        return;

    auto* world = host.world();
    auto* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
    auto* input = lilv_new_uri (world, LV2_CORE__InputPort);
    auto* controlType = lilv_new_uri (world, LV2_CORE__ControlPort);
    float* audioIns[] { inLeft.data(), inRight.data() };
    float* audioOuts[] { outLeft.data(), outRight.data() };
    int ins = 0, outs = 0;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        void* buffer = nullptr;

        if (lilv_port_is_a (plugin, port, audio))
        {
            // In port order, the first two audio inputs read inLeft and inRight and the first two
            // outputs write outLeft and outRight; any further audio port stays unconnected.
            buffer = lilv_port_is_a (plugin, port, input) ? (ins < 2 ? audioIns[ins++] : nullptr)
                                                          : (outs < 2 ? audioOuts[outs++] : nullptr);
        }
        else if (lilv_port_is_a (plugin, port, controlType) && lilv_port_is_a (plugin, port, input))
        {
            LilvNode* fallback = nullptr;
            lilv_port_get_range (plugin, port, &fallback, nullptr, nullptr);
            // Starts at the port's default, or 0 without one. The heap float keeps its address
            // while the map grows.
            auto value = std::make_unique<float> (fallback != nullptr ? lilv_node_as_float (fallback) : 0.0f);
            lilv_node_free (fallback);
            buffer = value.get();
            controls[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = std::move (value);
        }

        // Every port not handled above, such as control outputs and atom ports, is connected to
        // null.
        lilv_instance_connect_port (instance, i, buffer);
    }

    lilv_node_free (audio);
    lilv_node_free (input);
    lilv_node_free (controlType);
}

LilvPluginInstance::~LilvPluginInstance()
{
    if (instance == nullptr)
        return;

    // An active instance is deactivated first, so it is never freed while active.
    deactivate();
    const std::lock_guard<std::mutex> guard (host.worldLock());
    lilv_instance_free (instance);
}

void LilvPluginInstance::activate()
{
    if (! active)
        lilv_instance_activate (instance);
    active = true;
}

void LilvPluginInstance::deactivate()
{
    if (active)
        lilv_instance_deactivate (instance);
    active = false;
}

void LilvPluginInstance::run (uint32_t n)
{
    lilv_instance_run (instance, n);
}

float* LilvPluginInstance::control (const char* symbol)
{
    const auto found = controls.find (symbol);
    return found != controls.end() ? found->second.get() : nullptr;
}

LilvState* LilvPluginInstance::save()
{
    const std::lock_guard<std::mutex> guard (host.worldLock());
    // For each port lilv asks about, the callback hands back the float behind that symbol, typed
    // as an atom Float, or null when the symbol has no control buffer.
    return lilv_state_new_from_instance (host.plugin(), instance, host.map(), nullptr, nullptr, nullptr, nullptr,
        [] (const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void*
        {
            auto& self = *static_cast<LilvPluginInstance*> (data);
            *size = sizeof (float);
            *type = self.host.map()->map (self.host.map()->handle, LV2_ATOM__Float);
            return self.control (symbol);
        },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
}

void LilvPluginInstance::restore (const LilvState* state)
{
    const std::lock_guard<std::mutex> guard (host.worldLock());
    lilv_state_restore (state, instance,
        [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
        {
            auto& self = *static_cast<LilvPluginInstance*> (data);

            // Only values of float size aimed at a known control input are copied; anything else
            // is ignored.
            if (auto* port = self.control (symbol); port != nullptr && size == sizeof (float))
                std::memcpy (port, value, sizeof (float));
        },
        this, 0, host.features());
}

//==============================================================================
int threadsInProcess()
{
    int count = 0;

    // Each entry other than the dot entries is one thread; an unreadable directory counts as 0.
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ++count;

        closedir (dir);
    }

    return count;
}
