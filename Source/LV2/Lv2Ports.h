#pragma once

#include <array>
#include <cstdint>

/** The ports of the plug-in, by what they do. Each of the bundle's two URIs numbers them its own
    way (a Layout): the current plug-in as dsp.ttl declares it, the one under the earlier builds'
    URI as earlier.ttl does, at the indices those builds gave them. */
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

    /** What the port at each index does; indices past the end are no ports. */
    struct Layout
    {
        std::array<uint32_t, numPorts> roles;
        uint32_t size;
    };

    // The current plug-in: its index is the role.
    inline constexpr Layout current { { audioInLeft, audioInRight, audioOutLeft, audioOutRight, width, enabled }, 6 };

    // The earlier builds' URI: their ports at their indices, width added last.
    inline constexpr Layout earlier { { audioInLeft, audioInRight, audioOutLeft, audioOutRight, eventsIn, eventsOut,
                                        latency, freeWheeling, enabled, width }, 10 };

    constexpr bool isControl (uint32_t role) noexcept  { return role == width || role == enabled; }

    /** The role of the port at `index`, or numPorts for an index the layout has no port at. */
    constexpr uint32_t roleAt (const Layout& layout, uint32_t index) noexcept
    {
        return index < layout.size ? layout.roles[index] : numPorts;
    }

    /** The index the layout gives the port with `role`, or numPorts if it has none. */
    constexpr uint32_t indexOf (const Layout& layout, uint32_t role) noexcept
    {
        for (uint32_t i = 0; i < layout.size; ++i)
            if (layout.roles[i] == role)
                return i;
        return numPorts;
    }

    static_assert (indexOf (current, width) == 4 && indexOf (current, enabled) == 5);
    static_assert (indexOf (earlier, width) == 9 && indexOf (earlier, enabled) == 8);
}
