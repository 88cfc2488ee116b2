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

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
    {
        return index == 0 ? &descriptor : nullptr;
    },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0
            || ! clap_version_is_compatible (host->clap_version))
            return nullptr;

        return (new ClapPlugin (host, &descriptor))->clapPlugin();
    }
};
}

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) -> bool { return true; },
    [] () {},
    [] (const char* id) -> const void*
    {
        return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    }
};
