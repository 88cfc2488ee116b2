#pragma once

#include <clap/plugin.h>

class ClapPlugin;

/** The C function tables the host calls through: one named function per entry point, in each
    header's order, each checking its thread marking before it forwards to the instance. */
namespace ClapEntryPoints
{
    /** The plug-in's own table, bound to `instance`. */
    clap_plugin_t makePlugin (const clap_plugin_descriptor_t* descriptor, ClapPlugin* instance);

    /** The extension table for an ID, or null for one we do not offer. */
    const void* findExtension (const char* id);
}
