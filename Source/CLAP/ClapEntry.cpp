// The library's entry point and its plug-in factory. Every call here may come from any thread
// (the headers mark them all thread-safe), so none of them starts the framework: an instance is
// only allocated in create_plugin, and its set-up waits for `init` on the host's main thread.
#include "ClapPlugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstring>

#ifndef QUELLMAR_VERSION_STRING
 #error "The build passes the version from VERSION"
#endif

namespace
{
const char* const features[] { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr };

const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    "audio.tarnwick.quellmar",
    "Quellmar",
    "Tarnwick Audio",
    "https://tarnwick.audio",
    "",
    "",
    QUELLMAR_VERSION_STRING,
    "Stereo width: narrows towards mono with the bass kept apart, or widens",
    const_cast<const char**> (features)
};

//==============================================================================
// clap_plugin_factory (plugin-factory.h)
uint32_t clap_factory_get_plugin_count (const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* clap_factory_get_plugin_descriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin_t* clap_factory_create_plugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
    if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0
        || ! clap_version_is_compatible (host->clap_version))
        return nullptr;

    return (new ClapPlugin (host, &descriptor))->clapPlugin();
}

const clap_plugin_factory_t factory {
    clap_factory_get_plugin_count,
    clap_factory_get_plugin_descriptor,
    clap_factory_create_plugin
};

//==============================================================================
// clap_plugin_entry (entry.h)
bool clap_entry_init (const char*)
{
    return true;
}

void clap_entry_deinit() {}

const void* clap_entry_get_factory (const char* id)
{
    return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
}

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    clap_entry_init,
    clap_entry_deinit,
    clap_entry_get_factory
};
