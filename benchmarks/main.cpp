/*
 * Registers the kernel, hosted, LV2, CLAP and editor benchmarks at run time and prints the peers'
 * calibration, then hands the run to Google Benchmark.
 */
#include "HostedPlugins.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

void registerKernelBenchmarks();
void registerHostedBenchmarks();
void registerLv2RunBenchmarks();
void registerClapRunBenchmarks();
void registerEditorBenchmarks();
void reportPeerCalibration();

// Benchmarks are registered at run time: the hosted ones only for plug-ins that load here.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    {
        // The GUI framework lives through registration, the runs and plug-in shutdown; it ends
        // only after HostedPlugins::shutdown.
        const juce::ScopedJuceInitialiser_GUI framework;
        HostedPlugins::initialise();

        registerKernelBenchmarks();
        registerHostedBenchmarks();
        registerLv2RunBenchmarks();
        registerClapRunBenchmarks();
        registerEditorBenchmarks();
        reportPeerCalibration();

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        HostedPlugins::shutdown();
    }

    return 0;
}
