/*
 * Benchmarks our processor and its editor in-process: repainting an editor that is already open,
 * creating an editor and painting it once, constructing and preparing a processor, and the heap
 * each prepared processor holds. Each benchmark is registered by name in registerEditorBenchmarks,
 * and paintInto is the rendering step the two editor benchmarks share.
 */
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

// Our processor and editor in-process: one full paint, opening the editor up to its first
// paint, instantiation, and heap per instance.

namespace
{
// Renders the editor and all its children into the image through a Graphics context made for each
// call.
void paintInto (juce::Component& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

void editorPaint (benchmark::State& state)
{
    QuellmarAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    paintInto (*editor, image);   // fonts and typefaces are made on the first paint

    for (auto _ : state)
    {
        paintInto (*editor, image);
        benchmark::ClobberMemory();
    }

    state.counters["width"] = editor->getWidth();
    state.counters["height"] = editor->getHeight();
}

void editorOpenToFirstPaint (benchmark::State& state)
{
    QuellmarAudioProcessor processor;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paintInto (*editor, image);
        benchmark::ClobberMemory();
    }
}

void instantiate (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto processor = std::make_unique<QuellmarAudioProcessor>();
        processor->prepareToPlay (48000.0, 512);
        benchmark::DoNotOptimize (processor.get());
    }
}

// Bytes currently handed out by the glibc heap: uordblks counts ordinary allocations in use and
// hblkhd the bytes in blocks obtained by mmap, so large allocations are counted too.
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void memoryPerInstance (benchmark::State& state)
{
    constexpr int count = 100;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<QuellmarAudioProcessor>> instances;
        const auto before = heapInUse();

        for (int i = 0; i < count; ++i)
        {
            instances.push_back (std::make_unique<QuellmarAudioProcessor>());
            instances.back()->prepareToPlay (48000.0, 512);
        }

        // The heap growth over 100 prepared instances divided by 100: growth of 1,200,000 bytes
        // gives 12000 per instance. The benchmark is registered with one iteration, so this is
        // measured once.
        state.counters["bytes_per_instance"] = (double) (heapInUse() - before) / count;
    }
}
}

void registerEditorBenchmarks()
{
    benchmark::RegisterBenchmark ("editor/impl=paint", editorPaint)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("editor/impl=open-to-first-paint", editorOpenToFirstPaint)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("instantiate/impl=processor", instantiate)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("memory/impl=processor", memoryPerInstance)->Iterations (1);
}
