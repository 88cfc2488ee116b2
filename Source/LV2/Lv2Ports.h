#pragma once

#include <cstdint>

/** Port indices of the plug-in, in the order dsp.ttl declares them. The last four are those of
    the earlier build under the same URI that this one had dropped: LV2 keeps every port of a URI
    in all its versions, so they are back, connection-optional, and do nothing but report. */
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
        eventsIn,       // atom sequence in; nothing is read from it
        eventsOut,      // atom sequence out; left empty at every run
        latency,        // always 0
        freeWheeling,   // read by no one: the processing is the same either way
        numPorts
    };

    constexpr bool isControl (uint32_t index) noexcept  { return index == width || index == enabled; }
}
