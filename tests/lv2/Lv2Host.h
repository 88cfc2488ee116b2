#pragma once

#include "Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

/** A minimal LV2 host for tests: loads the built binary with dlopen, maps URIDs, and keeps the
    port buffers and a saved state the way a host does. */
class Lv2Host
{
public:
    struct SavedState
    {
        std::map<LV2_URID, std::pair<uint32_t, std::vector<char>>> items;   // key -> (type, value)
    };

    static const LV2_Descriptor* descriptor();

    /** Instantiates with urid:map unless `withFeatures` is false (then with no features at all). */
    explicit Lv2Host (bool withFeatures = true, double sampleRate = 48000.0);
    ~Lv2Host();

    bool valid() const  { return handle != nullptr; }

    void activate()    { desc->activate (handle); }
    void deactivate()  { desc->deactivate (handle); }

    /** Runs one block; the audio ports point at inL/inR and outL/outR. */
    void run (const float* inL, const float* inR, float* outL, float* outR, uint32_t n);

    float width = 0.0f, enabled = 1.0f;   // the control port buffers

    SavedState save();
    LV2_State_Status restore (const SavedState& state);

    LV2_URID map (const std::string& uri);
    std::string unmap (LV2_URID id) const;

private:
    const LV2_Descriptor* desc = nullptr;
    LV2_Handle handle = nullptr;
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map mapFeature {};
};

/** The processor's XML text inside a saved blob, or an empty string when there is none. */
std::string xmlOfBlob (const std::vector<char>& blob);
