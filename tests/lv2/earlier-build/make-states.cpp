// Made the saved states in jalv-states/ once, with the earlier build (the framework's LV2 client,
// commit 2da7db1): loads that build through lilv, sets its width and enabled properties with
// patch:Set messages on its event input, as a host's generic controls do, runs a few blocks and
// saves the state with lilv_state_save, as jalv saves one. Not part of the build; see HOW.md.
//
//   g++ -std=c++17 make-states.cpp $(pkg-config --cflags --libs lilv-0) -o make-states
//   LV2_PATH=<earlier build>/Quellmar_artefacts/Release/LV2 ./make-states OUTPUT_DIR
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
    // The plug-in's URI, used to find it through lilv and, with ":" and a property name appended,
    // to name the properties the patch:Set messages address.
    const char* const uri = "https://tarnwick.audio/plugins/quellmar";
    // Together with names, the URID map: the URI for id n is names[n - 1], so ids start at 1 and 0
    // is never handed out.
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;

    // Hands back the id given to a URI before, otherwise appends it; mapping "a", "b", then "a"
    // again gives 1, 2, then 1. The handle is unused, so main can call it directly with nullptr.
    LV2_URID mapUri (LV2_URID_Map_Handle, const char* u)
    {
        if (auto found = ids.find (u); found != ids.end())
            return found->second;
        names.push_back (u);
        return ids[u] = (LV2_URID) names.size();
    }

    // The inverse of mapUri: 0, or an id above those handed out, gives nullptr.
    const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID id)
    {
        return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr;
    }
}

int main (int argc, char** argv)
{
    // Exactly one argument, the output directory; anything else exits with status 2.
    if (argc != 2)
        return 2;

    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUri };
    // The same 512 serves as maximum and nominal block length, matching the 512-frame audio
    // buffers and runs below.
    int32_t block = 512;
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), mapUri (nullptr, LV2_ATOM__Int), &block },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), mapUri (nullptr, LV2_ATOM__Int), &block },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature mapF { LV2_URID__map, &map }, unmapF { LV2_URID__unmap, &unmap },
                      optionsF { LV2_OPTIONS__options, (void*) options }, boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapF, &unmapF, &optionsF, &boundedF, nullptr };

    auto* world = lilv_world_new();
    lilv_world_load_all (world);
    auto* uriNode = lilv_new_uri (world, uri);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    // Exit status 1 when no plug-in with that URI is found on LV2_PATH.
    if (plugin == nullptr)
        return 1;

    struct Setting { const char* name; float width, enabled; };
    // Each setting gets a fresh instance, so a saved state carries nothing set for the other.
    for (const auto setting : { Setting { "wide-on", 1.0f, 1.0f }, Setting { "wide-off", 0.7f, 0.0f } })
    {
        auto* instance = lilv_plugin_instantiate (plugin, 48000.0, features);
        if (instance == nullptr)
            return 1;

        std::vector<float> audio[4];
        // Atom sequences need 8-byte alignment; both buffers start zeroed.
        alignas (8) uint8_t events[8336] {}, eventsOut[8336] {};
        // enabledPort starts at the setting's value, so the control port and the patch:Set for
        // enabled agree.
        float latency = 0, freeWheeling = 0, enabledPort = setting.enabled;
        // Ports are matched by symbol; a port whose symbol matches none of these is connected to
        // nullptr.
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i)));
            const std::string s (symbol);
            void* buffer = nullptr;
            if (s.rfind ("audio_", 0) == 0) { audio[i].resize (512); buffer = audio[i].data(); }
            else if (s == "in") buffer = events;
            else if (s == "out") buffer = eventsOut;
            else if (s == "latency") buffer = &latency;
            else if (s == "freeWheeling") buffer = &freeWheeling;
            else if (s == "enabled") buffer = &enabledPort;
            lilv_instance_connect_port (instance, i, buffer);
        }
        lilv_instance_activate (instance);

        // One patch:Set per property, as a host's generic controls send them.
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &map);
        lv2_atom_forge_set_buffer (&forge, events, sizeof (events));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [property, value] : { std::pair { "width", setting.width }, std::pair { "enabled", setting.enabled } })
        {
            LV2_Atom_Forge_Frame object;
            // Both messages are stamped at frame 0, the start of the first block.
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, mapUri (nullptr, LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, mapUri (nullptr, LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, mapUri (nullptr, (std::string (uri) + ":" + property).c_str()));
            lv2_atom_forge_key (&forge, mapUri (nullptr, LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        for (int b = 0; b < 4; ++b)
        {
            // The plug-in reads the output atom's size as the space it may fill, so it is reset to
            // the whole buffer before every run.
            reinterpret_cast<LV2_Atom*> (eventsOut)->size = sizeof (eventsOut) - sizeof (LV2_Atom);
            lilv_instance_run (instance, 512);
            // Later blocks carry no events.
            lv2_atom_forge_set_buffer (&forge, events, sizeof (events));
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            lv2_atom_forge_pop (&forge, &sequence);
        }

        // As jalv saves: the plug-in's own state and the value of every control input port.
        struct Ports { float* enabled; float* freeWheeling; } ports { &enabledPort, &freeWheeling };
        // Port values come through this callback: only enabled and freeWheeling yield a float, and
        // any other symbol gives nullptr.
        auto* state = lilv_state_new_from_instance (plugin, instance, &map, nullptr, nullptr, nullptr, nullptr,
            [] (const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void*
            {
                const auto& p = *static_cast<Ports*> (data);
                *size = sizeof (float);
                *type = mapUri (nullptr, LV2_ATOM__Float);
                const std::string s (symbol);
                return s == "enabled" ? p.enabled : s == "freeWheeling" ? p.freeWheeling : nullptr;
            },
            &ports, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        // The state lands in OUTPUT_DIR/<setting name>/state.ttl, e.g.
        // OUTPUT_DIR/wide-off/state.ttl.
        const auto dir = std::string (argv[1]) + "/" + setting.name;
        const auto status = lilv_state_save (world, &map, &unmap, state, nullptr, dir.c_str(), "state.ttl");
        // The save status is printed, not acted on; main still returns 0.
        std::printf ("%s: width %.2f, enabled %.0f -> %s (%d)\n", setting.name, setting.width, setting.enabled, dir.c_str(), status);
        lilv_state_free (state);
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    lilv_node_free (uriNode);
    lilv_world_free (world);
    return 0;
}
