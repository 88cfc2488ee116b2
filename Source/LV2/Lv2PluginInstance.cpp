#include "Lv2PluginInstance.h"

#include "Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    const juce::String pluginUri { QUELLMAR_LV2_URI };

    int readBlockLengthOption (const LV2_Options_Option* options, const LV2_URID_Map* map)
    {
        if (options == nullptr || map == nullptr)
            return 0;

        const auto intType = map->map (map->handle, LV2_ATOM__Int);
        const auto keys = { map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength),
                            map->map (map->handle, LV2_BUF_SIZE__maxBlockLength) };

        for (const auto key : keys)
            for (auto* o = options; o->key != 0; ++o)
                if (o->key == key && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
                    return *static_cast<const int32_t*> (o->value);
        return 0;
    }

    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
}

Lv2PluginInstance::Lv2PluginInstance (double rate, const LV2_Feature* const* features)
    : sampleRate (rate)
{
    lastSeen.fill (std::numeric_limits<float>::quiet_NaN());

    // Both are optional: without a map there is no state, without options no block length hint.
    map = findLv2Feature<const LV2_URID_Map*> (features, LV2_URID__map);
    nominalBlockSize = readBlockLengthOption (findLv2Feature<const LV2_Options_Option*> (features, LV2_OPTIONS__options), map);

    if (map != nullptr)
    {
        stateKey = map->map (map->handle, (pluginUri + "#state").toRawUTF8());
        legacyStateKey = map->map (map->handle, (pluginUri + ":StateString").toRawUTF8());
        chunkType = map->map (map->handle, LV2_ATOM__Chunk);
        stringType = map->map (map->handle, LV2_ATOM__String);
        sequenceType = map->map (map->handle, LV2_ATOM__Sequence);
    }
}

void Lv2PluginInstance::connectPort (uint32_t index, void* data) noexcept
{
    if (index < Lv2Ports::numPorts)
        ports[index] = static_cast<float*> (data);
}

void Lv2PluginInstance::activate()
{
    host.activate (sampleRate, nominalBlockSize);
}

void Lv2PluginInstance::deactivate()
{
    host.deactivate();
}

void Lv2PluginInstance::applyChangedControlPorts() noexcept
{
    for (const auto& [index, parameter] : { std::pair { Lv2Ports::width, HostBridge::ProcessorHost::width },
                                           std::pair { Lv2Ports::enabled, HostBridge::ProcessorHost::enabled } })
    {
        if (ports[index] == nullptr)
            continue;

        const auto value = *ports[index];
        const auto adopt = std::exchange (adoptAtNextRun[index], false);

        if (sameBits (value, lastSeen[index]))
            continue;

        lastSeen[index] = value;

        if (! adopt)
            host.setParameter (parameter, value);
    }
}

void Lv2PluginInstance::writeReportPorts() noexcept
{
    if (auto* latency = ports[Lv2Ports::latency])
        *latency = 0.0f;

    // An empty sequence: the host's capacity in `size` becomes the size of the body alone.
    if (auto* events = reinterpret_cast<LV2_Atom_Sequence*> (ports[Lv2Ports::eventsOut]))
    {
        events->atom.size = sizeof (LV2_Atom_Sequence_Body);
        events->atom.type = sequenceType;
        events->body = { 0, 0 };
    }
}

void Lv2PluginInstance::run (uint32_t numFrames) noexcept
{
    applyChangedControlPorts();

    if (ports[Lv2Ports::latency] != nullptr || ports[Lv2Ports::eventsOut] != nullptr)
        writeReportPorts();

    host.process (ports[Lv2Ports::audioInLeft], ports[Lv2Ports::audioInRight],
                  ports[Lv2Ports::audioOutLeft], ports[Lv2Ports::audioOutRight],
                  (int) juce::jmin (numFrames, (uint32_t) std::numeric_limits<int>::max()));
}

//==============================================================================
LV2_State_Status Lv2PluginInstance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    const auto blob = host.getState();
    return store (handle, stateKey, blob.getData(), blob.getSize(), chunkType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2PluginInstance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;

    if (const auto* data = retrieve (handle, stateKey, &size, &type, &flags))
    {
        if (type != chunkType)
            return LV2_STATE_ERR_BAD_TYPE;

        host.setState (data, size);
    }
    // Sessions saved by the framework's LV2 client carry the same blob as base64 text.
    else if (const auto* text = retrieve (handle, legacyStateKey, &size, &type, &flags))
    {
        if (type != stringType)
            return LV2_STATE_ERR_BAD_TYPE;

        const auto* chars = static_cast<const char*> (text);
        const auto length = strnlen (chars, juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
        juce::MemoryBlock blob;

        if (blob.fromBase64Encoding (juce::String::fromUTF8 (chars, (int) length)))
            host.setState (blob.getData(), blob.getSize());
    }
    else
    {
        return LV2_STATE_SUCCESS;
    }

    // Restore runs apart from `run` (LV2's instantiation class), so these need no guard.
    for (const auto index : { Lv2Ports::width, Lv2Ports::enabled })
    {
        if (ports[index] != nullptr)
            lastSeen[index] = *ports[index];
        else
            adoptAtNextRun[index] = true;
    }

    return LV2_STATE_SUCCESS;
}
