#pragma once

#include "ClapGui.h"
#include "ClapParameters.h"
#include "ClapThreadCheck.h"

#include "Core/HeadlessProcessor.h"

#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

/** One plug-in instance as the host sees it: the audio side, its parameters, the GUI while the
    host shows one, and the plug-in's answers to the host's calls. The C entry points in
    ClapEntryPoints.cpp check each call's thread and forward here.

    The members are declared in the order they depend on each other, so they go in reverse: the
    GUI (which reaches the parameters and the audio side) first, the audio side last.
*/
class ClapPlugin final
{
public:
    ClapPlugin (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~ClapPlugin();

    const clap_plugin_t* clapPlugin() const noexcept  { return &plugin; }
    static ClapPlugin& from (const clap_plugin_t* p) noexcept  { return *static_cast<ClapPlugin*> (p->plugin_data); }

    void attachThreadCheck() noexcept  { threadCheck.attach (host); }
    const ClapThreadCheck& threads() const noexcept  { return threadCheck; }
    bool isActive() const noexcept  { return active; }

    // Lifecycle
    bool init();
    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();
    void reset() noexcept;
    clap_process_status process (const clap_process_t& process) noexcept;
    void onMainThread();

    // State
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // Parameters
    ClapParameters& getParameters() noexcept  { return audio->parameters; }
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // GUI
    bool isGuiApiSupported (const char* api, bool floating) const;
    bool createGui();
    void destroyGui();
    ClapGui* getGui() const noexcept  { return gui.get(); }
    bool setGuiScale (double scale);
    void onTimer (clap_id timer);

private:
    void processRange (const float* const* in, float* const* out, uint32_t start, uint32_t numFrames) noexcept;
    ClapGui::Values hostValues() const noexcept;
    void editorChanged (const ClapGui::Change& change);

    /** Asks the host for `on_main_thread` once, until it has come: any thread, no allocation. */
    void requestMainThreadCallback() noexcept;

    clap_plugin_t plugin;
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    ClapThreadCheck threadCheck;

    /** The audio side and its parameters, made in `init`: `create_plugin` may run on any thread.
        It starts no thread and needs no display; the framework runs only while a GUI exists. */
    struct AudioSide
    {
        HeadlessProcessor processor;
        ClapParameters parameters { processor };
    };

    std::unique_ptr<AudioSide> audio;

    double activeSampleRate = 0.0;
    uint32_t activeMaxFrames = 0;
    bool active = false;

    // The GUI's lifetime: set and cleared on the main thread, read by the audio thread.
    std::atomic<bool> guiOpen { false };
    std::atomic<bool> callbackRequested { false };
    std::unique_ptr<ClapGui> gui;
    clap_id guiTimer = CLAP_INVALID_ID;
};
