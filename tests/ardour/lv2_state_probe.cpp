// A minimal LV2 host that tells what the plug-in itself announces after a state restore.
// It loads the LV2 build, restores the state string a host saved for it, runs one block and
// prints every patch:Set message the plug-in sends to the host, one key=value line each:
//
//     announced.<prefix>.<parameter>=<value>
//
// The round-trip suite uses it to tell a host that ignores these messages apart from a
// plug-in that never sends them.
//
// Usage: lv2_state_probe <bundle folder> <state.ttl> <prefix>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Port order of the framework's LV2 client for a stereo effect without MIDI.
    enum Port : uint32_t { inLeft, inRight, outLeft, outRight, control, notify, latency, freeWheeling, enabled };

    constexpr int blockSize = 256;
    constexpr int32_t maxBlockSize = 512;
    constexpr int32_t sequenceSize = 65536;

    std::map<std::string, LV2_URID> uridsByUri;
    std::vector<std::string> urisByUrid { "" };
    std::string savedState;

    LV2_URID map (LV2_URID_Map_Handle, const char* uri)
    {
        if (const auto it = uridsByUri.find (uri); it != uridsByUri.end())
            return it->second;

        urisByUrid.push_back (uri);
        return uridsByUri[uri] = (LV2_URID) (urisByUrid.size() - 1);
    }

    LV2_URID map (const char* uri)  { return map (nullptr, uri); }

    // Hands the plug-in the one state property it stores: its state string.
    const void* retrieve (LV2_State_Handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        if (urisByUrid[key].find ("StateString") == std::string::npos)
            return nullptr;

        *size = savedState.size() + 1;
        *type = map (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return savedState.c_str();
    }

    bool readSavedState (const char* path)
    {
        std::ifstream file (path);
        std::stringstream text;
        text << file.rdbuf();
        const auto ttl = text.str();

        std::smatch match;
        if (! std::regex_search (ttl, match, std::regex ("StateString> \"([^\"]*)\"")))
            return false;

        savedState = match[1];
        return true;
    }

    // The property URI ends in the parameter ID after the plug-in URI's separator.
    std::string parameterId (LV2_URID property)
    {
        const auto& uri = urisByUrid[property];
        return uri.substr (uri.find_last_of (":/#") + 1);
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s <bundle folder> <state.ttl> <prefix>\n", argv[0]);
        return 2;
    }

    const std::string bundle = argv[1], prefix = argv[3];

    if (! readSavedState (argv[2]))
    {
        std::fprintf (stderr, "%s: no state string\n", argv[2]);
        return 1;
    }

    auto* library = dlopen ((bundle + "/libQuellmar.so").c_str(), RTLD_NOW);

    if (library == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return 1;
    }

    const auto getDescriptor = (LV2_Descriptor_Function) dlsym (library, "lv2_descriptor");
    const auto* descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;

    if (descriptor == nullptr)
    {
        std::fprintf (stderr, "no LV2 descriptor\n");
        return 1;
    }

    LV2_URID_Map mapFeatureData { nullptr, map };
    const float sampleRate = 48000.0f;
    const std::array<LV2_Options_Option, 4> options {{
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockSize },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), map (LV2_ATOM__Int), &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_PARAMETERS__sampleRate), sizeof (float), map (LV2_ATOM__Float), &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } }};
    const LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options.data()) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    auto* instance = descriptor->instantiate (descriptor, sampleRate, bundle.c_str(), features);

    if (instance == nullptr)
    {
        std::fprintf (stderr, "instantiation failed\n");
        return 1;
    }

    std::array<std::vector<float>, 4> audio;
    alignas (8) static uint8_t controlBuffer[sequenceSize], notifyBuffer[sequenceSize];
    float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;

    for (uint32_t i = inLeft; i <= outRight; ++i)
    {
        audio[i].assign (maxBlockSize, 0.0f);
        descriptor->connect_port (instance, i, audio[i].data());
    }

    descriptor->connect_port (instance, control, controlBuffer);
    descriptor->connect_port (instance, notify, notifyBuffer);
    descriptor->connect_port (instance, latency, &latencyValue);
    descriptor->connect_port (instance, freeWheeling, &freeWheelingValue);
    descriptor->connect_port (instance, enabled, &enabledValue);
    descriptor->activate (instance);

    const auto runBlock = [&]
    {
        auto* input = reinterpret_cast<LV2_Atom_Sequence*> (controlBuffer);
        input->atom = { sizeof (LV2_Atom_Sequence_Body), map (LV2_ATOM__Sequence) };
        input->body = { 0, 0 };

        // The host offers the whole buffer; the plug-in writes its sequence into it.
        auto* output = reinterpret_cast<LV2_Atom_Sequence*> (notifyBuffer);
        output->atom = { (uint32_t) (sizeof notifyBuffer - sizeof (LV2_Atom)), map (LV2_ATOM__Chunk) };

        descriptor->run (instance, blockSize);
        return output;
    };

    // A fresh instance runs once first, so that only what the restore causes is printed.
    runBlock();

    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    const LV2_Feature* noFeatures[] { nullptr };

    if (state == nullptr || state->restore (instance, retrieve, nullptr, 0, noFeatures) != LV2_STATE_SUCCESS)
    {
        std::fprintf (stderr, "state restore failed\n");
        return 1;
    }

    auto* announcements = runBlock();

    LV2_ATOM_SEQUENCE_FOREACH (announcements, event)
    {
        if (event->body.type != map (LV2_ATOM__Object))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != map (LV2_PATCH__Set))
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, map (LV2_PATCH__property), &property, map (LV2_PATCH__value), &value, 0);

        if (property != nullptr && value != nullptr && property->type == map (LV2_ATOM__URID)
            && value->type == map (LV2_ATOM__Float))
        {
            std::printf ("announced.%s.%s=%g\n", prefix.c_str(),
                         parameterId (reinterpret_cast<const LV2_Atom_URID*> (property)->body).c_str(),
                         (double) reinterpret_cast<const LV2_Atom_Float*> (value)->body);
        }
    }

    descriptor->deactivate (instance);
    descriptor->cleanup (instance);
    return 0;
}
