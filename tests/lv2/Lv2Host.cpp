/*
 * Loads the built binary once, instantiates one plug-in per Lv2Host with or without urid:map, and
 * points its control ports at the width and enabled fields for the instance's whole life. Audio
 * ports are connected anew on every run. URIs map to ids through the uris table, which the map
 * feature's callback reaches through its handle. Save and restore pass the state interface's key,
 * type and bytes through a SavedState.
 */
#include "Lv2Host.h"

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

const LV2_Descriptor* Lv2Host::descriptor()
{
    // The lambda runs only on the first call; a failed dlopen throws, and a binary without the
    // entry point yields nullptr.
    static const LV2_Descriptor* const d = []
    {
        auto* library = dlopen (QUELLMAR_LV2_BINARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            throw std::runtime_error (dlerror());
        auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        return entry != nullptr ? entry (0) : nullptr;
    }();
    return d;
}

Lv2Host::Lv2Host (bool withFeatures, double sampleRate)
    : desc (descriptor())
{
    // The callback casts its handle back to this object, so the instance's lookups land in this
    // host's uris table.
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2Host*> (h)->map (uri); };

    const LV2_Feature mapEntry { LV2_URID__map, &mapFeature };
    const LV2_Feature* features[] { &mapEntry, nullptr };
    const LV2_Feature* none[] { nullptr };

    // With features off, the list holds only its null terminator.
    handle = desc->instantiate (desc, sampleRate, "/nonexistent/", withFeatures ? features : none);

    if (handle != nullptr)
    {
        desc->connect_port (handle, Lv2Ports::width, &width);
        desc->connect_port (handle, Lv2Ports::enabled, &enabled);
    }
}

Lv2Host::~Lv2Host()
{
    if (handle != nullptr)
        desc->cleanup (handle);
}

void Lv2Host::run (const float* inL, const float* inR, float* outL, float* outR, uint32_t n)
{
    // Connecting the audio ports on each run lets callers pass any buffers, including one buffer
    // as both input and output.
    desc->connect_port (handle, Lv2Ports::audioInLeft, const_cast<float*> (inL));
    desc->connect_port (handle, Lv2Ports::audioInRight, const_cast<float*> (inR));
    desc->connect_port (handle, Lv2Ports::audioOutLeft, outL);
    desc->connect_port (handle, Lv2Ports::audioOutRight, outR);
    desc->run (handle, n);
}

LV2_URID Lv2Host::map (const std::string& uri)
{
    // emplace keeps an existing entry, so a URI keeps its first id; ids run 1, 2, 3, so none is 0.
    const auto [it, added] = uris.emplace (uri, (LV2_URID) uris.size() + 1);
    return it->second;
}

std::string Lv2Host::unmap (LV2_URID id) const
{
    for (const auto& [uri, value] : uris)
        if (value == id)
            return uri;
    return {};
}

Lv2Host::SavedState Lv2Host::save()
{
    const auto* state = static_cast<const LV2_State_Interface*> (desc->extension_data (LV2_STATE__interface));
    SavedState saved;
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        const auto* bytes = static_cast<const char*> (value);
        static_cast<SavedState*> (h)->items[key] = { type, std::vector<char> (bytes, bytes + size) };
        return LV2_STATE_SUCCESS;
    };
    // A failed save drops any items already stored, so callers see an empty state.
    if (state->save (handle, store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr) != LV2_STATE_SUCCESS)
        saved.items.clear();
    return saved;
}

LV2_State_Status Lv2Host::restore (const SavedState& saved)
{
    const auto* state = static_cast<const LV2_State_Interface*> (desc->extension_data (LV2_STATE__interface));
    const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
    {
        const auto& items = static_cast<const SavedState*> (h)->items;
        const auto it = items.find (key);
        if (it == items.end())
            return nullptr;
        *size = it->second.second.size();
        *type = it->second.first;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return it->second.second.data();
    };
    return state->restore (handle, retrieve, const_cast<SavedState*> (&saved), 0, nullptr);
}

std::string xmlOfBlob (const std::vector<char>& blob)
{
    // The blob is a 4-byte tag, a 4-byte length, the text and one trailing byte: text of 100 bytes
    // makes a 109-byte blob.
    if (blob.size() < 9 || std::memcmp (blob.data(), "VC2!", 4) != 0)
        return {};
    uint32_t length = 0;
    std::memcpy (&length, blob.data() + 4, 4);
    return length + 9 == blob.size() ? std::string (blob.data() + 8, length) : std::string();
}
