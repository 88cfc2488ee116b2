#pragma once

#include "HostBridge/MessageLoop.h"
#include "HostBridge/ProcessorHost.h"
#include "Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <limits>

/** One instance of the LV2 plug-in: the host's port buffers, its run calls and its state calls,
    translated to a HostBridge::ProcessorHost.

    Control ports and state agree by "the later write wins": a control port counts as written
    when its value differs from the one the adapter last saw in it. A restore takes the values
    the ports hold at that moment as seen (or, for a port not yet connected, those it holds at
    the next run), so ports the host leaves alone do not undo the restored blob, while a port
    the host writes after the restore becomes the parameter's value.
*/
class Lv2PluginInstance final
{
public:
    Lv2PluginInstance (double sampleRate, const LV2_Feature* const* features);

    void connectPort (uint32_t index, void* data) noexcept;
    void activate();
    void deactivate();
    void run (uint32_t numFrames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    HostBridge::ProcessorHost& getHost() noexcept  { return host; }

private:
    void applyChangedControlPorts() noexcept;
    void writeReportPorts() noexcept;

    // As in the framework's clients: a thread runs the framework's message loop while no editor
    // is open; an open editor hands the loop to the host's UI thread.
    HostBridge::MessageThread messageThread;
    HostBridge::ProcessorHost host { juce::AudioProcessor::wrapperType_LV2 };
    double sampleRate;
    int nominalBlockSize = 0;

    const LV2_URID_Map* map = nullptr;
    LV2_URID stateKey = 0, legacyStateKey = 0, chunkType = 0, stringType = 0, sequenceType = 0;

    std::array<float*, Lv2Ports::numPorts> ports {};
    // What the adapter last saw in each control port; NaN until the first run.
    std::array<float, Lv2Ports::numPorts> lastSeen;
    std::array<bool, Lv2Ports::numPorts> adoptAtNextRun {};
};
