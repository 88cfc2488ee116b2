#pragma once

#include "Core/HeadlessProcessor.h"
#include "Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>

/** One instance of the LV2 plug-in: the host's port buffers, its run calls and its state calls,
    translated to a HeadlessProcessor. No framework processor, message thread or display.

    The sound follows what the host shows: at every run the parameters take the control ports'
    values (`enabled` is on above 0, as lv2:enabled means). A restore sets the parameters until
    the next run, whose port values then apply: steady if it is the first run after activation,
    ramped otherwise. A save right after a restore, with no run between, saves what was restored.

    One exception, for sessions of the earlier build, whose plug-in had no control ports: their
    state (the base64 text under the old key) comes with no port values for the host to restore,
    so after such a restore the ports count only once the host writes them.
*/
class Lv2PluginInstance final
{
public:
    Lv2PluginInstance (double sampleRate, const LV2_Feature* const* features);

    void connectPort (uint32_t index, void* data) noexcept;
    void activate() noexcept;
    void deactivate() noexcept;
    void run (uint32_t numFrames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    void applyControlPorts() noexcept;
    void portsApplyAtNextRun() noexcept;
    void portsWaitForTheHost() noexcept;

    HeadlessProcessor processor;
    double sampleRate;
    int nominalBlockSize = 0;

    const LV2_URID_Map* map = nullptr;
    LV2_URID stateKey = 0, legacyStateKey = 0, chunkType = 0, stringType = 0;

    std::array<float*, Lv2Ports::numPorts> ports {};

    struct ControlPort
    {
        uint32_t index;
        ParameterRules::Parameter parameter;
        float lastSeen = 0.0f;         // the value the port held at the last run
        bool applyNext = true;         // the next run applies the port whatever it holds
        bool adoptNext = false;        // the next run takes the port's value as seen, without applying it
    };

    std::array<ControlPort, 2> controls { ControlPort { Lv2Ports::width, ParameterRules::width },
                                          ControlPort { Lv2Ports::enabled, ParameterRules::enabled } };
};
