#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** The built bundle loaded through lilv, the LV2 host library jalv and Ardour use: one world for
    the process, a URID map and the options a host offers. lilv's world is not thread-safe, so
    every call that reaches it (instantiate, free, state) goes through `worldLock()`; the plug-in's
    own calls (activate, run, deactivate) on an instance need no lock. */
class LilvHost
{
public:
    static constexpr uint32_t maxBlock = 512;

    /** Loads the bundle the build made and finds the plug-in with this URI in it (the current
        one unless told); the plug-in is null when it did not load. */
    explicit LilvHost (const char* uri = QUELLMAR_LV2_URI);
    ~LilvHost();

    const LilvPlugin* plugin() const noexcept  { return lv2Plugin; }
    LilvWorld* world() const noexcept  { return lv2World; }
    const LV2_Feature* const* features() const noexcept  { return featureList.data(); }
    LV2_URID_Map* map() noexcept  { return &mapFeature; }
    LV2_URID_Unmap* unmap() noexcept  { return &unmapFeature; }
    std::mutex& worldLock() noexcept  { return lock; }

private:
    LilvWorld* lv2World = nullptr;
    const LilvPlugin* lv2Plugin = nullptr;

    std::mutex lock, mapLock;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

    int32_t blockLength = (int32_t) maxBlock;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeatureEntry {}, unmapFeatureEntry {}, optionsFeatureEntry {};
    std::vector<const LV2_Feature*> featureList;
};

/** One instance with its port buffers, connected as a host connects them: stereo audio out of
    place, a float for every control input (its default to start with), null for any
    connection-optional port the host leaves alone. */
class LilvPluginInstance
{
public:
    LilvPluginInstance (LilvHost& host, double sampleRate);
    ~LilvPluginInstance();

    bool valid() const noexcept  { return instance != nullptr; }
    LilvInstance* lilvInstance() const noexcept  { return instance; }

    void activate();
    void deactivate();

    /** Runs n frames of the input buffers into the output buffers. */
    void run (uint32_t n);

    /** The control input with this symbol, or null. */
    float* control (const char* symbol);

    /** The instance's state as lilv saves it (ports and the plug-in's own state). */
    LilvState* save();
    void restore (const LilvState* state);

    std::vector<float> inLeft, inRight, outLeft, outRight;

private:
    LilvHost& host;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::map<std::string, std::unique_ptr<float>> controls;   // stable addresses for the ports
};

/** How many threads the process has now (/proc/self/task). */
int threadsInProcess();
