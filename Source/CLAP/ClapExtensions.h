#pragma once

#include <clap/plugin.h>

class ClapPlugin;

/** The C function tables the host calls through, each forwarding to the instance. */
namespace ClapExtensions
{
    /** The plug-in's own table, bound to `instance`. */
    clap_plugin_t makePlugin (const clap_plugin_descriptor_t* descriptor, ClapPlugin* instance);

    /** The extension table for an ID, or null for one we do not offer. */
    const void* find (const char* id);
}
