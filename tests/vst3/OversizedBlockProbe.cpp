// Loads a built VST3 module with nothing but the format's own interfaces and plays it blocks
// longer than the size announced in setupProcessing, which VST3 forbids and some hosts send
// anyway. At the default settings the plug-in passes audio through bit for bit, so the output
// must equal the input; under AddressSanitizer any overrun of the client's buffers is reported.
//
//   QuellmarVst3BlockProbe <path to the module's .so>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace Steinberg;

namespace
{
    // This is the largest block the probe announces in setupProcessing. Every block above it
    // breaks that promise.
    constexpr int32 announcedBlockSize = 256;
    // The list covers a block equal to the announced size, larger ones (1000, one over at 257, and
    // 4096), and a small one at 3.
    constexpr int32 blockSizes[] = { 256, 1000, 257, 4096, 3 };

    // It prints the reason and returns 1, so main can return its result directly.
    int fail (const char* what)
    {
        std::fprintf (stderr, "VST3 block probe: %s\n", what);
        return 1;
    }

    // Following the VST3 rule, a successful queryInterface returns a pointer that carries its own
    // reference, which the caller must release.
    template <typename Interface>
    Interface* queryFrom (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;
        return object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    /** Plays one block of n frames; false when the output is not the input's bits. */
    bool playBlock (Vst::IAudioProcessor& processor, int32 n, std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        // The buffers are new each call and exactly n frames long, so any access past frame n
        // leaves the heap allocation where AddressSanitizer can see it.
        std::vector<float> in[2], out[2];

        for (int c = 0; c < 2; ++c)
        {
            in[c].resize ((size_t) n);
            // The outputs start at zero, so a plug-in that leaves them alone cannot match the
            // noise input.
            out[c].assign ((size_t) n, 0.0f);

            for (auto& sample : in[c])
                sample = noise (random);
        }

        float* inChannels[] = { in[0].data(), in[1].data() };
        float* outChannels[] = { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inChannels;
        outBus.channelBuffers32 = outChannels;

        // Value-initialisation leaves the parameter changes, events and process context null, so
        // the block carries audio only.
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;

        if (processor.process (data) != kResultOk)
            return false;

        // memcmp compares bits, so even a sign flip on a zero or a different NaN counts as a
        // difference.
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (in[c].data(), out[c].data(), sizeof (float) * (size_t) n) != 0)
                return false;

        return true;
    }
}

int main (int argc, char** argv)
{
    // Line buffering sends each result line out as soon as it is printed, so the lines reach the
    // log even if a later block crashes the process.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);   // each line out before any crash

    if (argc != 2)
        return fail ("usage: QuellmarVst3BlockProbe <module .so>");

    // RTLD_NOW resolves every symbol at load time, so a module with unresolved symbols fails here
    // and not partway through the run.
    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
        return fail (dlerror());

    using EntryFunction = bool (*) (void*);
    using ExitFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (PLUGIN_API*)();
    const auto moduleEntry = reinterpret_cast<EntryFunction> (dlsym (module, "ModuleEntry"));
    const auto moduleExit = reinterpret_cast<ExitFunction> (dlsym (module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (module, "GetPluginFactory"));

    // The short-circuit calls ModuleEntry, with the dlopen handle, only once all three entry
    // points have been found.
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! moduleEntry (module))
        return fail ("the module lacks or refuses its entry points");

    auto* factory = getFactory();
    Vst::IComponent* component = nullptr;

    // The loop stops at the first class in the audio-effect category that yields a component.
    for (int32 i = 0; factory != nullptr && i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};

        // A failed createInstance leaves component null, so the search goes on to the next class.
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
    }

    // The component is initialised with no host context.
    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        return fail ("no audio component could be made");

    auto* processor = queryFrom<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);

    if (processor == nullptr)
        return fail ("the component has no audio processor");

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // The fields, in order, are the process mode, the sample size, the largest block the host
    // promises, and the sample rate.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, announcedBlockSize, 48000.0 };

    // setBusArrangements reports success as kResultTrue, not kResultOk. The buses are activated
    // and processing is set up before setActive.
    if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue
        || component->activateBus (Vst::kAudio, Vst::kInput, 0, true) != kResultOk
        || component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk
        || processor->setupProcessing (setup) != kResultOk
        || component->setActive (true) != kResultOk)
        return fail ("stereo in and out at 48 kHz was refused");

    processor->setProcessing (true);
    // A fixed seed gives the same noise on every run, so a failure can be reproduced.
    std::mt19937 random (5);
    int failures = 0;

    // Every block is played, even after one fails, so the log shows each size's outcome.
    for (const auto n : blockSizes)
    {
        const auto same = playBlock (*processor, n, random);
        std::printf ("block of %d frames (announced %d): %s\n", (int) n, (int) announcedBlockSize,
                     same ? "passed through bit for bit" : "OUTPUT DIFFERS FROM INPUT");
        failures += same ? 0 : 1;
    }

    // Teardown runs in reverse order of setup. The processor's reference from queryInterface is
    // released before the component is terminated and released.
    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    component->terminate();
    component->release();
    factory->release();
    // ModuleExit must run while the module is still loaded, before dlclose.
    moduleExit();
    dlclose (module);
    return failures == 0 ? 0 : 1;
}
