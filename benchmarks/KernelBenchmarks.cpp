/*
 * Benchmarks the width kernel on raw channel arrays for every regime and block size. The columns
 * are the scalar reference, the dispatched fast path, each instruction set the machine offers, a
 * lower bound for the split path, and the whole processor's processBlock. runKernel keeps the
 * ramps and lowpass state in a KernelState, sets the ramp targets, and hands the kernel a State
 * view each block. runProcessor sends the same settings as parameter changes instead.
 */
#include "BenchSupport.h"
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "WidthKernel.h"

#include <functional>

// The width kernel on its own: the reference loop, the dispatched fast path, each instruction
// set forced, the latency bound of the split path, and the processor's processBlock around it.

namespace
{
using namespace BenchSupport;
using KernelFn = std::function<void (WidthKernel::State, float*, float*, int)>;

// What a kernel call works on: the width and enabled ramps, plus the left and right one-pole
// lowpass states and their coefficient.
struct KernelState
{
    LinearRamp width, enabled;
    float lowL = 0.0f, lowR = 0.0f, coeff = 0.0f;

    WidthKernel::State view() { return { width, enabled, lowL, lowR, coeff }; }
};

/** Only the two one-pole recursions of the split path, in the order the law runs them: no
    implementation of the split path can beat this loop, since each frame's state needs the last. */
void splitLatencyBound (WidthKernel::State st, float* left, float* right, int n) noexcept
{
    auto sL = st.lowpassStateL;
    auto sR = st.lowpassStateR;
    const auto c = st.lowpassCoeff;

    for (int i = 0; i < n; ++i)
    {
        // Each step moves the state a fraction c of the way toward the input: with c = 0.1, state
        // 0 and input 1 give 0.1, then 0.19.
        sL = sL + c * (left[i] - sL);
        sR = sR + c * (right[i] - sR);
        left[i] = sL;
        right[i] = sR;
    }

    st.lowpassStateL = sL;
    st.lowpassStateR = sR;
}

void runKernel (benchmark::State& state, Regime regime, int block, const KernelFn& kernel)
{
    const juce::ScopedNoDenormals noDenormals;   // as processBlock runs it
    InputRing ring (block);

    KernelState ks;
    const auto first = settingsFor (regime, 0);
    // Ramp lengths come from WidthKernel for the sample rate. The first setting becomes both
    // current and target value, so the first block starts without a ramp.
    ks.width.reset (WidthKernel::widthRampSteps (sampleRate));
    ks.width.setCurrentAndTargetValue (first.width);
    ks.enabled.reset (WidthKernel::enabledRampSteps (sampleRate));
    ks.enabled.setCurrentAndTargetValue (first.on ? 1.0f : 0.0f);
    ks.coeff = WidthKernel::lowpassCoefficientFor (sampleRate);

    std::int64_t k = 0;

    for (auto _ : state)
    {
        const auto s = settingsFor (regime, k++);
        ks.width.setTargetValue (s.width);
        ks.enabled.setTargetValue (s.on ? 1.0f : 0.0f);
        auto* const* ch = ring.next (state);
        kernel (ks.view(), ch[0], ch[1], block);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * block);
}

void runProcessor (benchmark::State& state, Regime regime, int block)
{
    InputRing ring (block);
    QuellmarAudioProcessor processor;
    auto* width = processor.parameters.getParameter (ParameterIDs::width.getParamID());
    auto* enabled = processor.parameters.getParameter (ParameterIDs::enabled.getParamID());

    const auto apply = [&] (Settings s)
    {
        // The plain width is converted to the parameter's normalised range before the comparison,
        // so an unchanged setting sends nothing.
        const auto w = width->convertTo0to1 (s.width);
        const auto e = s.on ? 1.0f : 0.0f;

        // A host sends only what changed.
        if (width->getValue() != w) width->setValueNotifyingHost (w);
        if (enabled->getValue() != e) enabled->setValueNotifyingHost (e);
    };

    // The first setting is applied before prepareToPlay, so the parameters already hold it when
    // the processor prepares.
    apply (settingsFor (regime, 0));
    processor.prepareToPlay (sampleRate, block);
    juce::MidiBuffer midi;
    std::int64_t k = 0;

    for (auto _ : state)
    {
        apply (settingsFor (regime, k++));
        juce::AudioBuffer<float> buffer (ring.next (state), 2, block);
        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * block);
}
}

void registerKernelBenchmarks()
{
    using WidthKernel::Path;

    struct Impl { const char* name; KernelFn fn; };
    std::vector<Impl> impls {
        { "scalar", WidthKernel::processScalar },
        { "fast", WidthKernel::process },
    };

    // Forced paths are registered only where WidthKernel reports them available, so which columns
    // appear depends on the machine.
    if (WidthKernel::isAvailable (Path::sse2))
        impls.push_back ({ "sse2", [] (auto st, auto* l, auto* r, int n) { WidthKernel::processOn (Path::sse2, st, l, r, n); } });

    if (WidthKernel::isAvailable (Path::avx2))
        impls.push_back ({ "avx2", [] (auto st, auto* l, auto* r, int n) { WidthKernel::processOn (Path::avx2, st, l, r, n); } });

    if (WidthKernel::isAvailable (Path::neon))
        impls.push_back ({ "neon", [] (auto st, auto* l, auto* r, int n) { WidthKernel::processOn (Path::neon, st, l, r, n); } });

    for (auto regime : allRegimes)
        for (auto block : blockSizes)
        {
            for (const auto& impl : impls)
                benchmark::RegisterBenchmark (nameFor ("kernel", impl.name, regime, block).c_str(),
                                              [=] (benchmark::State& s) { runKernel (s, regime, block, impl.fn); });

            // Only the narrow regime gets a bound column, run through the same ramps and inputs as
            // the other kernels.
            if (regime == Regime::narrow)
                benchmark::RegisterBenchmark (nameFor ("kernel", "bound", regime, block).c_str(),
                                              [=] (benchmark::State& s) { runKernel (s, regime, block, splitLatencyBound); });

            // Every regime and block size also gets the full processor, driven through its
            // parameters.
            benchmark::RegisterBenchmark (nameFor ("kernel", "processor", regime, block).c_str(),
                                          [=] (benchmark::State& s) { runProcessor (s, regime, block); });
        }
}
