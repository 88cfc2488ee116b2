#pragma once

#include "ClapEditor.h"
#include "ClapParameters.h"

#include "../HostBridge/MessageLoop.h"
#include "../HostBridge/ProcessorHost.h"

#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

/** One plug-in instance as the host sees it: the processor, its parameters, its editor, and
    the plug-in's answers to the host's calls. The C entry points in ClapExtensions.cpp forward here.
*/
class ClapPlugin final
{
public:
    ClapPlugin (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~ClapPlugin();

    const clap_plugin_t* clapPlugin() const noexcept  { return &plugin; }
    static ClapPlugin& from (const clap_plugin_t* p) noexcept  { return *static_cast<ClapPlugin*> (p->plugin_data); }

    // Lifecycle
    bool init();
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    void reset() noexcept;
    clap_process_status process (const clap_process_t& process) noexcept;
    const void* getExtension (const char* id) const;
    void onMainThread();

    // State
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // Parameters
    ClapParameters& getParameters() noexcept  { return parameters; }
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // Editor
    bool isGuiApiSupported (const char* api, bool floating) const;
    bool createGui();
    void destroyGui();
    ClapEditor* getGui() const noexcept  { return gui.get(); }
    void onTimer (clap_id timer);

private:
    void processRange (const float* const* in, float* const* out, uint32_t start, uint32_t numFrames) noexcept;

    clap_plugin_t plugin;
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;

    HostBridge::MessageThread messageThread;
    HostBridge::ProcessorHost bridge;
    ClapParameters parameters { bridge };

    double activeSampleRate = 0.0;
    uint32_t activeMaxFrames = 0;

    std::unique_ptr<ClapEditor> gui;
    clap_id guiTimer = CLAP_INVALID_ID;
};
