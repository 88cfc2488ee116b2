#pragma once

#include <cstdint>

/** Port indices of the plug-in, in the order dsp.ttl declares them. */
namespace Lv2Ports
{
    enum : uint32_t
    {
        audioInLeft = 0,
        audioInRight,
        audioOutLeft,
        audioOutRight,
        width,
        enabled,
        numPorts
    };

    constexpr bool isControl (uint32_t index) noexcept  { return index == width || index == enabled; }
}
