/*
 * Turns an LV2 host's calls into HeadlessProcessor calls. The constructor reads the optional URID
 * map and options features. `run` first turns changed control-port values into parameter values,
 * then processes the connected stereo buffers. save and restore move the processor's blob as a
 * chunk under a mapped key, and restore falls back to base64 text under an older key. Each port's
 * lastSeen, applyNext and adoptNext record is shared by `run` and `restore`, and decides whether
 * the next run applies the port's value.
 */
#include "Lv2PluginInstance.h"

#include "Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace
{
    const std::string pluginUri { QUELLMAR_LV2_URI };

    // Looks for the nominal length across all options before the maximum one, so nominal wins
    // wherever it sits in the list. The result is 0 when neither feature or neither key is
    // offered.
    int readBlockLengthOption (const LV2_Options_Option* options, const LV2_URID_Map* map)
    {
        if (options == nullptr || map == nullptr)
            return 0;

        const auto intType = map->map (map->handle, LV2_ATOM__Int);
        const LV2_URID keys[] { map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength),
                                map->map (map->handle, LV2_BUF_SIZE__maxBlockLength) };

        for (const auto key : keys)
            for (auto* o = options; o->key != 0; ++o)
                if (o->key == key && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
                    return *static_cast<const int32_t*> (o->value);
        return 0;
    }

    // Compares bits, not values. 0.0 and -0.0 differ, and a NaN equals an identical earlier NaN,
    // so an unchanged NaN port does not count as a change at every run.
    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
}

Lv2PluginInstance::Lv2PluginInstance (double rate, const LV2_Feature* const* features)
    : sampleRate (rate)
{
    // Both are optional: without a map there is no state, without options no block length hint.
    map = findLv2Feature<const LV2_URID_Map*> (features, LV2_URID__map);
    // Stays 0 without a hint, and `activate` passes that 0 as the maximum block size.
    nominalBlockSize = readBlockLengthOption (findLv2Feature<const LV2_Options_Option*> (features, LV2_OPTIONS__options), map);

    if (map != nullptr)
    {
        // The current chunk and the older base64 text live under two distinct keys derived from
        // the plug-in's URI.
        stateKey = map->map (map->handle, (pluginUri + "#state").c_str());
        legacyStateKey = map->map (map->handle, (pluginUri + ":StateString").c_str());
        chunkType = map->map (map->handle, LV2_ATOM__Chunk);
        stringType = map->map (map->handle, LV2_ATOM__String);
    }
}

void Lv2PluginInstance::connectPort (uint32_t index, void* data) noexcept
{
    // An index of 10 or more is ignored.
    if (index < Lv2Ports::numPorts)
        ports[index] = static_cast<float*> (data);
}

void Lv2PluginInstance::activate() noexcept
{
    processor.activate (sampleRate, nominalBlockSize);
}

void Lv2PluginInstance::deactivate() noexcept
{
    processor.deactivate();
}

void Lv2PluginInstance::applyControlPorts() noexcept
{
    for (auto& control : controls)
    {
        const auto* port = ports[control.index];

        if (port == nullptr)
            continue;

        const auto value = *port;
        // Cleared at every run, whether or not the value changed.
        const auto adopt = std::exchange (control.adoptNext, false);

        if (sameBits (value, control.lastSeen) && ! control.applyNext)
            continue;

        control.lastSeen = value;
        control.applyNext = false;

        // An adopted or NaN value still becomes lastSeen, so it is not looked at again until the
        // port changes. The enabled port maps 0.5 to 1, and 0 or -1 to 0.
        if (adopt || std::isnan (value))
            continue;

        // lv2:enabled: on above 0. The parameter's own threshold is for the other formats' hosts.
        const auto plain = control.parameter == ParameterRules::enabled ? (value > 0.0f ? 1.0f : 0.0f) : value;
        processor.setParameter (control.parameter, plain);
    }
}

void Lv2PluginInstance::run (uint32_t numFrames) noexcept
{
    // Runs before processing, so the block already uses this run's port values.
    applyControlPorts();
    processor.process (ports[Lv2Ports::audioInLeft], ports[Lv2Ports::audioInRight],
                       ports[Lv2Ports::audioOutLeft], ports[Lv2Ports::audioOutRight], numFrames);
}

//==============================================================================
LV2_State_Status Lv2PluginInstance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    juce::MemoryBlock blob;
    processor.getState (blob);
    return store (handle, stateKey, blob.getData(), blob.getSize(), chunkType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2PluginInstance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;

    // The older key is read only when no chunk is stored under the current key.
    if (const auto* data = retrieve (handle, stateKey, &size, &type, &flags))
    {
        if (type != chunkType)
            return LV2_STATE_ERR_BAD_TYPE;

        // The host restores the port values as well, so the next run applies them even if they
        // look unchanged.
        if (processor.setState (data, size))
            portsApplyAtNextRun();
    }
    // Sessions saved by the earlier build carry the same blob as base64 text.
    else if (const auto* text = retrieve (handle, legacyStateKey, &size, &type, &flags))
    {
        if (type != stringType)
            return LV2_STATE_ERR_BAD_TYPE;

        const auto* chars = static_cast<const char*> (text);
        // Stops at a NUL or at the stored size, and is capped so that the int cast below cannot
        // overflow.
        const auto length = strnlen (chars, std::min (size, (size_t) std::numeric_limits<int>::max()));
        juce::MemoryBlock blob;

        if (blob.fromBase64Encoding (juce::String::fromUTF8 (chars, (int) length)) && processor.setState (blob.getData(), blob.getSize()))
            portsWaitForTheHost();
    }

    // Missing state, or state the processor rejects, still counts as success.
    return LV2_STATE_SUCCESS;
}

// Restore runs apart from `run` (LV2's instantiation class), so the port records need no guard.
void Lv2PluginInstance::portsApplyAtNextRun() noexcept
{
    for (auto& control : controls)
    {
        control.applyNext = true;
        control.adoptNext = false;
    }
}

void Lv2PluginInstance::portsWaitForTheHost() noexcept
{
    for (auto& control : controls)
    {
        // Records the port's present value as seen, so only a later host write applies. An
        // unconnected port takes its first value at the next run without applying it.
        control.applyNext = false;

        if (const auto* port = ports[control.index])
            control.lastSeen = *port;
        else
            control.adoptNext = true;
    }
}
